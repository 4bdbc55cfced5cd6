// Atom store sweeps on a million atoms: the depth sort that every redraw runs, and the
// flagged copy behind Copy, Cut and Paste.

#include <benchmark/benchmark.h>

#include <random>

#include "model/atoms.h"
#include "proteinscene.h"

namespace {

constexpr int MillionAtoms = 1000000;

void FillRandom(TAtoms& store, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-100, 100);
  store.SetAtomCapacity(n);
  store.SetBondCapacity(n);
  for (int i = 1; i <= n; ++i) {
    int a = store.AppendAtom();
    store.Atoms[a].X = coord(rng);
    store.Atoms[a].Y = coord(rng);
    store.Atoms[a].Z = coord(rng);
    store.Atoms[a].Flags = (i % 2) ? afSelected : 0;
    if (i > 1) store.AppendBond(i - 1, i, 0);
  }
}

// A fresh random order every time: the worst case, as after loading a file.
void BM_SortDrawOrderRandom(benchmark::State& state) {
  TAtoms store{BenchFig()};
  FillRandom(store, static_cast<int>(state.range(0)), 1);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= store.AtomCount; ++i) store.Atoms[i].DrawIndex = i;
    state.ResumeTiming();
    store.SortDrawOrder(1, store.AtomCount);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortDrawOrderRandom)->Arg(10000)->Arg(MillionAtoms)->Unit(benchmark::kMillisecond);

// Re-sorting after a small turn of the view: the common case while the user drags.
void BM_SortDrawOrderAfterSmallTurn(benchmark::State& state) {
  TAtoms store{BenchFig()};
  FillRandom(store, static_cast<int>(state.range(0)), 2);
  store.SortDrawOrder(1, store.AtomCount);
  const double c = std::cos(0.02), s = std::sin(0.02);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= store.AtomCount; ++i) {
      TAtomRec& a = store.Atoms[i];
      double x = a.X;
      a.X = c * x + s * a.Z;
      a.Z = -s * x + c * a.Z;
    }
    state.ResumeTiming();
    store.SortDrawOrder(1, store.AtomCount);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortDrawOrderAfterSmallTurn)->Arg(MillionAtoms)->Unit(benchmark::kMillisecond);

void BM_CopyFlaggedTo(benchmark::State& state) {
  TAtoms store{BenchFig()};
  FillRandom(store, static_cast<int>(state.range(0)), 3);
  for (auto _ : state) {
    TAtoms dest{BenchFig()};
    store.CopyFlaggedTo(dest, afSelected);
    benchmark::DoNotOptimize(dest.AtomCount);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyFlaggedTo)->Arg(MillionAtoms)->Unit(benchmark::kMillisecond);

}  // namespace
