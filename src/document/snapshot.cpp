#include "document/snapshot.h"

#include <unistd.h>
#include <filesystem>

#include "base/privatedir.h"
#include "document/model.h"
#include "edit/openmodel.h"

bool Snapshot(TModel& model, const std::string& windowFileName, THost& host) {
  if (model.SnapshotFile.empty()) {
    std::string stem = std::filesystem::path(windowFileName).stem().string();
    if (stem.empty()) stem = "model";
    model.SnapshotFile = MakePrivateTempFile("snapshot-" + stem, ".mol");
    if (model.SnapshotFile.empty()) return false;
  }
  return SaveMolecule(model, model.SnapshotFile, host);
}

bool Rewind(TModel& model, THost& host) {
  // A missing snapshot must not empty the model: check before anything is deleted.
  if (model.SnapshotFile.empty() || access(model.SnapshotFile.c_str(), R_OK) != 0) return false;
  // Every atom goes; the storage is compacted before the load, so that the snapshot comes
  // back centred rather than placed beside the deleted atoms.
  model.SetFlags(afDeleted);
  model.CompactStorage();
  LoadMolecule(model, model.SnapshotFile, host);
  model.SetRotationCentre(ExcludeAfterEdit);
  return true;
}
