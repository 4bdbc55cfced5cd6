// Building a peptide from the residue templates: 100 and 10 000 residues of a mixed
// sequence (the twenty residues in turn) as an alpha helix, each template read from disk
// once per build as the builder does.

#include <benchmark/benchmark.h>

#include "base/host.h"
#include "edit/peptide.h"
#include "proteinscene.h"

namespace {

void BM_BuildPeptide(benchmark::State& state) {
  std::vector<int> codes;
  for (int k = 0; k < state.range(0); ++k) codes.push_back(1 + k % ResidueKinds);
  TSilentHost host;
  int atoms = 0;
  for (auto _ : state) {
    TMolecule m{BenchFig()};
    if (!BuildPeptide(m, {{-57, -47, codes}}, VEXA_DATA_DIR, host))
      return state.SkipWithError("the residue templates are missing");
    atoms = m.AtomCount;
  }
  state.counters["atoms"] = atoms;
}

}  // namespace

BENCHMARK(BM_BuildPeptide)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
