// Undo and redo of a drag of half of a 10 000-atom protein (copies of the Fab 1a0q): the
// goal is at most 10 ms each.

#include <benchmark/benchmark.h>

#include "document/model.h"
#include "model/history.h"
#include "proteinscene.h"

namespace {

// A scene of 10 000 atoms whose first half has just been turned, recorded as one step.
struct TDraggedScene {
  TModel Model{BenchFig()};
  TAtomsHistory History{Model};
  bool Ready = false;
  TDraggedScene() {
    if (!FillProteinScene(Model, 4, 3, 10000, pf24, true)) return;
    History.Reset();
    for (int i = Model.AtomCount / 2 + 1; i <= Model.AtomCount; ++i) Model.Atoms[i].Flags |= afLocked;
    Model.RotateY(afLocked, 0, 0.3);
    Model.TranslateX(afLocked, 2.0);
    Ready = History.Record();
  }
};

void BM_UndoDragOfHalf10k(benchmark::State& state) {
  TDraggedScene scene;
  if (!scene.Ready) return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  for (auto _ : state) {
    scene.History.Undo();
    state.PauseTiming();
    scene.History.Redo();
    state.ResumeTiming();
  }
  state.counters["atoms"] = scene.Model.AtomCount;
  state.counters["step_kB"] = static_cast<double>(scene.History.Bytes()) / 1024;
}
BENCHMARK(BM_UndoDragOfHalf10k)->Unit(benchmark::kMillisecond);

void BM_RedoDragOfHalf10k(benchmark::State& state) {
  TDraggedScene scene;
  if (!scene.Ready) return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  for (auto _ : state) {
    state.PauseTiming();
    scene.History.Undo();
    state.ResumeTiming();
    scene.History.Redo();
  }
}
BENCHMARK(BM_RedoDragOfHalf10k)->Unit(benchmark::kMillisecond);

// Recording the drag: the comparison with the last state and the new copy of it.
void BM_RecordDragOfHalf10k(benchmark::State& state) {
  TDraggedScene scene;
  if (!scene.Ready) return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  for (auto _ : state) {
    scene.Model.RotateY(afLocked, 0, 0.01);
    scene.History.Record();
  }
}
BENCHMARK(BM_RecordDragOfHalf10k)->Unit(benchmark::kMillisecond);

}  // namespace
