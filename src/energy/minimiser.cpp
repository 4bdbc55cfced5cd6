// TMinimiser: the energy, the moves with their line searches, the full minimisation and
// the bond optimisation, and handing the result back. The set-up is in minimisesetup.cpp.

#include "energy/minimiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/host.h"
#include "energy/lbfgs.h"
#include "energy/linesearch.h"
#include "files/preferences.h"
#include "model/atoms.h"

namespace {

constexpr float TranslationStep = 0.03f;  // angstrom
constexpr float RotationStep = 0.02f;     // radians
constexpr double AxisTiny = 1.0e-20;
constexpr double StartEnergy = 1.0e30;  // the bond optimisation's first "previous" energy
constexpr int SpaceHuntSteps = 12;
constexpr double SpaceHuntAngle = std::numbers::pi / 6;  // 30 degrees
constexpr int OptimiseCycles = 10;

const char* const NonFiniteMessage =
    "Minimization stopped: the energy is no longer a finite number.\r"
    "The atoms keep the last coordinates with a finite energy.";
const char* const StuckMessage =
    "Minimization stopped far from a minimum: the energy no longer falls, yet it, or the force on "
    "the atoms, is still enormous.\rAre some atoms on top of each other?";

}  // namespace

TMinimiserSettings MinimiserSettingsFrom(const TAppPreferences& p) {
  TMinimiserSettings s;
  s.BondsCalc = p.BondsCalc, s.AtomsCalc = p.AtomsCalc, s.TorsionCalc = p.TorsionCalc;
  s.VdwCalc = p.VdwCalc, s.ChargeCalc = p.ChargeCalc;
  s.Spacehunt = p.Spacehunt;
  s.DielectricConstant = p.DielectricConstant;
  s.EnergyUnits = p.EnergyUnits;
  s.ScaleFactor = p.ScaleFactor;
  s.ConvergenceCriterion = p.ConvergenceCriterion;
  s.IterationLimit = p.IterationLimit;
  s.Method = p.MinimiserMethod == mmSearch ? mmSearch : p.MinimiserMethod == mmLbfgs ? mmLbfgs : mmAutomatic;
  return s;
}

TMinimiser::TMinimiser(const TMinimiserSettings& settings, THost& host) : Settings(settings), Host(host) {}

// --- energy -----------------------------------------------------------------------------

double TMinimiser::Keep(const TEnergyParts& e) {
  BondEnergy = e.Bond, AngleEnergy = e.Angle, TorsionEnergy = e.Torsion;
  VdwEnergy = e.Vdw, ChargeEnergy = e.Charge, TotalEnergy = e.Total;
  return TotalEnergy;
}

double TMinimiser::Energy() { return Keep(Evaluator.Energy(*Active, Probe.data(), Switches())); }

double TMinimiser::MeasureGradient() {
  std::vector<double> g;
  const double energy = EnergyAndGradient(Coordinates(), g);
  RmsGradient = RmsOf(g, static_cast<std::size_t>(3 * AtomCount()));
  return energy;
}

double TMinimiser::StartingEnergy() {
  RefreshPairs();
  const double energy = MeasureGradient();
  if (LbfgsChosen && BondToOptimise == 0) return energy;  // as L-BFGS evaluates
  ActivateAll();
  return Energy();
}

double TMinimiser::BondEnergyOf(int b) const {
  const TMinBond& bond = Bonds[static_cast<std::size_t>(b)];
  const TProbePoint &p = Probe[static_cast<std::size_t>(bond.Atom1)],
                    &q = Probe[static_cast<std::size_t>(bond.Atom2)];
  const float dx = p.X - q.X, dy = p.Y - q.Y, dz = p.Z - q.Z;
  return BondTermEnergy(std::sqrt(dx * dx + dy * dy + dz * dz + DistanceTiny), bond.K, bond.R0);
}

double TMinimiser::AngleEnergyOf(int k) const {
  const TMinAngle& g = Angles[static_cast<std::size_t>(k)];
  auto sq = [this](int i, int j) {
    const TProbePoint &p = Probe[static_cast<std::size_t>(i)], &q = Probe[static_cast<std::size_t>(j)];
    const float dx = p.X - q.X, dy = p.Y - q.Y, dz = p.Z - q.Z;
    return dx * dx + dy * dy + dz * dz + DistanceTiny;
  };
  const float theta = AngleFromSquares(sq(g.AtomA, g.Centre), sq(g.Centre, g.AtomB), sq(g.AtomA, g.AtomB));
  return AngleTermEnergy(theta, g.K, g.Theta0);
}

double TMinimiser::TorsionEnergyOf(int k) const {
  if (!TorsionLive[static_cast<std::size_t>(k)]) return 0.0;
  const TMinTorsion& t = Torsions[static_cast<std::size_t>(k)];
  auto at = [this](int i) -> const TProbePoint& { return Probe[static_cast<std::size_t>(i)]; };
  return TorsionTermEnergy(TorsionCosine(at(t.A), at(t.B), at(t.C), at(t.D)), t.V, t.N);
}

// --- moving set and activation -----------------------------------------------------------

void TMinimiser::ClearMoving() {
  for (int k = 0; k < MovingTotal; ++k)
    Moving[static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(k)])] = 0;
  MovingTotal = 0;
  MovingSplitOf = 0;
  ProbeAtomsCurrent = false;
}

int TMinimiser::NextStamp() {
  if (VisitStamp == std::numeric_limits<int>::max()) {  // start again rather than overflow
    std::fill(Visit.begin(), Visit.end(), 0);
    VisitStamp = 0;
  }
  return ++VisitStamp;
}

void TMinimiser::SetMoving(int atom) {
  Moving[static_cast<std::size_t>(atom)] = 1;
  MovingAtoms[static_cast<std::size_t>(MovingTotal++)] = atom;
  MovingSplitOf = 0;
  ProbeAtomsCurrent = false;
}

int TMinimiser::SplitAtBond(int k) {
  ClearMoving();
  // The bonds never change during a run, so each split is searched for once.
  const auto kk = static_cast<std::size_t>(k);
  if (SplitStart[kk] >= 0) {
    for (int q = 0; q < SplitSize[kk]; ++q)
      SetMoving(SplitItems[static_cast<std::size_t>(SplitStart[kk] + q)]);
    MovingSplitOf = k;
    return MovingTotal;
  }
  const int count = SearchSplit(k);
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
int TMinimiser::SearchSplit(int k) {
  const TMinBond& bond = Bonds[static_cast<std::size_t>(k)];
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
      if (*b == k) continue;
      const TMinBond& other = Bonds[static_cast<std::size_t>(*b)];
      const int next = other.Atom1 == a ? other.Atom2 : other.Atom1;
      int& visit = Visit[static_cast<std::size_t>(next)];
      if (visit == otherStamp) return false;
      if (visit == side.Stamp) continue;
      visit = side.Stamp;
      side.Queue[side.Tail++] = next;
    }
    return true;
  };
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
    expand(open, finished.Stamp);
  }
  const TSide& side = sides[moving];
  for (int q = 0; q < side.Tail; ++q) SetMoving(side.Queue[q]);
  return MovingTotal;
}

void TMinimiser::ActivateAll() {
  Active = &Evaluator.AllTerms();
  EnergyStale = true;
  ProbeAtomsCurrent = false;
}

void TMinimiser::ActivateAtom(int i) {
  IndexPairs();
  TTermBatches& t = MoveTerms;
  t.Bonds.Count = t.Angles.Count = t.Torsions.Count = t.Pairs.Count = 0;
  for (const int* k = AtomBonds.begin(i); k != AtomBonds.end(i); ++k) {
    const TMinBond& b = Bonds[static_cast<std::size_t>(*k)];
    t.Bonds.Add(*k, b.Atom1, b.Atom2, b.K, b.R0);
  }
  for (const int* k = AtomAngles.begin(i); k != AtomAngles.end(i); ++k) {
    const TMinAngle& g = Angles[static_cast<std::size_t>(*k)];
    t.Angles.Add(*k, g.AtomA, g.Centre, g.AtomB, g.K, g.Theta0);
  }
  for (const int* k = AtomTorsions.begin(i); k != AtomTorsions.end(i); ++k) {
    const TMinTorsion& x = Torsions[static_cast<std::size_t>(*k)];
    if (TorsionLive[static_cast<std::size_t>(*k)]) t.Torsions.Add(*k, x.A, x.B, x.C, x.D, x.V, x.N);
  }
  const std::vector<float>& qq = Evaluator.AllTerms().Pairs.QQ;
  for (const int* k = AtomPairs.begin(i); k != AtomPairs.end(i); ++k) {
    const TMinPair& p = PairAt(*k);
    t.Pairs.Add(*k, p.I, p.J, p.RStar, p.Eps, qq[static_cast<std::size_t>(*k - 1)]);
  }
  Active = &MoveTerms;
  EnergyStale = true;
  ProbeAtomsCurrent = false;
}

// The terms a rigid motion of the moving side of bond k can change: the bond, the angles
// and torsions across it, and the pairs with one atom on each side.
void TMinimiser::ActivateBond(int k) {
  IndexPairs();
  TTermBatches& t = MoveTerms;
  t.Bonds.Count = t.Angles.Count = t.Torsions.Count = t.Pairs.Count = 0;
  const TMinBond& bond = Bonds[static_cast<std::size_t>(k)];
  t.Bonds.Add(k, bond.Atom1, bond.Atom2, bond.K, bond.R0);
  for (int side = 0; side < 2; ++side) {
    const int centre = side == 0 ? bond.Atom1 : bond.Atom2, other = side == 0 ? bond.Atom2 : bond.Atom1;
    for (const int* a = AtomAngles.begin(centre); a != AtomAngles.end(centre); ++a) {
      const TMinAngle& g = Angles[static_cast<std::size_t>(*a)];
      if (g.Centre == centre && (g.AtomA == other || g.AtomB == other))
        t.Angles.Add(*a, g.AtomA, g.Centre, g.AtomB, g.K, g.Theta0);
    }
  }
  for (const int* a = AtomTorsions.begin(bond.Atom1); a != AtomTorsions.end(bond.Atom1); ++a) {
    const TMinTorsion& x = Torsions[static_cast<std::size_t>(*a)];
    const bool both = x.A == bond.Atom2 || x.B == bond.Atom2 || x.C == bond.Atom2 || x.D == bond.Atom2;
    if (both && TorsionLive[static_cast<std::size_t>(*a)]) t.Torsions.Add(*a, x.A, x.B, x.C, x.D, x.V, x.N);
  }
  auto addPair = [&](int k) {
    const TMinPair& p = PairAt(k);
    t.Pairs.Add(k, p.I, p.J, p.RStar, p.Eps, Evaluator.AllTerms().Pairs.QQ[static_cast<std::size_t>(k - 1)]);
  };
  // The pairs across the bond are the same every cycle for its kept moving side.
  const auto kk = static_cast<std::size_t>(k);
  const bool keptSide = MovingSplitOf == k;
  if (keptSide && PairCacheStart[kk] >= 0) {
    for (int q = 0; q < PairCacheSize[kk]; ++q)
      addPair(PairCacheItems[static_cast<std::size_t>(PairCacheStart[kk] + q)]);
  } else {
    for (int q = 0; q < MovingTotal; ++q) {
      const int m = MovingAtoms[static_cast<std::size_t>(q)];
      for (const int* a = AtomPairs.begin(m); a != AtomPairs.end(m); ++a) {
        const TMinPair& p = PairAt(*a);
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

std::vector<int> TMinimiser::ActiveBonds() const {
  return {Active->Bonds.Index.begin(), Active->Bonds.Index.begin() + Active->Bonds.Count};
}
std::vector<int> TMinimiser::ActiveAngles() const {
  return {Active->Angles.Index.begin(), Active->Angles.Index.begin() + Active->Angles.Count};
}
std::vector<int> TMinimiser::ActiveTorsions() const {
  return {Active->Torsions.Index.begin(), Active->Torsions.Index.begin() + Active->Torsions.Count};
}
std::vector<int> TMinimiser::ActivePairs() const {
  return {Active->Pairs.Index.begin(), Active->Pairs.Index.begin() + Active->Pairs.Count};
}

// --- moves ---------------------------------------------------------------------------------

void TMinimiser::BondAxes(int k, TVec3 (&axes)[3]) const {
  const TMinBond& bond = Bonds[static_cast<std::size_t>(k)];
  const TMinAtom &a1 = Atoms[static_cast<std::size_t>(bond.Atom1)],
                 &a2 = Atoms[static_cast<std::size_t>(bond.Atom2)];
  TVec3 u = Normalised(TVec3{a1.X - a2.X, a1.Y - a2.Y, a1.Z - a2.Z}, AxisTiny);
  if (std::fabs(u.Y) + std::fabs(u.Z) > 0.001) {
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
  const double c = std::cos(phi), s = std::sin(phi), t = 1 - c;
  r[0][0] = t * u.X * u.X + c, r[0][1] = t * u.X * u.Y - s * u.Z, r[0][2] = t * u.X * u.Z + s * u.Y;
  r[1][0] = t * u.X * u.Y + s * u.Z, r[1][1] = t * u.Y * u.Y + c, r[1][2] = t * u.Y * u.Z - s * u.X;
  r[2][0] = t * u.X * u.Z - s * u.Y, r[2][1] = t * u.Y * u.Z + s * u.X, r[2][2] = t * u.Z * u.Z + c;
}

}  // namespace

void TMinimiser::CollectProbeAtoms() {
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

void TMinimiser::Place(float x) {
  if (MoveKind == mkTranslate) {
    const TVec3 d = MoveAxis * double(x);
    for (int q = 0; q < ProbeTotal; ++q) {
      const auto i = static_cast<std::size_t>(ProbeAtoms[static_cast<std::size_t>(q)]);
      const TMinAtom& a = Atoms[i];
      Probe[i] = {float(a.X + d.X), float(a.Y + d.Y), float(a.Z + d.Z), 0};
    }
    return;
  }
  RotationMatrix(MoveAxis, x, Rotation);
  for (int q = 0; q < ProbeTotal; ++q) {
    const auto i = static_cast<std::size_t>(ProbeAtoms[static_cast<std::size_t>(q)]);
    const TMinAtom& a = Atoms[i];
    const TVec3 p = Rotated(Rotation, MoveCentre, {a.X, a.Y, a.Z});
    Probe[i] = {float(p.X), float(p.Y), float(p.Z), 0};
  }
}

void TMinimiser::Commit(float x) {
  if (MoveKind == mkTranslate) {
    const TVec3 d = MoveAxis * double(x);
    for (int q = 0; q < MovingTotal; ++q) {
      TMinAtom& a = Atoms[static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(q)])];
      a.X += d.X, a.Y += d.Y, a.Z += d.Z;
    }
  } else {
    RotationMatrix(MoveAxis, x, Rotation);
    for (int q = 0; q < MovingTotal; ++q) {
      TMinAtom& a = Atoms[static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(q)])];
      const TVec3 p = Rotated(Rotation, MoveCentre, {a.X, a.Y, a.Z});
      a.X = p.X, a.Y = p.Y, a.Z = p.Z;
    }
  }
  for (int q = 0; q < MovingTotal; ++q) {
    const auto i = static_cast<std::size_t>(MovingAtoms[static_cast<std::size_t>(q)]);
    Probe[i] = {float(Atoms[i].X), float(Atoms[i].Y), float(Atoms[i].Z), 0};
  }
}

void TMinimiser::RestoreMoving() {
  for (int q = 0; q < ProbeTotal; ++q) {
    const auto i = static_cast<std::size_t>(ProbeAtoms[static_cast<std::size_t>(q)]);
    Probe[i] = {float(Atoms[i].X), float(Atoms[i].Y), float(Atoms[i].Z), 0};
  }
}

void TMinimiser::LineSearch(TMoveKind kind, const TVec3& axis, const TVec3& centre, float step) {
  if (NonFinite) return;
  MoveKind = kind, MoveAxis = axis, MoveCentre = centre;
  CollectProbeAtoms();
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
  CurrentEnergy = r.Energy;
  EnergyStale = false;
}

// Twelve 30-degree steps about the bond, then a parabola through the best step and its
// neighbours; the better of the two becomes the new orientation.
void TMinimiser::SpaceHunt(const TVec3& axis, const TVec3& centre) {
  if (NonFinite) return;
  MoveKind = mkRotate, MoveAxis = axis, MoveCentre = centre;
  CollectProbeAtoms();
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
    e[k] = probe(k * SpaceHuntAngle);
    if (NonFinite) return;
    if (e[k] < best) best = e[k], m = k;
  }
  if (m == 0) m = SpaceHuntSteps;  // nothing below 1e30: keep the start orientation
  e[0] = e[SpaceHuntSteps];
  e[SpaceHuntSteps + 1] = e[1];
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

void TMinimiser::FragmentMove(int k) {
  ActivateBond(k);
  TVec3 axes[3];
  BondAxes(k, axes);
  const TMinBond& bond = Bonds[static_cast<std::size_t>(k)];
  auto position = [this](int atom) {
    const TMinAtom& a = Atoms[static_cast<std::size_t>(atom)];
    return TVec3{a.X, a.Y, a.Z};
  };
  LineSearch(mkTranslate, axes[0], {}, TranslationStep);
  if (MovingTotal > 1) {
    if (Settings.Spacehunt && Cycle % 5 == 1)
      SpaceHunt(axes[0], position(bond.Atom1));
    else
      LineSearch(mkRotate, axes[0], position(bond.Atom1), RotationStep);
  }
  for (const int centre : {bond.Atom1, bond.Atom2}) {
    if (MovingTotal > 1 || !IsMoving(centre)) {
      LineSearch(mkRotate, axes[1], position(centre), RotationStep);
      LineSearch(mkRotate, axes[2], position(centre), RotationStep);
    }
  }
}

void TMinimiser::AtomMove(int i) {
  ActivateAtom(i);
  ClearMoving();
  SetMoving(i);
  LineSearch(mkTranslate, {1, 0, 0}, {}, TranslationStep);
  LineSearch(mkTranslate, {0, 1, 0}, {}, TranslationStep);
  LineSearch(mkTranslate, {0, 0, 1}, {}, TranslationStep);
  ClearMoving();
}

// --- runs ------------------------------------------------------------------------------------

void TMinimiser::Run(TMinimiserReporter& reporter) {
  if (Execute(reporter)) Finish(reporter);
}

bool TMinimiser::Execute(TMinimiserReporter& reporter) {
  if (Error) return false;
  Reporter = &reporter;
  NonFinite = false;
  if (BondToOptimise == 0 && LbfgsChosen)
    MinimiseLbfgs();
  else if (BondToOptimise == 0)
    Minimise();
  else
    OptimiseBond();
  return End != meTerminated;
}

void TMinimiser::Minimise() {
  const double scale = Settings.ScaleFactor;
  RefreshPairs();
  ActivateAll();
  CycleEnergy = Energy();
  Cycle = 0;
  if (!std::isfinite(CycleEnergy)) {
    End = meNonFinite;
    return;
  }
  if (!StartCycles()) return;
  const bool ran = RunCycles([&] {
    const double previous = CycleEnergy;
    std::fill(MovedSingly.begin(), MovedSingly.end(), 0);
    for (int k = 1; k <= BondCount() && !NonFinite; ++k) {
      if (SplitAtBond(k) != 0) {
        FragmentMove(k);
        continue;
      }
      for (const int atom :
           {Bonds[static_cast<std::size_t>(k)].Atom1, Bonds[static_cast<std::size_t>(k)].Atom2}) {
        if (MovedSingly[static_cast<std::size_t>(atom)]) continue;
        AtomMove(atom);
        MovedSingly[static_cast<std::size_t>(atom)] = 1;
      }
    }
    // The moves may have brought atoms within the cut-off that the list does not hold:
    // the cycle's energy counts them.
    RefreshPairs();
    ActivateAll();
    const double energy = Energy();
    if (NonFinite || !std::isfinite(energy)) {
      End = meNonFinite;
      return true;
    }
    CycleEnergy = energy;
    EndCycle();
    if (!(std::fabs(previous - CycleEnergy) * scale > Settings.ConvergenceCriterion)) {
      End = meConverged;
      return true;
    }
    return false;
  });
  if (!ran) return;
  // One degree of freedom at a time, the search crawls along a narrow valley with cycles
  // that each gain less than the criterion, and so stops above the valley's floor (nine-
  // residue peptides: up to 1.4 kcal/mol above it). Where it stopped so, L-BFGS on the
  // same energy takes the run on to the minimum.
  SearchCycles = Cycle;
  LbfgsSteps = 0;
  MeasureGradient();
  if (End == meConverged) EndConverged();
  if (End == meConverged && RmsGradient > LbfgsGradientGoal) {
    MinimiseLbfgs(true);
    if (End == meTerminated) return;
  }
  // The energies of the final geometry.
  RefreshPairs();
  ActivateAll();
  Energy();
}

// A stop, the reporter's or another thread's, is never cleared here.
bool TMinimiser::StartCycles() {
  if (Reporter->Started(*this)) StopRequest = true;
  if (StopRequest) {
    End = meStopped;
    return false;
  }
  return true;
}

void TMinimiser::EndCycle() {
  if (Reporter->CycleEnded(*this)) StopRequest = true;
}

bool TMinimiser::RunEndsAfterCycle() {
  if (Cycle == Settings.IterationLimit)
    End = meIterationLimit;
  else if (StopRequest)
    End = meStopped;
  else
    return false;
  return true;
}

void TMinimiser::OptimiseBond() {
  const int k = BondToOptimise;
  const TMinBond& bond = Bonds[static_cast<std::size_t>(k)];
  SplitAtBond(k);
  ActivateBond(k);
  CurrentEnergy = StartEnergy;
  Cycle = 0;
  for (;;) {
    if (TerminateRequest) {
      End = meTerminated;
      return;
    }
    const double previous = CurrentEnergy;
    ++Cycle;
    if (MovingTotal == 0) {
      AtomMove(bond.Atom1);
      AtomMove(bond.Atom2);
    } else {
      FragmentMove(k);
    }
    if (NonFinite) {
      End = meNonFinite;
      return;
    }
    if (Cycle >= OptimiseCycles || StopRequest) {
      End = StopRequest ? meStopped : meIterationLimit;
      return;
    }
    if (!(std::fabs(previous - CurrentEnergy) * Settings.ScaleFactor >= Settings.ConvergenceCriterion)) {
      End = meConverged;
      return;
    }
  }
}

void TMinimiser::Finish(TMinimiserReporter& reporter) {
  if (End == meNonFinite) Host.ShowMessage("Vexa", NonFiniteMessage, TMsgIcon::Warning);
  if (End == meStuck) Host.ShowMessage("Vexa", StuckMessage, TMsgIcon::Warning);
  reporter.Ended(*this);
}
