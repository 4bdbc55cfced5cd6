#pragma once
// Opening and saving a model file as the program does: a model file or an MDL file read
// (one molecule of an SD file), a PDB or mmCIF entry imported with its residues' atom
// types and bonds found from its coordinates, an XYZ file with bonds found; saved in the
// format the name asks for.

#include <string>
#include <vector>

#include "edit/openmodel.h"

class THost;
class TMolecule;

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

// Saves model in format, or else in the one file's name asks for (files/modelformat.h),
// leaving out hidden atoms unless withHidden is set. An SD or MDL file states bond orders,
// which follow from the atom types: untyped atoms (read from an MDL file, say) are typed in
// a copy. On failure says why and returns false.
bool SaveModelAs(const TMolecule& model, const std::string& file, THost& host, bool withHidden = false,
                 TModelFormat format = TModelFormat::Unknown);
// The same for several models in one file: one record each in an SD file, one model each
// in a PDB or mmCIF file, one after another in an XYZ file.
bool SaveModelsAs(const std::vector<const TMolecule*>& models, const std::string& file, THost& host,
                  bool withHidden = false, TModelFormat format = TModelFormat::Unknown);
