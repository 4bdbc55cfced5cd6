#include "document/openfile.h"

#include <array>

#include "base/host.h"
#include "edit/connectivity.h"
#include "energy/residuetypes.h"
#include "files/molfile.h"
#include "files/pdbimport.h"
#include "model/molecule.h"

TOpenResult OpenModelFile(TMolecule& model, const std::string& file, THost& host, const TOpenOptions& options,
                          TOpenOutcome* outcome) {
  TLoadDetails details;
  details.Record = options.Record;
  const bool pdb = IsPdbFileName(file);
  std::string converted;  // a model file the user had a PDB import write
  int error = 0;
  if (pdb) {
    // The import builds the atoms in memory; a file is written only where the user's
    // options name one.
    TProtin import;
    import.PdbFileName = file;
    import.WriteRemarks = options.WriteRemarks;
    import.TypeOf = ResidueAtomType;
    const bool dialog = options.PdbOptions && PdbDialogWanted(options.BrookhavenFiles, host);
    const int before = model.AtomCount;
    const std::array<float, 6> oldBox = model.BoxOfAtoms();
    if (!import.ImportPdb(model, host, dialog ? options.PdbOptions : TPdbOptionsDialog{}))
      return import.Cancelled ? orCancelled : orImportFailed;
    converted = import.OutputName;
    if (options.Place) model.PlaceMergedAtoms(before, oldBox);
    if (options.FindBonds) {
      TSilentHost quiet;  // atoms too close (alternate positions) are left as they are
      FindBonds(model, true, quiet, before + 1, 0);
    }
  } else {
    error = options.Place ? LoadMolecule(model, file, host, &details)
                          : LoadMoleculeAtoms(model, file, host, &details);
  }
  if (outcome) {
    outcome->IOError = error;
    outcome->ForeignFormat = (pdb && converted.empty()) || details.ImportedMdl;
    outcome->RecordCount = details.RecordCount;
    outcome->ConvertedFile = converted;
  }
  return error ? orReadError : orOpened;
}
