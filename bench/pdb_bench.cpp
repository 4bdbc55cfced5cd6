// PDB import of an NMR ensemble of about 1 MB (FreeSASA's copy of 1d3z): scan, convert
// and write the .mol file and the remarks, as the program does on open.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/host.h"
#include "files/pdbimport.h"

namespace {

const char* const Ensemble = "/usr/share/freesasa/test-data/1d3z.pdb";

void BM_ImportPdb1d3z(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "vexa-bench-pdb";
  fs::create_directories(folder);
  const std::string pdb = (folder / "1d3z.pdb").string();
  std::error_code ec;
  fs::copy_file(Ensemble, pdb, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    state.SkipWithError("1d3z.pdb not found: install Debian's freesasa package");
    return;
  }
  TSilentHost host;
  for (auto _ : state) {
    TProtin import;
    import.PdbFileName = pdb;
    import.OutputName = (folder / "1d3z.mol").string();
    if (!import.ImportPdb(host)) state.SkipWithError("import failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(pdb)));
  fs::remove_all(folder);
}
BENCHMARK(BM_ImportPdb1d3z)->Unit(benchmark::kMillisecond);

}  // namespace
