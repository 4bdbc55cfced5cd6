/*
 * Lowers a force-field energy by moving atoms one bond at a time. A bond that closes no ring
 * splits its molecule in two, and the smaller side is stretched, turned and bent as a rigid body;
 * the atoms of other bonds are slid singly. For each move the moving set and the terms it can
 * change are gathered, positions are tried in the float copy Probe, and the best is committed to
 * System. Energies are sums over the active terms, so they cannot be compared between different
 * term sets. Prepare must run first, and a non-finite energy sets NonFinite, after which no search
 * moves anything.
 */
#include "energy/search.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "energy/linesearch.h"

namespace {

constexpr float TranslationStep = 0.03f;  // angstrom
constexpr float RotationStep = 0.02f;     // radians
constexpr double AxisTiny = 1.0e-20;
constexpr double StartEnergy = 1.0e30;  // above any energy: the space hunt's first best
constexpr int SpaceHuntSteps = 12;
constexpr double SpaceHuntAngle = std::numbers::pi / 6;  // 30 degrees

// Lists under every atom the terms 1 .. count that name it; atomsOf(k, atoms) writes the
// atoms of term k and returns how many.
template <typename TIndex, typename TAtomsOf>
void BuildAtomIndex(TIndex& index, int n, int count, TAtomsOf&& atomsOf) {
  // Atom i owns Items from Start[i] up to Start[i + 1], so the array needs an entry past the last
  // atom as well as the unused entry 0.
  index.Start.assign(static_cast<std::size_t>(n) + 2, 0);
  int atoms[4];
  for (int k = 1; k <= count; ++k) {
    const int m = atomsOf(k, atoms);
    // Counts go one slot up so that the running sum turns them into starts. With two atoms, atom 1
    // in terms 1 and 2 and atom 2 in term 2, the counts 0 0 2 1 become 0 0 2 3: atom 1 owns items
    // 0 and 1, atom 2 item 2.
    for (int q = 0; q < m; ++q) ++index.Start[static_cast<std::size_t>(atoms[q]) + 1];
  }
  for (int i = 1; i <= n + 1; ++i)
    index.Start[static_cast<std::size_t>(i)] += index.Start[static_cast<std::size_t>(i) - 1];
  index.Items.assign(static_cast<std::size_t>(index.Start[static_cast<std::size_t>(n) + 1]), 0);
  // The write positions advance in a copy, as Start itself must keep the starts. Terms are visited
  // in rising order, so each atom's list is sorted.
  std::vector<int> fill(index.Start.begin(), index.Start.end());
  for (int k = 1; k <= count; ++k) {
    const int m = atomsOf(k, atoms);
    for (int q = 0; q < m; ++q)
      index.Items[static_cast<std::size_t>(fill[static_cast<std::size_t>(atoms[q])]++)] = k;
  }
}

}  // namespace

// Sizes the work arrays to the system, with entry 0 unused, and forgets the splits and pair index
// of an earlier run. It must be called again if the atoms or bonds change, because the indexes and
// saved splits are built on them.
void TFragmentSearch::Prepare() {
  const auto n = static_cast<std::size_t>(System.AtomCount()) + 1;
  CoordinatesChanged();
  Moving.assign(n, 0);
  MovedSingly.assign(n, 0);
  MovingAtoms.assign(n, 0);
  ProbeAtoms.assign(n, 0);
  MovingTotal = 0;
  Visit.assign(n, 0);
  // -1 marks a bond whose split has not been saved; a saved split may have size 0.
  SplitStart.assign(static_cast<std::size_t>(System.BondCount()) + 1, -1);
  SplitSize.assign(static_cast<std::size_t>(System.BondCount()) + 1, 0);
  SplitItems.clear();
  SideQueue[0].assign(n, 0);
  SideQueue[1].assign(n, 0);
  BuildIndexes();
  IndexedPairBuild = -1;
  ActivateAll();
}

// Sums the active terms alone, at the trial points rather than the committed atoms.
double TFragmentSearch::Energy() {
  Parts = Evaluator.Energy(*Active, Probe.data(), SwitchesOf(Settings));
  return Parts.Total;
}

// Needed whenever System's coordinates change other than through Commit, since energies are
// evaluated on this copy.
void TFragmentSearch::CoordinatesChanged() { Probe = System.ProbePoints(); }

void TFragmentSearch::MoveEveryBond(int cycle) {
  // An atom in a ring belongs to several ring bonds; the marks see to it that it is moved once in
  // a cycle and not once per bond.
  std::fill(MovedSingly.begin(), MovedSingly.end(), 0);
  for (int k = 1; k <= System.BondCount() && !NonFinite; ++k) {
    // A split of 0 means that the bond closes a ring or joins an atom to itself, so no rigid side
    // exists and its atoms are moved one by one.
    if (SplitAtBond(k) != 0) {
      FragmentMove(k, cycle);
      continue;
    }
    for (const int atom :
         {System.Bonds[static_cast<std::size_t>(k)].Atom1, System.Bonds[static_cast<std::size_t>(k)].Atom2}) {
      if (MovedSingly[static_cast<std::size_t>(atom)]) continue;
      AtomMove(atom);
      MovedSingly[static_cast<std::size_t>(atom)] = 1;
    }
  }
}

// --- moving set and activation -----------------------------------------------------------

void TFragmentSearch::ClearMoving() {
  // Resets just the flags of the listed atoms, so the cost follows the size of the moving set and
  // not that of the system.
  for (int k = 0; k < MovingTotal; ++k)
    Moving[static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(k)])] = 0;
  MovingTotal = 0;
  MovingSplitOf = 0;
  ProbeAtomsCurrent = false;
}

// A fresh stamp makes all marks in Visit out of date at once, which saves clearing the array for
// each search.
int TFragmentSearch::NextStamp() {
  if (VisitStamp == std::numeric_limits<int>::max()) {  // start again rather than overflow
    std::fill(Visit.begin(), Visit.end(), 0);
    VisitStamp = 0;
  }
  return ++VisitStamp;
}

// Adds to the set without checking for duplicates, so the caller clears the set first and names
// each atom once. The set no longer counts as a bond's saved split until SplitAtBond says so.
void TFragmentSearch::SetMoving(int atom) {
  Moving[static_cast<std::size_t>(atom)] = 1;
  MovingAtoms[static_cast<std::size_t>(MovingTotal++)] = atom;
  MovingSplitOf = 0;
  ProbeAtomsCurrent = false;
}

int TFragmentSearch::SplitAtBond(int k) {
  ClearMoving();
  // The bonds never change during a run, so each split is searched for once.
  const auto kk = static_cast<std::size_t>(k);
  // Ring bonds are saved too, with size 0, so they are not searched again either.
  if (SplitStart[kk] >= 0) {
    for (int q = 0; q < SplitSize[kk]; ++q)
      SetMoving(SplitItems[static_cast<std::size_t>(SplitStart[kk] + q)]);
    // Set after the loop, because each SetMoving resets it to 0.
    MovingSplitOf = k;
    return MovingTotal;
  }
  const int count = SearchSplit(k);
  // Once the store is full, a split is searched for on every visit, and MovingSplitOf stays 0 so
  // that ActivateBond does not save pairs for it.
  if (SplitItems.size() + static_cast<std::size_t>(count) <= MaxSplitItems) {
    SplitStart[kk] = static_cast<int>(SplitItems.size());
    SplitSize[kk] = count;
    SplitItems.insert(SplitItems.end(), MovingAtoms.begin(), MovingAtoms.begin() + count);
    MovingSplitOf = k;
  }
  return count;
}

// The two sides of bond k are searched breadth-first in turns, one atom each, so the
// work is in proportion to the smaller side: the side that runs out first, if it is the
// smaller, moves. The sides meeting means the bond closes a ring.
int TFragmentSearch::SearchSplit(int k) {
  const TMinBond& bond = System.Bonds[static_cast<std::size_t>(k)];
  // Both stamps are drawn before any mark is set, since a restart of the numbering clears Visit.
  const int stamp1 = NextStamp(), stamp2 = NextStamp();
  TSide sides[2] = {{bond.Atom1, stamp1, SideQueue[0].data()}, {bond.Atom2, stamp2, SideQueue[1].data()}};
  for (TSide& side : sides) {
    side.Queue[side.Tail++] = side.Start;
    Visit[static_cast<std::size_t>(side.Start)] = side.Stamp;
  }
  if (bond.Atom1 == bond.Atom2) return 0;
  // Expands one atom of a side; false when the other side was met.
  auto expand = [&](TSide& side, int otherStamp) {
    const int a = side.Queue[side.Head++];
    for (const int* b = AtomBonds.begin(a); b != AtomBonds.end(a); ++b) {
      // Bond k itself must be skipped, or the two sides would meet at once across it.
      if (*b == k) continue;
      const TMinBond& other = System.Bonds[static_cast<std::size_t>(*b)];
      const int next = other.Atom1 == a ? other.Atom2 : other.Atom1;
      int& visit = Visit[static_cast<std::size_t>(next)];
      // Meeting the other side's mark proves a second path between the bond's ends. A mark of the
      // own side is just a ring within that side and is passed over.
      if (visit == otherStamp) return false;
      if (visit == side.Stamp) continue;
      visit = side.Stamp;
      side.Queue[side.Tail++] = next;
    }
    return true;
  };
  // The side that runs out first need not be the smaller: a turn expands one atom but may reach
  // several new ones. The sizes are therefore compared in a second loop.
  int done = -1;  // the side whose search ended first
  while (done < 0) {
    for (int s = 0; s < 2 && done < 0; ++s) {
      if (sides[s].Head == sides[s].Tail) {
        done = s;
      } else if (!expand(sides[s], sides[1 - s].Stamp)) {
        return 0;
      }
    }
  }
  // The first atom's side moves when it is not the larger; go on with the other side
  // only as long as that is undecided.
  TSide& finished = sides[done];
  TSide& open = sides[1 - done];
  int moving;
  for (;;) {
    // Tail counts the atoms reached so far, a lower bound for the open side. If the first side
    // finished with 3 atoms and the second has already reached 3, the first moves without further
    // search; a tie goes to the first atom's side.
    if (done == 0) {
      if (finished.Tail <= open.Tail) {  // |first| <= what the second has reached
        moving = 0;
        break;
      }
      if (open.Head == open.Tail) {  // the second is complete and smaller
        moving = 1;
        break;
      }
    } else {
      if (open.Tail > finished.Tail) {  // the first is already larger
        moving = 1;
        break;
      }
      if (open.Head == open.Tail) {  // the first is complete and not larger
        moving = 0;
        break;
      }
    }
    // The result can be ignored: the finished side was explored to its end without meeting this
    // one, so they cannot meet now.
    expand(open, finished.Stamp);
  }
  const TSide& side = sides[moving];
  for (int q = 0; q < side.Tail; ++q) SetMoving(side.Queue[q]);
  return MovingTotal;
}

void TFragmentSearch::ActivateAll() {
  Active = &Evaluator.AllTerms();
  // The stored energy belongs to the previous term set, so the next line search has to evaluate
  // its own starting value.
  EnergyStale = true;
  ProbeAtomsCurrent = false;
}

void TFragmentSearch::ActivateAtom(int i) {
  // Must come first: it brings AtomPairs up to date with the pair list and makes room in the pair
  // batch.
  IndexPairs();
  TTermBatches& t = MoveTerms;
  // Only the counts are reset; the arrays keep their length, so entries past Count are left from
  // earlier moves and mean nothing.
  t.Bonds.Count = t.Angles.Count = t.Torsions.Count = t.Pairs.Count = 0;
  for (const int* k = AtomBonds.begin(i); k != AtomBonds.end(i); ++k) {
    const TMinBond& b = System.Bonds[static_cast<std::size_t>(*k)];
    t.Bonds.Add(*k, b.Atom1, b.Atom2, b.K, b.R0);
  }
  for (const int* k = AtomAngles.begin(i); k != AtomAngles.end(i); ++k) {
    const TMinAngle& g = System.Angles[static_cast<std::size_t>(*k)];
    t.Angles.Add(*k, g.AtomA, g.Centre, g.AtomB, g.K, g.Theta0);
  }
  for (const int* k = AtomTorsions.begin(i); k != AtomTorsions.end(i); ++k) {
    const TMinTorsion& x = System.Torsions[static_cast<std::size_t>(*k)];
    if (System.TorsionLive[static_cast<std::size_t>(*k)]) t.Torsions.Add(*k, x.A, x.B, x.C, x.D, x.V, x.N);
  }
  const std::vector<float>& qq = Evaluator.AllTerms().Pairs.QQ;
  for (const int* k = AtomPairs.begin(i); k != AtomPairs.end(i); ++k) {
    const TMinPair& p = PairAt(*k);
    // Pairs are numbered from 1 but their charge products are stored from 0, hence the - 1.
    t.Pairs.Add(*k, p.I, p.J, p.RStar, p.Eps, qq[static_cast<std::size_t>(*k - 1)]);
  }
  Active = &MoveTerms;
  EnergyStale = true;
  ProbeAtomsCurrent = false;
}

// The terms a rigid motion of the moving side of bond k can change: the bond, the angles
// and torsions across it, and the pairs with one atom on each side.
void TFragmentSearch::ActivateBond(int k) {
  IndexPairs();
  TTermBatches& t = MoveTerms;
  t.Bonds.Count = t.Angles.Count = t.Torsions.Count = t.Pairs.Count = 0;
  const TMinBond& bond = System.Bonds[static_cast<std::size_t>(k)];
  t.Bonds.Add(k, bond.Atom1, bond.Atom2, bond.K, bond.R0);
  // An angle is changed by the move if its centre is one end of the bond and the other end is one
  // of its arms, so the angles at each end are tested in turn.
  for (int side = 0; side < 2; ++side) {
    const int centre = side == 0 ? bond.Atom1 : bond.Atom2, other = side == 0 ? bond.Atom2 : bond.Atom1;
    for (const int* a = AtomAngles.begin(centre); a != AtomAngles.end(centre); ++a) {
      const TMinAngle& g = System.Angles[static_cast<std::size_t>(*a)];
      if (g.Centre == centre && (g.AtomA == other || g.AtomB == other))
        t.Angles.Add(*a, g.AtomA, g.Centre, g.AtomB, g.K, g.Theta0);
    }
  }
  for (const int* a = AtomTorsions.begin(bond.Atom1); a != AtomTorsions.end(bond.Atom1); ++a) {
    const TMinTorsion& x = System.Torsions[static_cast<std::size_t>(*a)];
    const bool both = x.A == bond.Atom2 || x.B == bond.Atom2 || x.C == bond.Atom2 || x.D == bond.Atom2;
    if (both && System.TorsionLive[static_cast<std::size_t>(*a)])
      t.Torsions.Add(*a, x.A, x.B, x.C, x.D, x.V, x.N);
  }
  auto addPair = [&](int k) {
    const TMinPair& p = PairAt(k);
    t.Pairs.Add(k, p.I, p.J, p.RStar, p.Eps, Evaluator.AllTerms().Pairs.QQ[static_cast<std::size_t>(k - 1)]);
  };
  // The pairs across the bond are the same every cycle for its kept moving side.
  const auto kk = static_cast<std::size_t>(k);
  // Saved pairs are valid only for the side kept by SplitAtBond, so a moving set made in another
  // way has its pairs gathered afresh.
  const bool keptSide = MovingSplitOf == k;
  if (keptSide && PairCacheStart[kk] >= 0) {
    for (int q = 0; q < PairCacheSize[kk]; ++q)
      addPair(PairCacheItems[static_cast<std::size_t>(PairCacheStart[kk] + q)]);
  } else {
    for (int q = 0; q < MovingTotal; ++q) {
      const int m = MovingAtoms[static_cast<std::size_t>(q)];
      for (const int* a = AtomPairs.begin(m); a != AtomPairs.end(m); ++a) {
        const TMinPair& p = PairAt(*a);
        // Pairs with both atoms moving keep their distance and are left out. A crossing pair has
        // one moving atom and is met under that atom alone, so it is added once.
        if (!IsMoving(p.I == m ? p.J : p.I)) addPair(*a);
      }
    }
    if (keptSide && PairCacheItems.size() + static_cast<std::size_t>(t.Pairs.Count) <= MaxSplitItems) {
      PairCacheStart[kk] = static_cast<int>(PairCacheItems.size());
      PairCacheSize[kk] = t.Pairs.Count;
      PairCacheItems.insert(PairCacheItems.end(), t.Pairs.Index.begin(),
                            t.Pairs.Index.begin() + t.Pairs.Count);
    }
  }
  Active = &MoveTerms;
  EnergyStale = true;
  ProbeAtomsCurrent = false;
}

// The batch arrays can be longer than their contents, so these four lists stop at Count.
std::vector<int> TFragmentSearch::ActiveBonds() const {
  return {Active->Bonds.Index.begin(), Active->Bonds.Index.begin() + Active->Bonds.Count};
}
std::vector<int> TFragmentSearch::ActiveAngles() const {
  return {Active->Angles.Index.begin(), Active->Angles.Index.begin() + Active->Angles.Count};
}
std::vector<int> TFragmentSearch::ActiveTorsions() const {
  return {Active->Torsions.Index.begin(), Active->Torsions.Index.begin() + Active->Torsions.Count};
}
std::vector<int> TFragmentSearch::ActivePairs() const {
  return {Active->Pairs.Index.begin(), Active->Pairs.Index.begin() + Active->Pairs.Count};
}

// --- moves ---------------------------------------------------------------------------------

void TFragmentSearch::BondAxes(int k, TVec3 (&axes)[3]) const {
  const TMinBond& bond = System.Bonds[static_cast<std::size_t>(k)];
  const TMinAtom &a1 = System.Atoms[static_cast<std::size_t>(bond.Atom1)],
                 &a2 = System.Atoms[static_cast<std::size_t>(bond.Atom2)];
  // Points from the second atom to the first, so a positive slide carries the first atom's side
  // away from the other.
  TVec3 u = Normalised(TVec3{a1.X - a2.X, a1.Y - a2.Y, a1.Z - a2.Z}, AxisTiny);
  if (std::fabs(u.Y) + std::fabs(u.Z) > 0.001) {
    // For u = (0.6, 0.8, 0), s is 1.25 and the other axes come out as (0, 0, -1) and (0.8, -0.6,
    // 0), all of unit length and at right angles. The division needs u to be off the X axis, which
    // the test ensures.
    const double s = 1.0 / std::sqrt(u.Y * u.Y + u.Z * u.Z);
    axes[0] = u;
    axes[1] = {0, s * u.Z, -s * u.Y};
    axes[2] = {1 / s, -u.X * s * u.Y, -u.X * s * u.Z};
  } else {
    if (std::fabs(u.X) <= 0.001) u.X = 1.0;  // coincident atoms: any direction will do
    axes[0] = u;
    axes[1] = {0, 1, 0};
    axes[2] = {0, 0, 1};
  }
}

// Position x of the current move, applied to the coordinates p of a moving atom.
namespace {

inline TVec3 Rotated(const double (&r)[3][3], const TVec3& centre, const TVec3& p) {
  const TVec3 v = p - centre;
  return {centre.X + r[0][0] * v.X + r[0][1] * v.Y + r[0][2] * v.Z,
          centre.Y + r[1][0] * v.X + r[1][1] * v.Y + r[1][2] * v.Z,
          centre.Z + r[2][0] * v.X + r[2][1] * v.Y + r[2][2] * v.Z};
}

// The rotation by phi about the unit vector u (Rodrigues).
void RotationMatrix(const TVec3& u, double phi, double (&r)[3][3]) {
  // A quarter turn about Z has c = 0 and s = 1, so r[1][0] = 1 and r[0][1] = -1: X goes to Y and Y
  // to -X.
  const double c = std::cos(phi), s = std::sin(phi), t = 1 - c;
  r[0][0] = t * u.X * u.X + c, r[0][1] = t * u.X * u.Y - s * u.Z, r[0][2] = t * u.X * u.Z + s * u.Y;
  r[1][0] = t * u.X * u.Y + s * u.Z, r[1][1] = t * u.Y * u.Y + c, r[1][2] = t * u.Y * u.Z - s * u.X;
  r[2][0] = t * u.X * u.Z - s * u.Y, r[2][1] = t * u.Y * u.Z + s * u.X, r[2][2] = t * u.Z * u.Z + c;
}

}  // namespace

// Trial points are needed just for the moving atoms that an active term names; the rest of the
// side cannot change the energy. The list is kept until the moving set or the term set changes, so
// several searches of one move share it.
void TFragmentSearch::CollectProbeAtoms() {
  if (ProbeAtomsCurrent) return;
  ProbeAtomsCurrent = true;
  const int stamp = NextStamp();
  ProbeTotal = 0;
  auto add = [&](int atom) {
    int& visit = Visit[static_cast<std::size_t>(atom)];
    if (visit != stamp && IsMoving(atom)) {
      visit = stamp;
      ProbeAtoms[static_cast<std::size_t>(ProbeTotal++)] = atom;
    }
  };
  const TTermBatches& t = *Active;
  for (int n = 0; n < t.Bonds.Count; ++n) add(t.Bonds.A1[std::size_t(n)]), add(t.Bonds.A2[std::size_t(n)]);
  for (int n = 0; n < t.Angles.Count; ++n)
    add(t.Angles.A[std::size_t(n)]), add(t.Angles.C[std::size_t(n)]), add(t.Angles.B[std::size_t(n)]);
  for (int n = 0; n < t.Torsions.Count; ++n) {
    add(t.Torsions.A[std::size_t(n)]), add(t.Torsions.B[std::size_t(n)]);
    add(t.Torsions.C[std::size_t(n)]), add(t.Torsions.D[std::size_t(n)]);
  }
  for (int n = 0; n < t.Pairs.Count; ++n) add(t.Pairs.I[std::size_t(n)]), add(t.Pairs.J[std::size_t(n)]);
}

// Computes each trial from the committed atoms, with x counted from the start of the search, so
// rounding does not build up from trial to trial. System is not touched.
void TFragmentSearch::Place(float x) {
  if (MoveKind == mkTranslate) {
    const TVec3 d = MoveAxis * double(x);
    for (int q = 0; q < ProbeTotal; ++q) {
      const auto i = static_cast<std::size_t>(ProbeAtoms[static_cast<std::size_t>(q)]);
      const TMinAtom& a = System.Atoms[i];
      Probe[i] = {float(a.X + d.X), float(a.Y + d.Y), float(a.Z + d.Z), 0};
    }
    return;
  }
  RotationMatrix(MoveAxis, x, Rotation);
  for (int q = 0; q < ProbeTotal; ++q) {
    const auto i = static_cast<std::size_t>(ProbeAtoms[static_cast<std::size_t>(q)]);
    const TMinAtom& a = System.Atoms[i];
    const TVec3 p = Rotated(Rotation, MoveCentre, {a.X, a.Y, a.Z});
    Probe[i] = {float(p.X), float(p.Y), float(p.Z), 0};
  }
}

// Moves the whole set in double precision, including the atoms that Place left out.
void TFragmentSearch::Commit(float x) {
  if (MoveKind == mkTranslate) {
    const TVec3 d = MoveAxis * double(x);
    for (int q = 0; q < MovingTotal; ++q) {
      TMinAtom& a = System.Atoms[static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(q)])];
      a.X += d.X, a.Y += d.Y, a.Z += d.Z;
    }
  } else {
    RotationMatrix(MoveAxis, x, Rotation);
    for (int q = 0; q < MovingTotal; ++q) {
      TMinAtom& a = System.Atoms[static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(q)])];
      const TVec3 p = Rotated(Rotation, MoveCentre, {a.X, a.Y, a.Z});
      a.X = p.X, a.Y = p.Y, a.Z = p.Z;
    }
  }
  // Every moving atom's trial point is renewed, since Place wrote some of them at the last place
  // tried and left others at their old position.
  for (int q = 0; q < MovingTotal; ++q) {
    const auto i = static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(q)]);
    Probe[i] = {float(System.Atoms[i].X), float(System.Atoms[i].Y), float(System.Atoms[i].Z), 0};
  }
}

// Place writes to the atoms in ProbeAtoms and no others, so putting these back undoes a search in
// full.
void TFragmentSearch::RestoreMoving() {
  for (int q = 0; q < ProbeTotal; ++q) {
    const auto i = static_cast<std::size_t>(ProbeAtoms[static_cast<std::size_t>(q)]);
    Probe[i] = {float(System.Atoms[i].X), float(System.Atoms[i].Y), float(System.Atoms[i].Z), 0};
  }
}

void TFragmentSearch::LineSearch(TMoveKind kind, const TVec3& axis, const TVec3& centre, float step) {
  if (NonFinite) return;
  MoveKind = kind, MoveAxis = axis, MoveCentre = centre;
  CollectProbeAtoms();
  // The leading :: picks the free function; without it the call would name this method.
  const TLineSearchResult r = ::LineSearch(
      [this](float x) {
        Place(x);
        return Energy();
      },
      step, CurrentEnergy, EnergyStale);
  if (r.NonFinite) {
    // Nothing of the failed search reaches the coordinates.
    RestoreMoving();
    NonFinite = true;
    return;
  }
  Commit(r.Position);
  // The next search over the same terms starts from this energy and need not evaluate its starting
  // place again.
  CurrentEnergy = r.Energy;
  EnergyStale = false;
}

// Twelve 30-degree steps about the bond, then a parabola through the best step and its
// neighbours; the better of the two becomes the new orientation.
void TFragmentSearch::SpaceHunt(const TVec3& axis, const TVec3& centre) {
  if (NonFinite) return;
  MoveKind = mkRotate, MoveAxis = axis, MoveCentre = centre;
  CollectProbeAtoms();
  // Steps 1 to 12 use their own index; entries 0 and 13 repeat steps 12 and 1, so a best step at
  // either end of the circle still has two neighbours.
  double e[SpaceHuntSteps + 2];
  auto probe = [this](double angle) {
    Place(float(angle));
    const double energy = Energy();
    if (!std::isfinite(energy)) {
      RestoreMoving();
      NonFinite = true;
    }
    return energy;
  };
  int m = 0;
  double best = StartEnergy;
  for (int k = 1; k <= SpaceHuntSteps; ++k) {
    // Step 12 is a full turn, so the starting orientation is among those tried.
    e[k] = probe(k * SpaceHuntAngle);
    if (NonFinite) return;
    if (e[k] < best) best = e[k], m = k;
  }
  if (m == 0) m = SpaceHuntSteps;  // nothing below 1e30: keep the start orientation
  e[0] = e[SpaceHuntSteps];
  e[SpaceHuntSteps + 1] = e[1];
  // With energies 2, 1 and 4 at steps 2, 3 and 4 the offset is 0.5 * (2 - 4) / (2 + 4 - 2) =
  // -0.25, giving 2.75 steps or 82.5 degrees. The tiny term avoids 0 / 0 when the three are equal.
  const double x =
      (m + 0.5 * (e[m - 1] - e[m + 1]) / (1.0e-20 + e[m - 1] + e[m + 1] - 2 * e[m])) * SpaceHuntAngle;
  const double ex = probe(x);
  if (NonFinite) return;
  if (ex > e[m]) {
    Commit(float(m * SpaceHuntAngle));
    CurrentEnergy = e[m];
  } else {
    Commit(float(x));
    CurrentEnergy = ex;
  }
  EnergyStale = false;
}

void TFragmentSearch::FragmentMove(int k, int cycle) {
  // Reads the moving set, so SplitAtBond must have been called for this bond just before. The axes
  // are taken once and serve all the searches below.
  ActivateBond(k);
  TVec3 axes[3];
  BondAxes(k, axes);
  const TMinBond& bond = System.Bonds[static_cast<std::size_t>(k)];
  auto position = [this](int atom) {
    const TMinAtom& a = System.Atoms[static_cast<std::size_t>(atom)];
    return TVec3{a.X, a.Y, a.Z};
  };
  LineSearch(mkTranslate, axes[0], {}, TranslationStep);
  // A lone moving atom lies on the bond axis, and turning it about that axis would change nothing.
  if (MovingTotal > 1) {
    // The full circle is tried in cycles 1, 6, 11 and so on; the cycles between use the cheaper
    // local search.
    if (Settings.Spacehunt && cycle % 5 == 1)
      SpaceHunt(axes[0], position(bond.Atom1));
    else
      LineSearch(mkRotate, axes[0], position(bond.Atom1), RotationStep);
  }
  for (const int centre : {bond.Atom1, bond.Atom2}) {
    // Bends the side about each end of the bond. A single moving atom is not turned about itself,
    // but it is turned about the fixed end. The centre is read again for each search because the
    // one before may have moved it.
    if (MovingTotal > 1 || !IsMoving(centre)) {
      LineSearch(mkRotate, axes[1], position(centre), RotationStep);
      LineSearch(mkRotate, axes[2], position(centre), RotationStep);
    }
  }
}

void TFragmentSearch::AtomMove(int i) {
  // Unlike ActivateBond this does not read the moving set, so it can run before the set is
  // replaced.
  ActivateAtom(i);
  ClearMoving();
  SetMoving(i);
  LineSearch(mkTranslate, {1, 0, 0}, {}, TranslationStep);
  LineSearch(mkTranslate, {0, 1, 0}, {}, TranslationStep);
  LineSearch(mkTranslate, {0, 0, 1}, {}, TranslationStep);
  ClearMoving();
}

void TFragmentSearch::BuildIndexes() {
  const int n = System.AtomCount();
  auto build = [n](TAtomIndex& index, int count, auto&& atomsOf) {
    BuildAtomIndex(index, n, count, atomsOf);
  };
  // Each term is listed once under every distinct atom it names.
  auto distinct = [](int* atoms, int m) {
    // Packs the distinct atoms to the front of the array. A term that named an atom twice would
    // otherwise be listed twice under it and its energy counted double in that atom's moves.
    int out = 0;
    for (int q = 0; q < m; ++q) {
      bool seen = false;
      for (int r = 0; r < out; ++r) seen = seen || atoms[r] == atoms[q];
      if (!seen) atoms[out++] = atoms[q];
    }
    return out;
  };
  build(AtomBonds, System.BondCount(), [&](int k, int* a) {
    const TMinBond& b = System.Bonds[static_cast<std::size_t>(k)];
    a[0] = b.Atom1, a[1] = b.Atom2;
    return distinct(a, 2);
  });
  build(AtomAngles, System.AngleCount(), [&](int k, int* a) {
    const TMinAngle& g = System.Angles[static_cast<std::size_t>(k)];
    a[0] = g.AtomA, a[1] = g.Centre, a[2] = g.AtomB;
    return distinct(a, 3);
  });
  build(AtomTorsions, System.TorsionCount(), [&](int k, int* a) {
    const TMinTorsion& t = System.Torsions[static_cast<std::size_t>(k)];
    a[0] = t.A, a[1] = t.B, a[2] = t.C, a[3] = t.D;
    return distinct(a, 4);
  });

  // A move's batches hold at most every term.
  MoveTerms.Bonds.Resize(System.BondCount());
  MoveTerms.Angles.Resize(System.AngleCount());
  MoveTerms.Torsions.Resize(System.TorsionCount());
}

// --- the search's view of the pair list -------------------------------------------------

void TFragmentSearch::RefreshPairs() {
  if (Evaluator.RefreshPairs(System.Coordinates().data()))
    ActivateAll();  // a move batch would name old pairs
}

void TFragmentSearch::IndexPairs() {
  // The build number tells whether the list has been rebuilt since the last indexing, so calling
  // this before every move costs little.
  if (IndexedPairBuild == Evaluator.PairListBuilds()) return;
  IndexedPairBuild = Evaluator.PairListBuilds();
  BuildAtomIndex(AtomPairs, System.AtomCount(), Evaluator.PairCount(), [this](int k, int* a) {
    a[0] = PairAt(k).I, a[1] = PairAt(k).J;
    return 2;
  });
  MoveTerms.Pairs.Resize(Evaluator.PairCount());
  // No bond's pairs gathered yet.
  PairCacheStart.assign(static_cast<std::size_t>(System.BondCount()) + 1, -1);
  PairCacheSize.assign(static_cast<std::size_t>(System.BondCount()) + 1, 0);
  PairCacheItems.clear();
}
