#include "recordloop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/host.h"
#include "consolehost.h"
#include "document/modelrecords.h"
#include "loadmodel.h"
#include "model/molecule.h"

namespace {

// What became of one record: its printed lines and, when it is kept, its model.
struct TRecordResult {
  explicit TRecordResult(TCommandOutput::TMode mode) : Output(mode) {}
  TCommandOutput Output;
  std::unique_ptr<TMolecule> Model;  // null: left out
  int Exit = 0;
  bool Done = false;  // guarded by the loop's lock while workers run
};

// Loads record k and runs step on it; everything it says goes into result.Output.
void RunRecord(const TModelRecords& records, int k, const TFigData& fig, const TRecordStep& step,
               TRecordResult& result) {
  auto model = std::make_unique<TMolecule>(fig);
  TConsoleHost host(result.Output);
  TSilentHost quiet;  // the loads after the first: the import's warning is told once
  TOpenOutcome outcome;
  const TOpenResult loaded = records.Load(k, *model, k == 1 ? static_cast<THost&>(host) : quiet, &outcome);
  int keptExit = 0;
  if (!LoadSucceeded(loaded, outcome, records.File(), k, result.Output) ||
      !step(*model, result.Output, host, keptExit)) {
    result.Output.Err("vexa-cli: record {} of {} failed and is left out\n", k, records.File());
    return;
  }
  result.Exit = keptExit;
  result.Model = std::move(model);
}

// Runs every record on workers threads; done is called on the calling thread for each
// record in order, as soon as it and the ones before it are finished.
void RunOnWorkers(const TModelRecords& records, int workers, const TFigData& fig, const TRecordStep& step,
                  std::vector<TRecordResult>& results, const std::function<void(TRecordResult&)>& done) {
  const int count = records.Count();
  std::mutex lock;
  std::condition_variable finished;
  std::atomic<int> next{1};
  auto work = [&] {
    for (int k = next++; k <= count; k = next++) {
      TRecordResult& result = results[static_cast<std::size_t>(k - 1)];
      RunRecord(records, k, fig, step, result);
      {
        std::lock_guard<std::mutex> held(lock);
        result.Done = true;
      }
      finished.notify_all();
    }
  };
  std::vector<std::jthread> threads;
  threads.reserve(static_cast<std::size_t>(std::min(workers, count)));
  for (int t = 0; t < std::min(workers, count); ++t) threads.emplace_back(work);
  for (TRecordResult& result : results) {
    {
      std::unique_lock<std::mutex> held(lock);
      finished.wait(held, [&result] { return result.Done; });
    }
    done(result);
  }
}

}  // namespace

int ForEveryRecord(const TRecordJob& job, const TFigData& fig, const TRecordStep& step) {
  TConsoleHost host;
  TModelRecords records(fig);
  TOpenOptions how = job.Open;
  how.WriteRemarks = false;
  TOpenOutcome outcome;
  TCommandOutput direct;
  if (!LoadSucceeded(records.Open(job.Input, host, how, &outcome), outcome, job.Input, 0, direct)) return 1;

  // One worker prints as it goes; several hold each record's lines until its turn.
  const int workers = std::min(job.Workers, records.Count());
  const auto mode = workers > 1 ? TCommandOutput::Held : TCommandOutput::Direct;
  std::vector<TRecordResult> results;
  results.reserve(static_cast<std::size_t>(records.Count()));
  for (int k = 1; k <= records.Count(); ++k) results.emplace_back(mode);

  std::vector<std::unique_ptr<TMolecule>> kept;
  int failed = 0, exit = 0, atoms = 0, bonds = 0;
  auto collect = [&](TRecordResult& result) {
    result.Output.Flush();
    if (!result.Model) {
      ++failed;
      return;
    }
    exit = std::max(exit, result.Exit);
    atoms += result.Model->AtomCount;
    bonds += result.Model->BondCount;
    kept.push_back(std::move(result.Model));
  };
  if (workers > 1) {
    RunOnWorkers(records, workers, fig, step, results, collect);
  } else {
    for (int k = 1; k <= records.Count(); ++k) {
      TRecordResult& result = results[static_cast<std::size_t>(k - 1)];
      RunRecord(records, k, fig, step, result);
      collect(result);
    }
  }

  std::vector<const TMolecule*> models;
  models.reserve(kept.size());
  for (const auto& m : kept) models.push_back(m.get());
  if (!kept.empty()) {
    if (!SaveModelsAs(models, job.Output, host, false, job.Format)) {
      direct.Err("vexa-cli: cannot write {}\n", job.Output);
      return 1;
    }
    direct.Out("Wrote {} molecules, {} atoms and {} bonds to {}\n", kept.size(), atoms, bonds, job.Output);
  }
  if (failed) direct.Err("vexa-cli: {} record(s) failed\n", failed);
  return failed ? std::max(exit, 1) : exit;
}
