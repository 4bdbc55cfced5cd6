// The minimiser: one full energy evaluation, one line-search probe and one whole
// minimisation (set-up included, from the perturbed start geometry to convergence at
// 0.01 kcal/mol) for the small reference molecules, and for ubiquitin with hydrogens
// (FreeSASA's 1d3z.pdb, first model, 1 231 atoms, bonds from distances).
//
// Ubiquitin by L-BFGS to a root-mean-square gradient of 0.1 kcal/mol/angstrom, with, in
// the same run, Open Babel's `obminimize -ff MMFF94 -cg` and `vexa-cli minimise --method
// lbfgs` on the same structure (written as a PDB file with every bond as CONECT records),
// whole processes timed; those two are skipped when the programs are not found.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <fmt/core.h>

#include "base/host.h"
#include "document/openfile.h"
#include "energy/forcefield.h"
#include "energy/minimiser.h"
#include "energy/typing.h"
#include "model/elemdata.h"
#include "model/molecule.h"
#include "proteinscene.h"

namespace {

const std::string DataDir = VEXA_DATA_DIR;
const std::string MoleculeDir = DataDir + "../tests/data/mol/";
const std::string PeptideFile = "/usr/share/freesasa/test-data/1d3z.pdb";

// The force field, read once for the whole benchmark program as a program reads it.
TForceFieldFile& ForceField() {
  static TForceFieldFile file(DataDir + "ENERGY.FIG");
  return file;
}

// A typed, fully marked model, loaded once per name.
const TMolecule* Model(const std::string& name) {
  static std::map<std::string, std::unique_ptr<TMolecule>> cache;
  auto& slot = cache[name];
  if (!slot) {
    TSilentHost host;
    auto m = std::make_unique<TMolecule>(BenchFig());
    const bool peptide = name == "peptide";
    if (peptide && !std::filesystem::exists(PeptideFile)) return nullptr;
    TOpenOptions options;
    options.Place = false;
    options.WriteRemarks = false;
    if (OpenModelFile(*m, peptide ? PeptideFile : MoleculeDir + name + ".start.mol", host, options) !=
        orOpened)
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
  minimiser.Setup(*m, false, ForceField());
  if (minimiser.Error) state.SkipWithError("set-up failed");
  return !minimiser.Error;
}

// The parts of a minimisation over the named model, to time the search's energy alone.
struct TSearchParts {
  TSilentHost Host;
  TMinimiserSettings Settings;
  TEnergySystem System;
  TEnergyEvaluator Evaluator;
  TFragmentSearch Search{System, Evaluator, Settings};
  bool Ready = false;
  TSearchParts(benchmark::State& state, const char* name) {
    const TMolecule* m = Model(name);
    int noBond = 0;
    Ready = m && PrepareParts(System, Evaluator, Search, Settings, *m, false, ForceField(), Host, noBond) ==
                     seNone;
    if (!Ready) state.SkipWithError(m ? "set-up failed" : "model not found");
  }
};

void BM_Energy(benchmark::State& state, const char* name) {
  TSearchParts p(state, name);
  if (!p.Ready) return;
  for (auto _ : state) benchmark::DoNotOptimize(p.Search.Energy());
  state.counters["atoms"] = p.System.AtomCount();
  state.counters["bonds"] = p.System.BondCount();
  state.counters["pairs"] = p.Evaluator.PairCount();
}

// A probe of the middle bond's rotation: the terms across that bond only.
void BM_Probe(benchmark::State& state, const char* name) {
  TSearchParts p(state, name);
  if (!p.Ready) return;
  int bond = p.System.BondCount() / 2;
  while (bond < p.System.BondCount() && p.Search.SplitAtBond(bond) < 2) ++bond;
  p.Search.ActivateBond(bond);
  for (auto _ : state) benchmark::DoNotOptimize(p.Search.Energy());
  state.counters["moving"] = p.Search.MovingCount();
  state.counters["activepairs"] = double(p.Search.ActivePairs().size());
}

void BM_Minimise(benchmark::State& state, const char* name) {
  const TMolecule* m = Model(name);
  if (!m) return state.SkipWithError("model not found");
  int cycles = 0;
  for (auto _ : state) {
    TSilentHost host;
    TMinimiser minimiser({}, host);
    minimiser.Setup(*m, false, ForceField());
    minimiser.Run();
    cycles = minimiser.Cycle;
    if (minimiser.End != meConverged) state.SkipWithError("did not converge");
  }
  state.counters["cycles"] = cycles;
}

void BM_Setup(benchmark::State& state, const char* name) {
  const TMolecule* m = Model(name);
  if (!m) return state.SkipWithError("model not found");
  for (auto _ : state) {
    TSilentHost host;
    TMinimiser minimiser({}, host);
    minimiser.Setup(*m, false, ForceField());
    benchmark::DoNotOptimize(minimiser.EnergyEvaluator().PairCount());
  }
}

// One energy with its gradient over the L-BFGS pair list (8 angstrom, switched).
void BM_EnergyAndGradient(benchmark::State& state, const char* name) {
  TSilentHost host;
  TMinimiserSettings s;
  s.Method = mmLbfgs;
  TMinimiser minimiser(s, host);
  if (!SetUp(state, name, minimiser)) return;
  const std::vector<double> x = minimiser.System().Coordinates();
  std::vector<double> g;
  for (auto _ : state) benchmark::DoNotOptimize(minimiser.EnergyAndGradient(x, g));
  state.counters["pairs"] = minimiser.EnergyEvaluator().PairCount();
}

// Keeps the energy a run starts from.
struct TStartEnergy : TMinimiserReporter {
  double Energy = 0;
  bool Started(TMinimiser& m) override {
    Energy = m.CycleEnergy;
    return false;
  }
};

// The whole L-BFGS run on a model, set-up included; the counters tell where it ended.
void BM_MinimiseLbfgs(benchmark::State& state, const char* name) {
  const TMolecule* m = Model(name);
  if (!m) return state.SkipWithError("model not found");
  TMinimiserSettings s;
  s.Method = mmLbfgs;
  double start = 0;
  for (auto _ : state) {
    TSilentHost host;
    TMinimiser minimiser(s, host);
    minimiser.Setup(*m, false, ForceField());
    TStartEnergy first;
    minimiser.Run(first);
    start = first.Energy;
    if (minimiser.End != meConverged) state.SkipWithError("did not converge");
    state.counters["start_energy"] = start;
    state.counters["energy"] = minimiser.TotalEnergy;
    state.counters["rms_gradient"] = minimiser.RmsGradient;
    state.counters["steps"] = minimiser.LbfgsSteps;
    state.counters["evaluations"] = minimiser.LbfgsEvaluations;
    state.counters["cycles"] = minimiser.Cycle;
    state.counters["pairs"] = minimiser.EnergyEvaluator().PairCount();
    state.counters["pair_lists"] = minimiser.EnergyEvaluator().PairListBuilds();
  }
}

// The peptide as a PDB file Open Babel reads with exactly Vexa's bonds.
std::string PeptidePdb() {
  static std::string path;
  if (!path.empty()) return path;
  const TMolecule* m = Model("peptide");
  if (!m) return {};
  path = (std::filesystem::temp_directory_path() / "vexa_bench_ubiquitin.pdb").string();
  std::ofstream out(path);
  for (int i = 1; i <= m->AtomCount; ++i) {
    const TAtomRec& a = m->Atoms[static_cast<std::size_t>(i)];
    const std::string symbol = BenchFig().ElementTable[a.Element].Symbol.Str();
    out << fmt::format("HETATM{:5d} {:<4s} UNK A   1    {:8.3f}{:8.3f}{:8.3f}  1.00  0.00          {:>2s}\n",
                       i, symbol + std::to_string(i % 100), a.X, a.Y, a.Z, symbol);
  }
  for (int b = 1; b <= m->BondCount; ++b) {
    const TBondRec& bond = m->Bonds[static_cast<std::size_t>(b)];
    out << fmt::format("CONECT{:5d}{:5d}\n", bond.Atom1, bond.Atom2);
    out << fmt::format("CONECT{:5d}{:5d}\n", bond.Atom2, bond.Atom1);
  }
  out << "END\n";
  return path;
}

// The final energy in a program's output: the number after vexa-cli's last "Total", or
// the energy of obminimize's last "STEP ENERGY PREVIOUS" row.
double VexaEnergy(const std::string& text) {
  const std::size_t at = text.rfind("Total");
  return at == std::string::npos ? NAN : std::strtod(text.c_str() + at + 5, nullptr);
}
double ObabelEnergy(const std::string& text) {
  double energy = NAN;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    int step;
    double e, previous;
    if (std::sscanf(text.substr(start, end - start).c_str(), "%d %lf %lf", &step, &e, &previous) == 3)
      energy = e;
    start = end + 1;
  }
  return energy;
}

// Runs a command line once per iteration, whole process timed by the benchmark, with the
// final energy it reports as the counter "energy" (from what the arguments' redirections
// send to the pipe). In the arguments {0} (or {}) is the peptide's PDB file and {1} a
// folder of the run's own for anything it writes.
void BM_Program(benchmark::State& state, const std::string& program, const std::string& arguments,
                double (*energyOf)(const std::string&)) {
  const std::string pdb = PeptidePdb();
  if (pdb.empty()) return state.SkipWithError("model not found");
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0)
    return state.SkipWithError("program not found");
  // Output goes to a folder of its own, made with a name no other user can take first.
  char folder[] = "/tmp/vexa-bench-XXXXXX";
  if (!mkdtemp(folder)) return state.SkipWithError("cannot make a temporary folder");
  const std::string command = program + " " + fmt::format(fmt::runtime(arguments), pdb, std::string(folder));
  for (auto _ : state) {
    FILE* out = popen(command.c_str(), "r");
    if (!out) return state.SkipWithError("cannot start the program");
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    if (pclose(out) != 0) state.SkipWithError("the program failed");
    state.counters["energy"] = energyOf(text);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// vexa-cli next to this benchmark program (both are built into bin/).
std::string VexaCli() {
  std::error_code e;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", e);
  return e ? std::string("vexa-cli") : (self.parent_path() / "vexa-cli").string();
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
BENCHMARK_CAPTURE(BM_EnergyAndGradient, peptide, "peptide");
BENCHMARK_CAPTURE(BM_MinimiseLbfgs, caffeine, "caffeine")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MinimiseLbfgs, peptide, "peptide")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Program, obminimize_peptide, std::string("obminimize"),
                  std::string("-ff MMFF94 -cg {} 2>&1 >/dev/null"), ObabelEnergy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Program, vexa_cli_lbfgs_peptide, VexaCli(),
                  std::string("minimise {0} {1}/peptide_min.mol --method lbfgs 2>&1"), VexaEnergy)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
