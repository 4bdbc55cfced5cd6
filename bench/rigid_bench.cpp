// Superposition and docking: two 74-atom pieces of the Fab superposed on eight lines; a
// 30-atom ligand docked against a 1000-atom piece; and the 50 seeded superpositions of
// moved copies of the shared molecules, counting how many come within 0.05 A.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "base/host.h"
#include "energy/rigidsearch.h"
#include "files/molfile.h"
#include "proteinscene.h"

namespace {

// Appends a copy of atoms first..last and of the bonds among them, turned by angle about
// the z axis through the origin and shifted; returns the copy's first atom.
int AppendCopy(TAtoms& m, int first, int last, double angle, const TVec3& shift) {
  const int start = m.AtomCount + 1;
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = first; i <= last; ++i) {
    const int a = m.AppendAtom();
    m.Atoms[a] = m.Atoms[i];
    const TVec3 p = m.Position(i);
    m.SetPosition(a, TVec3{c * p.X - s * p.Y, s * p.X + c * p.Y, p.Z} + shift);
  }
  const int bonds = m.BondCount;
  for (int b = 1; b <= bonds; ++b) {
    const TBondRec bond = m.Bonds[b];
    if (bond.Atom1 >= first && bond.Atom1 <= last && bond.Atom2 >= first && bond.Atom2 <= last)
      m.AppendBond(start + bond.Atom1 - first, start + bond.Atom2 - first, bond.Order);
  }
  return start;
}

// Joins the molecules among atoms 1..last into one with bonds to atom 1, so that a piece
// cut from a protein moves as one body.
void JoinIntoOne(TAtoms& m, int last) {
  for (bool joined = true; joined;) {
    joined = false;
    TSuperposer numbering(m);
    numbering.SetupFragments();
    for (int i = 2; i <= last && !joined; ++i)
      if (numbering.FragmentOf[static_cast<std::size_t>(i)] != numbering.FragmentOf[1]) {
        m.AppendBond(1, i, 1);
        joined = true;
      }
  }
}

void BM_Superpose74(benchmark::State& state) {
  TModel m{BenchFig()};
  if (!FillProteinScene(m, 1, 0, 74, pf24, true)) return state.SkipWithError("the Fab's PDB file is missing");
  JoinIntoOne(m, 74);
  const int copy = AppendCopy(m, 1, 74, 2.0, {8, -3, 5});
  std::vector<TVec3> start;
  for (int i = copy; i < copy + 74; ++i) start.push_back(m.Position(i));
  TSuperposer fit(m);
  for (int k = 0; k < 8; ++k) fit.Pairs.push_back({1 + 9 * k, copy + 9 * k});
  int cycles = 0;
  for (auto _ : state) {
    for (int i = 0; i < 74; ++i) m.SetPosition(copy + i, start[static_cast<std::size_t>(i)]);
    fit.SetupFragments();
    cycles = fit.Fit();
  }
  state.counters["molecules"] = fit.FragmentCount;
  state.counters["cycles"] = cycles;
  state.counters["pair_rms"] = std::sqrt(fit.PairDistanceSum() / 8);
}

void BM_Dock30On1000(benchmark::State& state) {
  TModel m{BenchFig()};
  if (!FillProteinScene(m, 1, 0, 1000, pf24, true))
    return state.SkipWithError("the Fab's PDB file is missing");
  JoinIntoOne(m, 1000);
  TForceField table;
  if (ReadEnergyFile(std::string(VEXA_DATA_DIR) + "ENERGY.FIG", esVdw, table) != efOK)
    return state.SkipWithError("ENERGY.FIG is missing");
  // The ligand: the first 30 atoms, copied 8 A beyond the piece's edge along x.
  double right = -1e30;
  for (int i = 1; i <= 1000; ++i) right = std::max(right, m.Atoms[i].X);
  double ligandLeft = 1e30;
  for (int i = 1; i <= 30; ++i) ligandLeft = std::min(ligandLeft, m.Atoms[i].X);
  const int ligand = AppendCopy(m, 1, 30, 0, {right + 8 - ligandLeft, 0, 0});
  std::vector<TVec3> start;
  for (int i = 1; i <= m.AtomCount; ++i) start.push_back(m.Position(i));
  TDock dock(m, table);
  for (auto _ : state) {
    for (int i = 1; i <= m.AtomCount; ++i) m.SetPosition(i, start[static_cast<std::size_t>(i - 1)]);
    dock.Run();
  }
  state.counters["molecules"] = dock.FragmentCount;
  state.counters["ligand_atoms"] = m.AtomCount - ligand + 1;
  state.counters["cycles"] = dock.Cycle;
  state.counters["energy"] = dock.Best.Sum;
}

// The 50 seeded cases of the tests: a copy of a shared molecule turned and moved at
// random, three to six pairs; how many end within 0.05 A (pair RMS and whole RMSD).
void BM_SuperposeCases(benchmark::State& state) {
  const char* const molecules[] = {"caffeine", "ala_dipeptide", "benzene", "cyclohexane", "chlorobenzene"};
  int reached = 0, cycles = 0, maxCycles = 0;
  for (auto _ : state) {
    reached = cycles = maxCycles = 0;
    std::mt19937 random(50);
    for (int run = 0; run < 50; ++run) {
      TModel m{BenchFig()};
      TSilentHost host;
      if (LoadMDLFile(m, std::string(VEXA_TEST_DATA_DIR) + "mol/" + molecules[run % 5] + ".mmff.mol", host) !=
          0)
        return state.SkipWithError("a shared molecule is missing");
      const int n = m.AtomCount;
      std::uniform_real_distribution<double> angle(-M_PI, M_PI), shift(-10, 10);
      AppendCopy(m, 1, n, angle(random), {shift(random), shift(random), shift(random)});
      // A turn about x as well, so the copy is turned about a general axis.
      const double a = angle(random), c = std::cos(a), s = std::sin(a);
      for (int i = n + 1; i <= 2 * n; ++i) {
        const TVec3 p = m.Position(i);
        m.SetPosition(i, {p.X, c * p.Y - s * p.Z, s * p.Y + c * p.Z});
      }
      TSuperposer fit(m);
      for (int k = 0; k < 3 + run % 4; ++k) fit.Pairs.push_back({1 + k * n / 6, 1 + k * n / 6 + n});
      fit.SetupFragments();
      const int used = fit.Fit();
      cycles += used;
      maxCycles = std::max(maxCycles, used);
      double sum = 0;
      for (int i = 1; i <= n; ++i) {
        const TVec3 d = m.Position(i) - m.Position(i + n);
        sum += Dot(d, d);
      }
      if (std::sqrt(fit.PairDistanceSum() / double(fit.Pairs.size())) <= 0.05 && std::sqrt(sum / n) <= 0.05)
        ++reached;
    }
  }
  state.counters["reached_of_50"] = reached;
  state.counters["mean_cycles"] = cycles / 50.0;
  state.counters["max_cycles"] = maxCycles;
}

}  // namespace

BENCHMARK(BM_Superpose74)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dock30On1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuperposeCases)->Unit(benchmark::kMillisecond)->Iterations(1);
