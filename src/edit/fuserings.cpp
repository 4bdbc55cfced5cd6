#include "edit/fuserings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "edit/edit.h"

namespace {

constexpr int Hydrogen = 1, Carbon = 6, Nitrogen = 7;

bool IsHydrogen(const TMolecule& m, int a) { return m.Atoms[a].Element == Hydrogen; }

TVec3 Unit(const TVec3& v) { return v * (1 / std::sqrt(Dot(v, v) + 1.0e-20)); }

void MarkFragmentOnly(TMolecule& m, int a) {
  m.ClearFlags(afMark);
  m.MarkFragment(a, afMark);
}

void ShiftMarked(TMolecule& m, const TVec3& d) {
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].Flags & afMark) m.SetPosition(i, m.Position(i) + d);
}

// The other atom of the last live bond of a naming a carbon or nitrogen other than not.
int LastRingNeighbour(const TMolecule& m, int a, int notThis) {
  const std::vector<int> n = Neighbours(m, a);
  const auto it = std::find_if(n.rbegin(), n.rend(), [&](int other) {
    return other != notThis && (m.Atoms[other].Element == Carbon || m.Atoms[other].Element == Nitrogen);
  });
  return it == n.rend() ? 0 : *it;
}

// Merges atoms that sit on one another (closer than 0.005 angstrom along every axis): the
// bonds of the first move to the later one, their hydrogens go.
void MergeCoincidentAtoms(TMolecule& m) {
  auto coincide = [&](int i, int j) {
    const TAtomRec &a = m.Atoms[i], &b = m.Atoms[j];
    return std::fabs(a.X - b.X) < 0.005 && std::fabs(a.Y - b.Y) < 0.005 && std::fabs(a.Z - b.Z) < 0.005;
  };
  for (int i = 1; i <= m.AtomCount; ++i) {
    if (IsDeleted(m.Atoms[i].Flags)) continue;
    bool moved = false;
    for (int j = i + 1; j <= m.AtomCount; ++j) {
      if (IsDeleted(m.Atoms[j].Flags) || IsDeleted(m.Atoms[i].Flags) || !coincide(i, j)) continue;
      for (int k = 1; k <= m.BondCount; ++k) {
        TBondRec& bond = m.Bonds[k];
        if (IsDeleted(bond.Flags) || (bond.Atom1 != i && bond.Atom2 != i)) continue;
        const int other = bond.Atom1 == i ? bond.Atom2 : bond.Atom1;
        if (IsDeleted(m.Atoms[other].Flags)) continue;
        if (IsHydrogen(m, other)) {
          DeleteAtom(m, other);
        } else if (other == j || FindLiveBond(m, j, other) != 0) {
          bond.Flags |= afDeleted;  // j has this bond already (or it would join j to itself)
        } else {
          (bond.Atom1 == i ? bond.Atom1 : bond.Atom2) = j;
        }
        moved = true;
      }
      for (int k = 1; k <= m.BondCount; ++k) {
        const TBondRec& bond = m.Bonds[k];
        if (IsDeleted(bond.Flags) || (bond.Atom1 != j && bond.Atom2 != j)) continue;
        const int other = bond.Atom1 == j ? bond.Atom2 : bond.Atom1;
        if (IsHydrogen(m, other)) DeleteAtom(m, other);
      }
    }
    if (moved) DeleteAtom(m, i);
  }
}

}  // namespace

void FuseRings(TMolecule& m, int a1, int a2, int b1, int b2, int keepA, int keepB) {
  for (int a : {a1, a2, b1, b2})
    if (a <= 0 || a > m.AtomCount) return;
  m.ClearLocked();
  const bool autoValency = m.AutoValency;
  m.AutoValency = false;

  // Lay the bond a2-b2 onto a1-b1: turn the second fragment about b2 until the bonds are
  // parallel, then move it so that a2 lands on a1.
  const TVec3 e1 = Unit(m.Position(b1) - m.Position(a1)), e2 = Unit(m.Position(b2) - m.Position(a2));
  TVec3 axis = -Cross(e1, e2);
  if (std::sqrt(Dot(axis, axis)) <= 0.1) axis = {-e1.Y, e1.X, 0};
  if (Dot(axis, axis) < 1.0e-12) axis = {1, 0, 0};  // e1 along z: any axis across it will do
  const double cosine = Dot(e1, e2);
  const double angle = cosine >= 1 ? 0 : std::acos(std::max(cosine, -1.0));
  MarkFragmentOnly(m, a2);
  TurnMarked(m, m.Position(b2), axis, angle);
  ShiftMarked(m, m.Position(a1) - m.Position(a2));
  m.ClearFlags(afMark);

  // Turn the second ring about the shared bond into the first ring's plane, on the far
  // side: the ring neighbours s1 of a1 and s2 of a2 end up opposite each other.
  const int s1 = LastRingNeighbour(m, a1, b1), s2 = LastRingNeighbour(m, a2, b2);
  if (s1 != 0 && s2 != 0) {
    const double turn = m.Torsion(s1, a1, b1, s2) * std::numbers::pi / 180 + std::numbers::pi;
    MarkFragmentOnly(m, a2);
    TurnMarked(m, m.Position(a2), m.Position(a2) - m.Position(b2), -turn);
    m.ClearFlags(afMark);
  }

  // Merge each pair into its kept atom.
  const int dropA = keepA == a1 ? a2 : a1, dropB = keepB == b1 ? b2 : b1;
  const int bondCount = m.BondCount;
  for (int k = 1; k <= bondCount; ++k) {
    const TBondRec bond = m.Bonds[k];
    if (IsDeleted(bond.Flags)) continue;
    for (auto [end, other] : {std::pair{bond.Atom1, bond.Atom2}, std::pair{bond.Atom2, bond.Atom1}}) {
      if ((end == dropA || end == keepA || end == dropB || end == keepB) && IsHydrogen(m, other)) {
        DeleteAtom(m, other);
      } else if (end == dropA && other != dropB) {
        MakeBond(m, other, keepA);
      } else if (end == dropB && other != dropA) {
        MakeBond(m, other, keepB);
      }
    }
  }
  DeleteAtom(m, dropA);
  DeleteAtom(m, dropB);

  MergeCoincidentAtoms(m);
  m.AutoValency = autoValency;
  m.SetRotationCentre(ExcludeAfterEdit);
}

TRingFusionPlan PlanRingFusion(TMolecule& m) {
  TRingFusionPlan plan;
  std::vector<int> a;
  for (int i = 1; i <= m.AtomCount && a.size() < 4; ++i)
    if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) a.push_back(i);
  if (a.size() < 4) {
    plan.Error = "4 selected atoms required to fuse rings";
    return plan;
  }
  TAtomList list;
  auto together = [&](int x, int y) { return m.IsConnected(x, y, true, list); };
  if (together(a[0], a[1])) {
    if (together(a[2], a[3]) && !together(a[0], a[2])) plan = {{}, a[0], a[1], a[2], a[3]};
  } else if (together(a[0], a[2]) && together(a[1], a[3])) {
    plan = {{}, a[0], a[2], a[1], a[3]};
  } else if (together(a[0], a[3]) && together(a[1], a[2])) {
    plan = {{}, a[0], a[3], a[2], a[1]};
  }
  if (plan.P1 == 0) {
    plan.Error = "2 atoms must be in each of 2 fragments";
    return plan;
  }
  if (m.Distance(plan.Q2, plan.P1) < m.Distance(plan.Q1, plan.P1)) std::swap(plan.Q1, plan.Q2);
  plan.SameTypes = m.Atoms[plan.P1].AtomType == m.Atoms[plan.Q1].AtomType &&
                   m.Atoms[plan.P2].AtomType == m.Atoms[plan.Q2].AtomType;
  return plan;
}
