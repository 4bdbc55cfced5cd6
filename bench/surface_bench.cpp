// Monte Carlo surface area and volume: the program's 10000 samples on a 6000-atom protein,
// and a million samples for the solvent-accessible surface.

#include <benchmark/benchmark.h>

#include "edit/surface.h"
#include "proteinscene.h"

namespace {

// Two copies of the Fab 1a0q, cut to 6000 atoms.
TModel& Protein() {
  static TModel model{BenchFig()};
  static const bool filled = FillProteinScene(model, 2, 0, 6000, pf24, false);
  if (filled) model.SetFlags(afMark);
  return model;
}

template <TEstimate (*Estimate)(const TAtoms&, std::uint8_t, const TEstimateOptions&)>
void BM_Estimate(benchmark::State& state) {
  TModel& m = Protein();
  if (m.AtomCount == 0) return state.SkipWithError("the Fab's PDB file is missing");
  TEstimateOptions options;
  options.Samples = static_cast<int>(state.range(0));
  options.Probe = state.range(1) / 10.0;
  TEstimate e;
  for (auto _ : state) {
    ++options.Seed;
    e = Estimate(m, afMark, options);
  }
  state.counters["atoms"] = m.AtomCount;
  state.counters["value"] = e.Value;
  state.counters["error_%"] = e.ErrorPercent;
}

}  // namespace

BENCHMARK(BM_Estimate<EstimateSurface>)
    ->Name("BM_Surface")
    ->Args({10000, 0})
    ->Args({1000000, 14})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Estimate<EstimateVolume>)
    ->Name("BM_Volume")
    ->Args({10000, 0})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);
