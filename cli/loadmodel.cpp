#include "loadmodel.h"

#include <fmt/core.h>

#include "base/ioerror.h"
#include "energy/charges.h"
#include "energy/typing.h"
#include "model/molecule.h"

bool LoadCommandModel(const std::string& file, TMolecule& model, THost& host, const TOpenOptions& options,
                      TOpenOutcome* outcome) {
  TOpenOutcome local;
  TOpenOutcome& o = outcome ? *outcome : local;
  TOpenOptions how = options;
  how.WriteRemarks = false;
  const TOpenResult result = OpenModelFile(model, file, host, how, &o);
  if (result == orImportFailed) {
    fmt::print(stderr, "vexa-cli: cannot import {}\n", file);
    return false;
  }
  if (result == orReadError) {
    fmt::print(stderr, "vexa-cli: cannot read {}: {}\n", file, IOErrorText(o.IOError));
    return false;
  }
  if (options.Record > o.RecordCount) {
    fmt::print(stderr, "vexa-cli: {} holds {} molecule(s): there is no record {}\n", file, o.RecordCount,
               options.Record);
    return false;
  }
  return true;
}

bool TypeAndCharge(TMolecule& model, TForceFieldFile& forceField, THost& host) {
  AssignAtomTypes(model);
  model.SetFlags(afMark);
  return CalculateCharges(model, forceField, host);
}
