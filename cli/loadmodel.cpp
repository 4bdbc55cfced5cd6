#include "loadmodel.h"

#include <algorithm>

#include <fmt/core.h>

#include "base/host.h"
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

int ForEveryRecord(const std::string& file, const std::string& out, TModelFormat format, const TFigData& fig,
                   TOpenOptions options, THost& host,
                   const std::function<bool(TMolecule& model, int& keptExit)>& process) {
  std::vector<std::unique_ptr<TMolecule>> kept;
  TSilentHost quiet;  // the loads after the first: the import's warning is told once
  int failed = 0, exit = 0, atoms = 0, bonds = 0;
  for (int k = 1, count = 1; k <= count; ++k) {
    auto model = std::make_unique<TMolecule>(fig);
    options.Record = k;
    TOpenOutcome outcome;
    const bool loaded = LoadCommandModel(file, *model, k == 1 ? host : quiet, options, &outcome);
    if (k == 1) count = outcome.RecordCount;
    int keptExit = 0;
    if (!loaded || !process(*model, keptExit)) {
      fmt::print(stderr, "vexa-cli: record {} of {} failed and is left out\n", k, file);
      ++failed;
      continue;
    }
    exit = std::max(exit, keptExit);
    atoms += model->AtomCount;
    bonds += model->BondCount;
    kept.push_back(std::move(model));
  }
  std::vector<const TMolecule*> models;
  for (const auto& m : kept) models.push_back(m.get());
  if (!kept.empty()) {
    if (!SaveModelsAs(models, out, host, false, format)) {
      fmt::print(stderr, "vexa-cli: cannot write {}\n", out);
      return 1;
    }
    fmt::print("Wrote {} molecules, {} atoms and {} bonds to {}\n", kept.size(), atoms, bonds, out);
  }
  if (failed) fmt::print(stderr, "vexa-cli: {} record(s) failed\n", failed);
  return failed ? std::max(exit, 1) : exit;
}
