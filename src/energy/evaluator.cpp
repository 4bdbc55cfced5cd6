/*
 * Evaluates the energy of a prepared system, either for a chosen batch of terms in single
 * precision or for all terms in double precision with the gradient. Prepare copies the terms into
 * batches and sets the rules for pairs, but lists none. RefreshPairs fills the pair list from the
 * coordinates and renews it as atoms move. Energy works with the list as it stands, while
 * EnergyAndGradient refreshes it first. Types, charges and parameters are copied, so a change to
 * the system takes effect only after another Prepare.
 */
#include "energy/evaluator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "energy/forcefield.h"

namespace {

constexpr int HydrogenElement = 1, NitrogenElement = 7, OxygenElement = 8;
constexpr int PolarHydrogenClass = 10;

}  // namespace

void TEnergyEvaluator::Prepare(const TEnergySystem& system, const TForceField* vdw, const TPairRules& rules) {
  Rules = rules;
  const std::vector<TMinAtom>& atoms = system.Atoms;
  const std::vector<TMinBond>& bonds = system.Bonds;
  const std::vector<TMinAngle>& angles = system.Angles;
  const std::vector<TMinTorsion>& torsions = system.Torsions;
  const int n = static_cast<int>(atoms.size()) - 1;
  const int bondCount = static_cast<int>(bonds.size()) - 1;
  const int angleCount = static_cast<int>(angles.size()) - 1;
  const int torsionCount = static_cast<int>(torsions.size()) - 1;
  All.Bonds.Resize(bondCount);
  All.Angles.Resize(angleCount);
  All.Torsions.Resize(torsionCount);
  // Pairs from an earlier system would name the wrong atoms, so the batch is emptied before any
  // early return.
  All.Pairs.Resize(0);
  for (int k = 1; k <= bondCount; ++k) {
    const TMinBond& b = bonds[static_cast<std::size_t>(k)];
    All.Bonds.Add(k, b.Atom1, b.Atom2, b.K, b.R0);
  }
  for (int k = 1; k <= angleCount; ++k) {
    const TMinAngle& g = angles[static_cast<std::size_t>(k)];
    All.Angles.Add(k, g.AtomA, g.Centre, g.AtomB, g.K, g.Theta0);
  }
  for (int k = 1; k <= torsionCount; ++k) {
    const TMinTorsion& t = torsions[static_cast<std::size_t>(k)];
    // The number passed on is the system's torsion number, so skipping a dead torsion leaves a gap
    // in the numbers and doesn't shift the later ones.
    if (system.TorsionLive[static_cast<std::size_t>(k)]) All.Torsions.Add(k, t.A, t.B, t.C, t.D, t.V, t.N);
  }

  PairList.assign(1, TMinPair{});
  // Cleared ahead of the return below: with PairsInUse false, RefreshPairs does nothing and both
  // energy methods skip the pair terms.
  PairsInUse = CutOff = false;
  // Fewer than four atoms have no van der Waals energy.
  if (!vdw || n < 4) return;

  // The van der Waals table, and each atom's class: by element, and 10 for a hydrogen on
  // nitrogen or oxygen.
  ClassStride = VdwClassCount + 1;
  ClassRadius.assign(vdw->VdwRadius.begin(), vdw->VdwRadius.end());
  ClassWell.assign(static_cast<std::size_t>(ClassStride * ClassStride), 0.0f);
  for (int a = 0; a < ClassStride; ++a)
    for (int b = 0; b < ClassStride; ++b)
      ClassWell[static_cast<std::size_t>(a * ClassStride + b)] =
          vdw->VdwWell[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
  VdwClass.assign(static_cast<std::size_t>(n) + 1, NoVdwClass);
  Charge.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  for (int i = 1; i <= n; ++i) {
    VdwClass[static_cast<std::size_t>(i)] = VdwClassOfElement(atoms[static_cast<std::size_t>(i)].Element);
    Charge[static_cast<std::size_t>(i)] = atoms[static_cast<std::size_t>(i)].Charge;
  }
  for (int b = 1; b <= bondCount; ++b) {
    const TMinBond& bond = bonds[static_cast<std::size_t>(b)];
    // Each bond is tried both ways round, as the hydrogen may be either atom. This must follow the
    // loop that sets classes by element, which would otherwise overwrite the result.
    for (const auto& [h, other] : {std::pair{bond.Atom1, bond.Atom2}, std::pair{bond.Atom2, bond.Atom1}}) {
      const int e = atoms[static_cast<std::size_t>(other)].Element;
      if (atoms[static_cast<std::size_t>(h)].Element == HydrogenElement &&
          (e == NitrogenElement || e == OxygenElement))
        VdwClass[static_cast<std::size_t>(h)] = PolarHydrogenClass;
    }
  }

  // Atoms of a van der Waals class pair up, except two atoms of one angle (so 1-2 and 1-3
  // pairs are left out, and a two-atom molecule keeps its 1-2 pair).
  std::vector<char> eligible(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 1; i <= n; ++i)
    eligible[static_cast<std::size_t>(i)] = VdwClass[static_cast<std::size_t>(i)] != NoVdwClass;
  std::vector<std::vector<int>> excluded(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= angleCount; ++k) {
    const TMinAngle& a = angles[static_cast<std::size_t>(k)];
    // An angle 1-2-3 excludes 2 and 3 for atom 1, 1 and 3 for atom 2, and 1 and 2 for atom 3. A
    // partner shared by several angles is entered more than once.
    const int ends[3] = {a.AtomA, a.Centre, a.AtomB};
    for (const int p : ends)
      for (const int q : ends)
        if (p != q) excluded[static_cast<std::size_t>(p)].push_back(q);
  }
  // Every pair: one cell, a reach and a skin no distance attains, so the list is built once.
  const double count = double(std::count(eligible.begin(), eligible.end(), 1));
  // Counted before exclusions, and in double so that a large product cannot overflow an int. With
  // the default limit of 2000000, 2000 eligible atoms make 1999000 pairs and all are listed, while
  // 2001 make 2001000 and the cut-off applies.
  CutOff = count * (count - 1) / 2 > Rules.AllPairsUpTo;
  if (CutOff)
    CellList.Prepare(n, eligible, excluded, Rules.Cutoff, Rules.Skin);
  else
    CellList.Prepare(n, eligible, excluded, HUGE_VAL, HUGE_VAL);
  PairsInUse = true;
}

// Each pair gets the classes' radii summed, their well depth, and 332.17 qi qj D.
void TEnergyEvaluator::BuildPairs(const double* x) {
  // The cell list gives atom numbers only; the loop below adds the parameters and fills PairList
  // and All.Pairs in step, so that one number means the same pair in both.
  CellList.Build(x, PairFirst, PairSecond);
  const int count = static_cast<int>(PairFirst.size());
  PairList.assign(1, TMinPair{});
  PairList.reserve(static_cast<std::size_t>(count) + 1);
  All.Pairs.Resize(count);
  // The dielectric setting multiplies, so 0.5 halves the charge energies.
  const float qFactor = CoulombFactor * float(Rules.Dielectric);
  for (int k = 0; k < count; ++k) {
    const int i = PairFirst[static_cast<std::size_t>(k)], j = PairSecond[static_cast<std::size_t>(k)];
    const int ci = VdwClass[static_cast<std::size_t>(i)], cj = VdwClass[static_cast<std::size_t>(j)];
    // A class outside the table gives a pair with zero radius and zero depth, and the table is not
    // read out of range.
    const bool known = ci >= 0 && ci < ClassStride && cj >= 0 && cj < ClassStride;
    const float rStar =
        known ? ClassRadius[static_cast<std::size_t>(ci)] + ClassRadius[static_cast<std::size_t>(cj)] : 0;
    const float eps = known ? ClassWell[static_cast<std::size_t>(ci * ClassStride + cj)] : 0;
    PairList.push_back(TMinPair{i, j, rStar, eps});
    All.Pairs.Add(k + 1, i, j, rStar, eps,
                  qFactor * Charge[static_cast<std::size_t>(i)] * Charge[static_cast<std::size_t>(j)]);
  }
}

// After a true result the pairs have been renumbered, so pair numbers taken from the previous list
// no longer hold.
bool TEnergyEvaluator::RefreshPairs(const double* x) {
  if (!PairsInUse || !CellList.NeedsRebuild(x)) return false;
  BuildPairs(x);
  return true;
}

TEnergyParts TEnergyEvaluator::Energy(const TTermBatches& t, const TProbePoint* p,
                                      const TTermSwitches& on) const {
  TEnergyParts e;
  e.Bond = on.Bonds ? BondBatchEnergy(t.Bonds, p) : 0.0;
  e.Angle = on.Angles ? AngleBatchEnergy(t.Angles, p) : 0.0;
  e.Torsion = on.Torsions ? TorsionBatchEnergy(t.Torsions, p) : 0.0;
  // Charge energies come out of the same pair loop, so with Vdw off they are zero whatever the
  // Charges switch says. The list is not refreshed here, as the method is const; callers do that
  // beforehand through RefreshPairs.
  if (on.Vdw && PairsInUse) PairBatchEnergy(t.Pairs, p, on.Charges, PairSwitch(), e.Vdw, e.Charge);
  e.Total = e.Bond + e.Angle + e.Torsion + e.Vdw + e.Charge;
  return e;
}

TEnergyParts TEnergyEvaluator::EnergyAndGradient(const std::vector<double>& x, std::vector<double>& g,
                                                 const TTermSwitches& on) {
  // One array is handed to every kernel, so it is zeroed once, before the first. It must not be
  // the same vector as x, whose values would be wiped.
  g.assign(x.size(), 0.0);
  const double* p = x.data();
  double* d = g.data();
  TEnergyParts e;
  e.Bond = on.Bonds ? BondBatchGradient(All.Bonds, p, d) : 0.0;
  e.Angle = on.Angles ? AngleBatchGradient(All.Angles, p, d) : 0.0;
  e.Torsion = on.Torsions ? TorsionBatchGradient(All.Torsions, p, d) : 0.0;
  if (on.Vdw && PairsInUse) {
    // Has to come before the batch is read, since a rebuild replaces the contents of All.Pairs.
    RefreshPairs(p);
    PairBatchGradient(All.Pairs, p, d, on.Charges, PairSwitch(), e.Vdw, e.Charge);
  }
  e.Total = e.Bond + e.Angle + e.Torsion + e.Vdw + e.Charge;
  return e;
}
