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
// Saves with the exclude mask of saved files (204), which leaves out hidden atoms unless
// withHidden is set.
bool SaveMolecule(const TMolecule& model, const std::string& name, THost& host, bool withHidden = false);
// The atoms a save would leave out only for being hidden.
int HiddenAtomCount(const TMolecule& model);

enum TOpenResult { orOpened, orReadError, orImportFailed, orCancelled };

struct TOpenOptions {
  // A new model is centred and a merged one set beside the atoms already there
  // (LoadMolecule); otherwise the file's coordinates are kept.
  bool Place = true;
  // A PDB import writes its remarks file beside the PDB file; commands that only report
  // leave that folder alone.
  bool WriteRemarks = true;
  int Record = 1;  // the molecule of an SD file, from 1
  // A PDB file, which has no bonds, gets them from its coordinates (Connectivity without
  // questions).
  bool FindBonds = true;
  // A PDB import's options dialog, and the "Brookhaven files" preference that says when it
  // is shown (see PdbDialogWanted); without a dialog the import takes everything.
  TPdbOptionsDialog PdbOptions;
  int BrookhavenFiles = 1;
};

struct TOpenOutcome {
  int IOError = 0;             // of a read error
  bool ForeignFormat = false;  // imported from PDB or MDL: saving must not overwrite it
  int RecordCount = 1;         // molecules in the file (SD files hold several)
  // The model file a PDB import wrote where the user chose: the model is that file's.
  std::string ConvertedFile;
};

// Loads file into model. Errors have been reported through host when this returns; a
// cancelled PDB options dialog opens nothing and reports nothing. A Record beyond the
// file's RecordCount reads nothing.
TOpenResult OpenModelFile(TMolecule& model, const std::string& file, THost& host,
                          const TOpenOptions& options = {}, TOpenOutcome* outcome = nullptr);

// How many molecules file holds: several for an SD file, else 1 (also when it cannot be
// read; opening it then reports why).
int CountModelRecords(const std::string& file);

// Asks through host which molecules of a file of count to open: one number, or "all",
// each in a window of its own (confirmed when more than 10). The records chosen, from 1;
// none when the user cancels or answers with no such record (after a message).
std::vector<int> ChooseModelRecords(THost& host, const std::string& file, int count);
