#pragma once
// Loading the model a command works on, with the messages a command prints on failure.

#include <string>

#include "document/openfile.h"

class TForceFieldFile;
class THost;
class TMolecule;

// What --record takes, for its message.
inline const char* const RecordOptionText = "--record takes the number of a molecule of an SD file, from 1";

// Types the atoms and gives each its bond-increment charge from ENERGY.FIG; false when the
// file could not be used (host has said why).
bool TypeAndCharge(TMolecule& model, TForceFieldFile& forceField, THost& host);

// Opens file into model as the desktop program would (see OpenModelFile), except that a
// PDB or mmCIF file gets no remarks file beside it: a command writes only the outputs it
// is given. False, after a message naming the file, when nothing could be read or
// options.Record is not in it.
bool LoadCommandModel(const std::string& file, TMolecule& model, THost& host, const TOpenOptions& options,
                      TOpenOutcome* outcome = nullptr);
