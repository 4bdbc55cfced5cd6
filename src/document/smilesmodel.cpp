#include "document/smilesmodel.h"

#include "base/host.h"
#include "energy/charges.h"
#include "energy/forcefield.h"
#include "energy/minimisedatoms.h"
#include "energy/minimiser.h"
#include "energy/typing.h"
#include "files/smiles.h"
#include "model/molecule.h"

bool BuildSmilesModel(TMolecule& model, const std::string& smiles, TForceFieldFile& forceField,
                      const TMinimiserSettings& settings, THost& host, std::string& why) {
  if (!AppendSmilesMolecule(model, smiles, why)) return false;
  AssignAtomTypes(model);
  model.SetFlags(afMark);  // charge every atom (which clears the marks)
  TSilentHost quiet;       // a step of the building: its report would only interrupt
  if (!CalculateCharges(model, forceField, quiet)) {
    why = "the force field " + forceField.FileName + " could not be read";
    return false;
  }
  model.SetFlags(afMark);
  TMinimiser minimiser(settings, host);
  minimiser.Setup(model, true, forceField);
  if (minimiser.SetupError == seEnergyFileOpen || minimiser.SetupError == seEnergyFileRead) {
    why = "the force field " + forceField.FileName + " could not be read";
    return false;
  }
  if (minimiser.SetupError == seNone) {  // a molecule without bonds (one atom) stays as it is
    minimiser.Run();
    WriteMinimisedAtoms(model, minimiser);
  }
  model.ClearFlags(afMark);
  return true;
}
