// The minimiser: one full energy evaluation, one line-search probe and one whole
// minimisation (set-up included, from the perturbed start geometry to convergence at
// 0.01 kcal/mol) for the small reference molecules, and for ubiquitin with hydrogens
// (FreeSASA's 1d3z.pdb, first model, 1 231 atoms, bonds from distances).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/host.h"
#include "edit/openmodel.h"
#include "energy/Minimise.h"
#include "energy/typing.h"
#include "model/elemdata.h"
#include "model/molecule.h"
#include "proteinscene.h"

namespace {

const std::string DataDir = VEXA_DATA_DIR;
const std::string MoleculeDir = DataDir + "../tests/data/mol/";
const std::string PeptideFile = "/usr/share/freesasa/test-data/1d3z.pdb";

const std::string EnergyFile = DataDir + "ENERGY.FIG";

// A typed, fully marked model, loaded once per name.
const TMolecule* Model(const std::string& name) {
  static std::map<std::string, std::unique_ptr<TMolecule>> cache;
  auto& slot = cache[name];
  if (!slot) {
    TSilentHost host;
    auto m = std::make_unique<TMolecule>(BenchFig());
    const bool peptide = name == "peptide";
    if (peptide && !std::filesystem::exists(PeptideFile)) return nullptr;
    if (OpenModelFile(*m, peptide ? PeptideFile : MoleculeDir + name + ".start.mol", host,
                      {.Place = false, .WriteRemarks = false}) != orOpened)
      return nullptr;
    AssignAtomTypes(*m);
    m->SetFlags(afMark);
    slot = std::move(m);
  }
  return slot.get();
}

// Sets minimiser up on the named model; false, with the benchmark skipped, when it cannot.
bool SetUp(benchmark::State& state, const char* name, TMinimiser& minimiser) {
  const TMolecule* m = Model(name);
  if (!m) {
    state.SkipWithError("model not found");
    return false;
  }
  minimiser.Setup(*m, false, EnergyFile);
  if (minimiser.Error) state.SkipWithError("set-up failed");
  return !minimiser.Error;
}

void BM_Energy(benchmark::State& state, const char* name) {
  TSilentHost host;
  TMinimiser minimiser({}, "", host);
  if (!SetUp(state, name, minimiser)) return;
  minimiser.ActivateAll();
  for (auto _ : state) benchmark::DoNotOptimize(minimiser.Energy());
  state.counters["atoms"] = minimiser.AtomCount();
  state.counters["bonds"] = minimiser.BondCount();
  state.counters["pairs"] = minimiser.PairCount();
}

// A probe of the middle bond's rotation: the terms across that bond only.
void BM_Probe(benchmark::State& state, const char* name) {
  TSilentHost host;
  TMinimiser minimiser({}, "", host);
  if (!SetUp(state, name, minimiser)) return;
  int bond = minimiser.BondCount() / 2;
  while (bond < minimiser.BondCount() && minimiser.SplitAtBond(bond) < 2) ++bond;
  minimiser.ActivateBond(bond);
  for (auto _ : state) benchmark::DoNotOptimize(minimiser.Energy());
  state.counters["moving"] = minimiser.MovingCount();
  state.counters["activepairs"] = double(minimiser.ActivePairs().size());
}

void BM_Minimise(benchmark::State& state, const char* name) {
  const TMolecule* m = Model(name);
  if (!m) return state.SkipWithError("model not found");
  const std::string file = EnergyFile;
  int cycles = 0;
  for (auto _ : state) {
    TSilentHost host;
    TMinimiser minimiser({}, "", host);
    minimiser.Setup(*m, false, file);
    minimiser.Run();
    cycles = minimiser.Cycle;
    if (minimiser.End != meConverged) state.SkipWithError("did not converge");
  }
  state.counters["cycles"] = cycles;
}

void BM_Setup(benchmark::State& state, const char* name) {
  const TMolecule* m = Model(name);
  if (!m) return state.SkipWithError("model not found");
  const std::string file = EnergyFile;
  for (auto _ : state) {
    TSilentHost host;
    TMinimiser minimiser({}, "", host);
    minimiser.Setup(*m, false, file);
    benchmark::DoNotOptimize(minimiser.PairCount());
  }
}

#define VEXA_MOLECULE(name)                  \
  BENCHMARK_CAPTURE(BM_Energy, name, #name); \
  BENCHMARK_CAPTURE(BM_Minimise, name, #name)->Unit(benchmark::kMillisecond);

VEXA_MOLECULE(ethane)
VEXA_MOLECULE(cyclohexane)
VEXA_MOLECULE(benzene)
VEXA_MOLECULE(butadiene)
VEXA_MOLECULE(carbon_dioxide)
VEXA_MOLECULE(acetylene)
VEXA_MOLECULE(acetic_acid)
VEXA_MOLECULE(methylamine)
VEXA_MOLECULE(n_methylacetamide)
VEXA_MOLECULE(ala_dipeptide)
VEXA_MOLECULE(pyridine)
VEXA_MOLECULE(chlorobenzene)
VEXA_MOLECULE(caffeine)
VEXA_MOLECULE(acetate)
BENCHMARK_CAPTURE(BM_Probe, ala_dipeptide, "ala_dipeptide");
BENCHMARK_CAPTURE(BM_Energy, peptide, "peptide");
BENCHMARK_CAPTURE(BM_Probe, peptide, "peptide");
BENCHMARK_CAPTURE(BM_Setup, peptide, "peptide")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Minimise, peptide, "peptide")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
