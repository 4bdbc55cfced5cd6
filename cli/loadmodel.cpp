/*
 * Opens a command's input file and turns a failed load into one message on stderr and a false
 * result. LoadCommandModel does the opening and passes the result on to LoadSucceeded, which a
 * caller with an output of its own can also call directly.
 */
#include "loadmodel.h"

#include <algorithm>
#include <thread>

#include "base/host.h"
#include "base/ioerror.h"
#include "model/molecule.h"

int TRecordOptions::Workers() const {
  return Jobs != 0 ? Jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool LoadSucceeded(TOpenResult result, const TOpenOutcome& outcome, const std::string& file, int record,
                   TCommandOutput& out) {
  if (result == orImportFailed) {
    out.Err("vexa-cli: cannot import {}\n", file);
    return false;
  }
  if (result == orReadError) {
    out.Err("vexa-cli: cannot read {}: {}\n", file, IOErrorText(outcome.IOError));
    return false;
  }
  // Asking for record 5 of a file with 3 molecules is refused here, although the open itself
  // reported neither failure above.
  if (record > outcome.RecordCount) {
    out.Err("vexa-cli: {} holds {} molecule(s): there is no record {}\n", file, outcome.RecordCount, record);
    return false;
  }
  return true;
}

bool LoadCommandModel(const std::string& file, TMolecule& model, THost& host, const TOpenOptions& options,
                      TOpenOutcome* outcome) {
  TOpenOutcome local;
  TOpenOutcome& o = outcome ? *outcome : local;
  TOpenOptions how = options;
  how.WriteRemarks = false;
  TCommandOutput out;
  return LoadSucceeded(OpenModelFile(model, file, host, how, &o), o, file, options.Record, out);
}
