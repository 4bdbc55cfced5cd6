#include "document/openfile.h"

#include <array>
#include <memory>
#include <vector>

#include "base/host.h"
#include "edit/connectivity.h"
#include "energy/residuetypes.h"
#include "energy/typing.h"
#include "files/modelformat.h"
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
    const int before = model.AtomCount;
    error = options.Place ? LoadMolecule(model, file, host, &details)
                          : LoadMoleculeAtoms(model, file, host, &details);
    if (error == 0 && details.ImportedXyz && options.FindBonds) {
      TSilentHost quiet;
      FindBonds(model, true, quiet, before + 1, 0);
    }
  }
  if (outcome) {
    outcome->IOError = error;
    outcome->ForeignFormat = (pdb && converted.empty()) || details.ImportedMdl || details.ImportedXyz;
    outcome->RecordCount = details.RecordCount;
    outcome->ConvertedFile = converted;
  }
  return error ? orReadError : orOpened;
}

namespace {

// For an SD or MDL file, whose bond orders follow from the atom types, a copy of the model
// with its untyped atoms typed (its own types kept: a protein's come from its residues,
// which know better than the bonds of a structure without hydrogens); null when the model
// itself serves.
std::unique_ptr<TMolecule> TypedForBondOrders(const TMolecule& model, TModelFormat format) {
  bool untyped = false;
  for (int i = 1; i <= model.AtomCount; ++i) untyped = untyped || model.Atoms[i].AtomType == 0;
  if ((format != TModelFormat::Sd && format != TModelFormat::Mdl) || !untyped) return nullptr;
  auto typed = std::make_unique<TMolecule>(model.Fig());
  typed->SetAtomCapacity(model.AtomCount);
  typed->SetBondCapacity(model.BondCount);
  for (int i = 1; i <= model.AtomCount; ++i) typed->Atoms[i] = model.Atoms[i];
  for (int b = 1; b <= model.BondCount; ++b) typed->Bonds[b] = model.Bonds[b];
  typed->AtomCount = model.AtomCount;
  typed->BondCount = model.BondCount;
  typed->Title = model.Title;
  typed->DataItems = model.DataItems;
  AssignAtomTypes(*typed);
  for (int i = 1; i <= model.AtomCount; ++i)
    if (model.Atoms[i].AtomType != 0) typed->Atoms[i].AtomType = model.Atoms[i].AtomType;
  return typed;
}

}  // namespace

bool SaveModelsAs(const std::vector<const TMolecule*>& models, const std::string& file, THost& host,
                  bool withHidden, TModelFormat format) {
  format = FormatToWrite(file, format);
  std::vector<std::unique_ptr<TMolecule>> copies;
  std::vector<const TAtoms*> written;
  for (const TMolecule* model : models) {
    copies.push_back(TypedForBondOrders(*model, format));
    written.push_back(copies.back() ? copies.back().get() : model);
  }
  return SaveModelsFile(written, file, withHidden ? ExcludeForSave & ~afHidden : ExcludeForSave, host,
                        format);
}

bool SaveModelAs(const TMolecule& model, const std::string& file, THost& host, bool withHidden,
                 TModelFormat format) {
  return SaveModelsAs({&model}, file, host, withHidden, format);
}
