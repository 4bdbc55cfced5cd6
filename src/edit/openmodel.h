#pragma once
// Opening any model file the program reads: Vexa's .mol, MDL molfiles (one molecule of an
// SD file at a time), and PDB and mmCIF files, whose import gives the model text in memory.
// Opening builds as well as reads: the hydrogens an MDL file asks for are added, and a
// merged molecule is placed beside the model.

#include <string>
#include <vector>

#include "files/molfile.h"
#include "files/pdbimport.h"

class THost;
class TMolecule;

// Loads a model file into model, or merges it beside the atoms already present (which
// are then locked), adding the hydrogens an MDL file asks for. Reports a pending I/O
// error as message 200 + code, naming the file, and returns it. details (when given)
// choose the record of an SD file and tell what was read.
int LoadMolecule(TMolecule& model, const std::string& name, THost& host, TLoadDetails* details = nullptr);
// The same without placing the new atoms: they keep the file's coordinates.
int LoadMoleculeAtoms(TMolecule& model, const std::string& name, THost& host,
                      TLoadDetails* details = nullptr);
// The same for one record (details.Record) of an MDL file whose text the caller holds;
// name is the file's, for messages. place: as LoadMolecule, else as LoadMoleculeAtoms.
int LoadMdlRecord(TMolecule& model, const std::string& name, const TMdlText& text, THost& host, bool place,
                  TLoadDetails& details);
// Saves with the exclude mask of saved files (204), which leaves out hidden atoms unless
// withHidden is set.
bool SaveMolecule(const TMolecule& model, const std::string& name, THost& host, bool withHidden = false,
                  TModelFormat format = TModelFormat::Unknown);
// The atoms a save would leave out only for being hidden.
int HiddenAtomCount(const TMolecule& model);

// How many molecules file holds: several for an SD file, else 1 (also when it cannot be
// read; opening it then reports why).
int CountModelRecords(const std::string& file);

// Asks through host which molecules of a file of count to open: one number, or "all",
// each in a window of its own (confirmed when more than 10). The records chosen, from 1;
// none when the user cancels or answers with no such record (after a message).
std::vector<int> ChooseModelRecords(THost& host, const std::string& file, int count);
