// Reading and writing .mol files of 100 000 atoms: the speed at which a protein opens
// and saves.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/host.h"
#include "base/textreader.h"
#include "files/molfile.h"
#include "model/atoms.h"
#include "model/elemdata.h"
#include "proteinscene.h"

namespace {

// An upper limit, not an exact size, because only whole molecules are laid down. With a 24-atom
// molecule that makes 4166 copies, or 99984 atoms.
constexpr int TargetAtoms = 100000;

// Copies of caffeine laid side by side, with residue records, types and charges as a
// typed protein file would carry them.
void BuildLargeModel(TAtoms& m) {
  TSilentHost host;
  TAtoms one{BenchFig()};
  if (LoadModelFile(one, std::string(VEXA_DATA_DIR) + "examples/caffeine.mol", host) != 0) std::abort();
  for (int copy = 0; m.AtomCount + one.AtomCount <= TargetAtoms; ++copy) {
    // Atoms count from 1, so after the copy below the new ones are s + 1 to AtomCount, and only
    // those are shifted and unmarked.
    int s = m.AtomCount;
    for (int i = 1; i <= one.AtomCount; ++i) {
      // The mark makes CopyFlaggedTo take the whole molecule; it is cleared again in the copies
      // once they are placed.
      one.Atoms[i].Flags = afMark;
      one.Atoms[i].ResidueCode = 'A' + copy % 26;
      one.Atoms[i].ResidueNumber = copy + 1;
      // Types run through 1 to 15 (atom 14 gets 15, atom 15 gets 1) and charges from -0.03 to
      // 0.03, so the fields vary from line to line.
      one.Atoms[i].AtomType = static_cast<std::int8_t>(1 + i % 15);
      one.Atoms[i].Charge = 0.01 * (i % 7 - 3);
    }
    one.CopyFlaggedTo(m, afMark);
    for (int i = s + 1; i <= m.AtomCount; ++i) {
      // A grid of 20 by 20 molecules per layer, 12 apart: copy 421 has column 1, row 1, layer 1
      // and moves by -108, -108, -48.
      m.Atoms[i].X += 12.0 * (copy % 20) - 120;
      m.Atoms[i].Y += 12.0 * (copy / 20 % 20) - 120;
      m.Atoms[i].Z += 12.0 * (copy / 400) - 60;
      m.Atoms[i].Flags = 0;
    }
  }
}

const TAtoms& LargeModel() {
  static TAtoms model{BenchFig()};
  // Built on the first call and then shared; the benchmarks call this before their timed loops, so
  // the building is not measured.
  if (model.AtomCount == 0) BuildLargeModel(model);
  return model;
}

void BM_WriteMolText(benchmark::State& state) {
  const TAtoms& m = LargeModel();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = FormatMolText(m, ExcludeForSave);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * m.AtomCount);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteMolText)->Unit(benchmark::kMillisecond);

void BM_ReadMolText(benchmark::State& state) {
  const TAtoms& m = LargeModel();
  // Formatted once outside the loop, so that only the parsing is timed.
  const std::string text = FormatMolText(m, ExcludeForSave);
  TSilentHost host;
  for (auto _ : state) {
    TAtoms back{BenchFig()};
    // The atom count is compared too, so a read that reports success but loses atoms does not pass
    // as a fast one.
    if (LoadModelText(back, text, host) != 0 || back.AtomCount != m.AtomCount)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(back.Atoms.data());
  }
  state.SetItemsProcessed(state.iterations() * m.AtomCount);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadMolText)->Unit(benchmark::kMillisecond);

// Whole files, as the program saves and opens them (the save includes its flush to disk).
void BM_SaveAndLoadFile(benchmark::State& state) {
  const TAtoms& m = LargeModel();
  TSilentHost host;
  char name[] = "/tmp/vexa-bench-XXXXXX";
  // mkstemp creates the file and writes its unique name over the X's; the descriptor is closed
  // because saving and loading go by name.
  int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  for (auto _ : state) {
    if (!SaveModelFile(m, name, ExcludeForSave, host)) state.SkipWithError("save failed");
    TAtoms back{BenchFig()};
    if (LoadModelFile(back, name, host) != 0) state.SkipWithError("load failed");
  }
  std::remove(name);
  state.SetItemsProcessed(state.iterations() * m.AtomCount);
}
BENCHMARK(BM_SaveAndLoadFile)->Unit(benchmark::kMillisecond);

}  // namespace
