// PDB import of an NMR ensemble of about 1 MB (FreeSASA's copy of 1d3z): read, scan and
// convert into a model's atoms in memory, as the program does on open.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/host.h"
#include "files/pdbimport.h"
#include "model/atoms.h"
#include "proteinscene.h"

namespace {

const char* const Ensemble = "/usr/share/freesasa/test-data/1d3z.pdb";

void BM_ImportPdb1d3z(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto bytes = fs::file_size(Ensemble, ec);
  if (ec) {
    state.SkipWithError("1d3z.pdb not found: install Debian's freesasa package");
    return;
  }
  TSilentHost host;
  for (auto _ : state) {
    TProtin import;
    import.PdbFileName = Ensemble;
    import.WriteRemarks = false;
    TAtoms model{BenchFig()};
    if (!import.ImportPdb(model, host)) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(model.Atoms.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ImportPdb1d3z)->Unit(benchmark::kMillisecond);

}  // namespace
