// Connectivity (bonds from coordinates, no questions) on proteins read without bonds:
// copies of the Fab 1a0q, about 6 400 atoms (the size of 1tii) and about 100 000 atoms.
// The all-pairs loop it replaces is measured beside it on the smaller one. Fill valencies
// adds the hydrogens to the same proteins.

#include <benchmark/benchmark.h>

#include "base/host.h"
#include "edit/connectivity.h"
#include "proteinscene.h"

namespace {

void RunConnectivity(benchmark::State& state, bool allPairs) {
  TModel m{BenchFig()};
  if (!FillProteinScene(m, static_cast<int>(state.range(0)), 1, 0, pf24, false))
    return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  TSilentHost host;
  for (auto _ : state) {
    m.BondCount = 0;
    if (allPairs)
      FindBondsAllPairs(m, true, host);
    else
      FindBonds(m, true, host);
  }
  state.counters["atoms"] = m.AtomCount;
  state.counters["bonds"] = m.BondCount;
}

void BM_FillValencies(benchmark::State& state) {
  TModel m{BenchFig()};
  if (!FillProteinScene(m, static_cast<int>(state.range(0)), 1, 0, pf24, false))
    return state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
  TSilentHost host;
  FindBonds(m, true, host);
  const int atoms = m.AtomCount, bonds = m.BondCount;
  for (auto _ : state) {
    m.AtomCount = atoms;
    m.BondCount = bonds;
    FillValencies(m, host);
  }
  state.counters["heavy_atoms"] = atoms;
  state.counters["hydrogens"] = m.AtomCount - atoms;
}

void BM_Connectivity(benchmark::State& state) { RunConnectivity(state, false); }
void BM_ConnectivityAllPairs(benchmark::State& state) { RunConnectivity(state, true); }

}  // namespace

BENCHMARK(BM_Connectivity)->Arg(2)->Arg(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectivityAllPairs)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillValencies)->Arg(2)->Arg(31)->Unit(benchmark::kMillisecond);
