#pragma once
// Loading the model a command works on, with the messages a command prints on failure.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/openfile.h"
#include "files/modelformat.h"
#include "options.h"

class TForceFieldFile;
struct TFigData;
class THost;
class TMolecule;

// What --record takes, for its message.
inline const char* const RecordOptionText = "--record takes the number of a molecule of an SD file, from 1";

// --record N, or all (record 0: every record in turn) for the commands that write a model.
inline void AddRecordOption(TOptionReader& reader, int& record) {
  reader.Value({"--record"}, [&record](const std::string& v, std::string& why) {
    if (v == "all") record = 0;
    if (v == "all" || ParseWholeNumber(v, 1, 1000000, record)) return true;
    why = std::string(RecordOptionText) + ", or all";
    return false;
  });
}

// "--record all writes ..." when every record is asked for and the output's format holds one
// molecule alone; "" otherwise.
inline std::string RecordAllOutputError(int record, const std::string& output, TModelFormat format) {
  if (record != 0 || HoldsSeveralModels(FormatToWrite(output, format))) return {};
  return "--record all writes an .sdf, .sd, .pdb, .cif, .mmcif or .xyz file";
}

// Types the atoms and gives each its bond-increment charge from ENERGY.FIG; false when the
// file could not be used (host has said why).
bool TypeAndCharge(TMolecule& model, TForceFieldFile& forceField, THost& host);

// Opens file into model as the desktop program would (see OpenModelFile), except that a
// PDB or mmCIF file gets no remarks file beside it: a command writes only the outputs it
// is given. False, after a message naming the file, when nothing could be read or
// options.Record is not in it.
bool LoadCommandModel(const std::string& file, TMolecule& model, THost& host, const TOpenOptions& options,
                      TOpenOutcome* outcome = nullptr);

// --record all: each record of file in turn, loaded as options say (the import's warning
// told once) and handed to process, which says whether it succeeded. A
// record that cannot be read or processed is reported by number on stderr and left out.
// The models that succeeded are then written to out, in order, in one file (SaveModelsAs:
// an SD record, PDB model or XYZ frame each), and the count is reported. Exit code 0, or 1
// when a record failed or out could not be written; worse is process's own code when it
// wants one for a record it kept (set through keptExit).
int ForEveryRecord(const std::string& file, const std::string& out, TModelFormat format, const TFigData& fig,
                   TOpenOptions options, THost& host,
                   const std::function<bool(TMolecule& model, int& keptExit)>& process);
