// The minimiser: one full energy evaluation, one line-search probe and one whole
// minimisation (set-up included, from the perturbed start geometry to convergence at
// 0.01 kcal/mol) for the small reference molecules, and for ubiquitin with hydrogens
// (FreeSASA's 1d3z.pdb, first model, 1 231 atoms, bonds from covalent radii).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "energy/Minimise.h"
#include "energy/typing.h"
#include "files/host.h"
#include "files/openmodel.h"
#include "model/elemdata.h"
#include "model/molecule.h"

namespace {

const std::string DataDir = VEXA_DATA_DIR;
const std::string MoleculeDir = DataDir + "../tests/data/mol/";
const std::string PeptideFile = "/usr/share/freesasa/test-data/1d3z.pdb";

// The shipped force field, or the tests' small one while the shipped one is missing.
std::string EnergyFile() {
  const std::string shipped = DataDir + "ENERGY.FIG";
  return std::filesystem::exists(shipped) ? shipped : DataDir + "../tests/data/energy/ENERGY.FIG";
}

void LoadTables() {
  static bool loaded = false;
  if (!loaded && ReadFigFile(DataDir + "VEXA.FIG") != 0) std::abort();
  loaded = true;
}

// Single bonds from covalent radii, for a structure read without connectivity.
void BondByDistance(TAtoms& m) {
  auto radius = [](int element) {
    switch (element) {
      case 1:
        return 0.31;
      case 6:
        return 0.76;
      case 7:
        return 0.71;
      case 8:
        return 0.66;
      case 16:
        return 1.05;
      default:
        return 0.8;
    }
  };
  for (int i = 1; i <= m.AtomCount; ++i)
    for (int j = i + 1; j <= m.AtomCount; ++j) {
      const double d = m.Distance(i, j),
                   limit = radius(m.Atoms[i].Element) + radius(m.Atoms[j].Element) + 0.4;
      if (d > 0.4 && d < limit) m.AppendBond(i, j, 0);
    }
}

// A typed, fully marked model, loaded once per name.
const TMolecule* Model(const std::string& name) {
  static std::map<std::string, std::unique_ptr<TMolecule>> cache;
  auto& slot = cache[name];
  if (!slot) {
    LoadTables();
    TSilentHost host;
    auto m = std::make_unique<TMolecule>();
    const bool peptide = name == "peptide";
    if (peptide && !std::filesystem::exists(PeptideFile)) return nullptr;
    if (OpenModelFile(*m, peptide ? PeptideFile : MoleculeDir + name + ".start.mol", host, false) != orOpened)
      return nullptr;
    if (peptide) BondByDistance(*m);
    AssignAtomTypes(*m);
    m->SetFlags(afMark);
    slot = std::move(m);
  }
  return slot.get();
}

void BM_Energy(benchmark::State& state, const char* name) {
  const TMolecule* m = Model(name);
  if (!m) return state.SkipWithError("model not found");
  TSilentHost host;
  TMinimiser minimiser({}, "", host);
  minimiser.Setup(*m, false, EnergyFile());
  if (minimiser.Error) return state.SkipWithError("set-up failed");
  minimiser.ActivateAll();
  for (auto _ : state) benchmark::DoNotOptimize(minimiser.Energy());
  state.counters["atoms"] = minimiser.AtomCount();
  state.counters["pairs"] = minimiser.PairCount();
}

// A probe of the middle bond's rotation: the terms across that bond only.
void BM_Probe(benchmark::State& state, const char* name) {
  const TMolecule* m = Model(name);
  if (!m) return state.SkipWithError("model not found");
  TSilentHost host;
  TMinimiser minimiser({}, "", host);
  minimiser.Setup(*m, false, EnergyFile());
  if (minimiser.Error) return state.SkipWithError("set-up failed");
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
  const std::string file = EnergyFile();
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
  const std::string file = EnergyFile();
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
