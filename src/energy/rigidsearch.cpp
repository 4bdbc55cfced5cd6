/*
 * Moves whole molecules of a model as rigid bodies, either to bring paired atoms together or to
 * lower the energy between molecules. Live atoms are first grouped into fragments by following
 * live bonds; each fragment in turn then gets a frame of three axes, and line searches turn it
 * about them or slide it along them. Trial positions are written straight into the atoms, and the
 * running centres follow, so later frames need no new summing. The setup must come before any move
 * or energy, and docking also needs a pair list for the fragment before its searches start.
 */
#include "energy/rigidsearch.h"

#include <algorithm>
#include <cmath>

#include "energy/linesearch.h"

namespace {

constexpr double CoulombFactor = 332.17;  // kcal/mol A per electron squared
constexpr double Tiny = 1.0e-20;

TVec3 Unit(const TVec3& v) { return Normalised(v, Tiny); }

// A charge pair's energy: e / r, softened to a straight line below 1.6 A for attraction.
double ChargeTerm(double e, double r) { return e > 0 || r > 1.6 ? e / r : e * (1.25 - 0.390625 * r); }

}  // namespace

// Walks from each live atom not yet reached, so fragment numbers follow each molecule's lowest
// atom index. The pivots are reset too, so a pivot of the caller's choice must be set after this
// call.
void TRigidSearch::SetupFragments() {
  const int n = Atoms.AtomCount;
  FragmentOf.assign(static_cast<std::size_t>(n) + 1, 0);
  Fragments = {};
  Members.assign(MaxFragments + 1, {});
  FragmentCount = 0;
  // Each atom's live neighbours.
  std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(n) + 1);
  for (int b = 1; b <= Atoms.BondCount; ++b) {
    const TBondRec& bond = Atoms.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    neighbours[static_cast<std::size_t>(bond.Atom1)].push_back(bond.Atom2);
    neighbours[static_cast<std::size_t>(bond.Atom2)].push_back(bond.Atom1);
  }
  // The live atoms bonded, directly or not, to start.
  std::vector<bool> reached(static_cast<std::size_t>(n) + 1, false);
  auto molecule = [&](int start) {
    // The list is its own queue: atoms appended while it is walked are expanded later in the same
    // loop, which ends when no new neighbour turns up. It is indexed because push_back may move
    // the storage.
    std::vector<int> members{start};
    reached[static_cast<std::size_t>(start)] = true;
    for (std::size_t next = 0; next < members.size(); ++next)
      for (int j : neighbours[static_cast<std::size_t>(members[next])])
        if (!reached[static_cast<std::size_t>(j)] && !IsDeleted(Atoms.Atoms[j].Flags)) {
          reached[static_cast<std::size_t>(j)] = true;
          members.push_back(j);
        }
    return members;
  };
  LeftOutMolecules = LeftOutAtoms = 0;
  for (int i = 1; i <= n; ++i) {
    if (IsDeleted(Atoms.Atoms[i].Flags) || reached[static_cast<std::size_t>(i)]) continue;
    std::vector<int> members = molecule(i);
    // A molecule past the limit is still walked, which marks its atoms as reached so that it is
    // counted once; they keep fragment 0.
    if (FragmentCount == MaxFragments) {
      ++LeftOutMolecules;
      LeftOutAtoms += static_cast<int>(members.size());
      continue;
    }
    const int k = ++FragmentCount;
    std::sort(members.begin(), members.end());
    for (int a : members) FragmentOf[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(k);
    TFragment& frag = Fragments[static_cast<std::size_t>(k)];
    TVec3 sum;
    for (int a : members) {
      sum += Atoms.Position(a);
      frag.Charge += Atoms.Atoms[a].Charge;
    }
    frag.Count = static_cast<int>(members.size());
    Members[static_cast<std::size_t>(k)] = std::move(members);
    frag.Centre = sum / static_cast<double>(frag.Count);
    Fragments[0].Count += frag.Count;
    Fragments[0].Centre += sum;
    Fragments[0].Charge += frag.Charge;
  }
  for (int k = 0; k <= MaxFragments; ++k)
    Pivots[static_cast<std::size_t>(k)] = Fragments[static_cast<std::size_t>(k)].Centre;
}

void TRigidSearch::BuildFrame(int f, const TVec3* firstAxis) {
  Moving = f;
  const TFragment& frag = Fragments[static_cast<std::size_t>(f)];
  // The others' centre is the whole's sum less this fragment's share: with a sum of 30 over 10
  // atoms and a fragment of 4 centred at 6, the rest lies at (30 - 24) / 6 = 1.
  const double rest = Fragments[0].Count - frag.Count;
  RestCentre =
      rest > 0 ? (Fragments[0].Centre - frag.Centre * static_cast<double>(frag.Count)) / rest : TVec3{};
  const double q = frag.Charge, total = Fragments[0].Charge;
  // Offsets the net charges' attraction or repulsion as seen from the centres and leaves a faint
  // pull. For charges +1 and -1 the factor is -332.17 * (0.001 - 1), about +331.8, against the
  // pairs' attraction; for neutral molecules it is about -0.33.
  CohesionFactor = -CoulombFactor * (0.001 + (total - q) * q);
  TVec3 a = firstAxis ? Unit(*firstAxis) : Unit(frag.Centre - RestCentre);
  // The second axis is at right angles to both the first and X, which has no solution when the
  // first runs along X; then Y and Z serve directly. A first axis along Z gives s = 1 and the axes
  // Z, Y, X.
  if (std::abs(a.Y) + std::abs(a.Z) >= 0.001) {
    const double s = 1 / std::sqrt(a.Y * a.Y + a.Z * a.Z);
    Axes = {a, TVec3{0, s * a.Z, -s * a.Y}, TVec3{1 / s, -a.X * s * a.Y, -a.X * s * a.Z}};
  } else {
    if (std::abs(a.X) < 0.001) a.X = 1.0;
    Axes = {a, TVec3{0, 1, 0}, TVec3{0, 0, 1}};
  }
}

// The straight line below 1.6 A meets 1 / r in value (0.625) and slope (-0.390625), so the
// objective has no step there, and at r = 0 the term stays finite at 1.25 times the factor.
double TRigidSearch::Cohesion() const {
  const TVec3 d = Fragments[static_cast<std::size_t>(Moving)].Centre - RestCentre;
  const double r = std::sqrt(Dot(d, d));
  return r > 1.6 ? CohesionFactor / r : CohesionFactor * (1.25 - 0.390625 * r);
}

// The stored centre, pivot and whole sum must move with the atoms, since BuildFrame, Cohesion and
// Turn read them instead of summing again.
void TRigidSearch::Translate(const TVec3& d) {
  for (int a : Members[static_cast<std::size_t>(Moving)]) Atoms.SetPosition(a, Atoms.Position(a) + d);
  TFragment& frag = Fragments[static_cast<std::size_t>(Moving)];
  frag.Centre += d;
  Pivots[static_cast<std::size_t>(Moving)] += d;
  Fragments[0].Centre += d * static_cast<double>(frag.Count);
}

// Turns the moving fragment about the line through its pivot along axis (a unit vector).
void TRigidSearch::Turn(const TVec3& axis, double angle) {
  const TVec3 pivot = Pivots[static_cast<std::size_t>(Moving)];
  const double c = std::cos(angle), s = std::sin(angle);
  auto turned = [&](const TVec3& p) {
    const TVec3 v = p - pivot;
    return pivot + v * c + Cross(axis, v) * s + axis * (Dot(axis, v) * (1 - c));
  };
  for (int a : Members[static_cast<std::size_t>(Moving)]) Atoms.SetPosition(a, turned(Atoms.Position(a)));
  TFragment& frag = Fragments[static_cast<std::size_t>(Moving)];
  // The centre stays put when it is the pivot but swings round when the pivot is an atom, so its
  // change is passed on to the whole's sum. The pivot lies on the axis and needs no update.
  const TVec3 before = frag.Centre;
  frag.Centre = turned(before);
  Fragments[0].Centre += (frag.Centre - before) * static_cast<double>(frag.Count);
}

// Search positions count from the fragment's place at the start, while the atoms move in place, so
// each trial applies the difference from the last: going from 0.3 to -0.3 moves by -0.6.
void TRigidSearch::Search(int kind, float step) {
  float at = 0;
  auto moveTo = [&](float x) {
    const double delta = double(x) - double(at);
    if (kind <= 3)
      Translate(Axes[static_cast<std::size_t>(kind - 1)] * delta);
    else
      Turn(Axes[static_cast<std::size_t>(kind - 4)], delta);
    at = x;
  };
  auto f = [&](float x) {
    moveTo(x);
    const double value = Value() + Cohesion();
    Evaluated(x);
    return value;
  };
  const TLineSearchResult r = LineSearch(f, step, Objective, Stale);
  if (at != r.Position) moveTo(r.Position);
  Objective = r.Energy;
  Stale = false;
  Settled(r.Position);
}

void TRigidSearch::MoveFragment(int f, bool translate) {
  BuildFrame(f);
  // A new frame has its own cohesion term, so the value left by the previous fragment cannot start
  // this one's first search. The searches after it reuse their predecessor's result.
  Stale = true;
  for (int kind : {4, 5, 6}) Search(kind, 0.02f);
  if (translate)
    for (int kind : {2, 3, 1}) Search(kind, 0.3f);
}

double TSuperposer::PairDistanceSum() const {
  double sum = 0;
  const std::size_t n = std::min<std::size_t>(Pairs.size(), MaxPairs);
  for (std::size_t k = 0; k < n; ++k) {
    const TVec3 d = Atoms.Position(Pairs[k].first) - Atoms.Position(Pairs[k].second);
    sum += Dot(d, d);
  }
  return sum;
}

int TSuperposer::Fit(const std::function<void()>& betweenFragments) {
  Objective = 1.0e20;
  for (int cycle = 1;; ++cycle) {
    const double before = Objective;
    for (int f = 1; f <= FragmentCount; ++f) {
      MoveFragment(f, true);
      if (betweenFragments) betweenFragments();
    }
    // Objective is the value after the last fragment's moves, so successive cycles compare like
    // with like. With no fragments it stays at 1e20, and a positive MinFall ends the loop at cycle
    // 6.
    if (cycle == 40 || (cycle >= 6 && before - Objective < MinFall)) return cycle;
  }
}

namespace {

// Van der Waals classes for docking: none for deleted atoms; a hydrogen on nitrogen or
// oxygen (by a live bond) is class 10.
std::vector<int> DockClasses(const TAtoms& atoms) {
  std::vector<int> classes(static_cast<std::size_t>(atoms.AtomCount) + 1, NoVdwClass);
  for (int i = 1; i <= atoms.AtomCount; ++i)
    if (!IsDeleted(atoms.Atoms[i].Flags))
      classes[static_cast<std::size_t>(i)] = VdwClassOfElement(atoms.Atoms[i].Element);
  for (int b = 1; b <= atoms.BondCount; ++b) {
    const TBondRec& bond = atoms.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    for (auto [h, other] : {std::pair(bond.Atom1, bond.Atom2), std::pair(bond.Atom2, bond.Atom1)}) {
      const int e = atoms.Atoms[other].Element;
      if (atoms.Atoms[h].Element == 1 && (e == 7 || e == 8) && !IsDeleted(atoms.Atoms[h].Flags))
        classes[static_cast<std::size_t>(h)] = 10;
    }
  }
  return classes;
}

}  // namespace

void TDock::BuildPairs(int f) {
  Pairs.clear();
  std::vector<float> distance;  // -1 until known
  auto cut = [&] {
    // Keep the pairs within the cut-off, in order, shrinking it until the list has room.
    do {
      std::size_t kept = 0;
      for (std::size_t k = 0; k < Pairs.size(); ++k) {
        if (distance[k] < 0) {
          const TVec3 d = Atoms.Position(Pairs[k].I) - Atoms.Position(Pairs[k].J);
          distance[k] = static_cast<float>(std::sqrt(Dot(d, d)));
        }
        if (distance[k] < CutOff) {
          Pairs[kept] = Pairs[k];
          distance[kept++] = distance[k];
        }
      }
      Pairs.resize(kept);
      distance.resize(kept);
      // The limit shrinks after the filtering: a first cut at 15 A keeps pairs below 15 and leaves
      // 14.25 for the pairs still to come and the next cut. It is not restored here, so later
      // lists of the run inherit it.
      CutOff *= 0.95;
      PairsCut = true;
    } while (Pairs.size() >= MaxPairs);
  };
  const int n = Atoms.AtomCount;
  for (int i : Members[static_cast<std::size_t>(f)]) {
    const int ci = Classes[static_cast<std::size_t>(i)];
    if (ci == NoVdwClass) continue;
    for (int j = 1; j <= n; ++j) {
      const int fj = FragmentOf[static_cast<std::size_t>(j)], cj = Classes[static_cast<std::size_t>(j)];
      if (fj == 0 || fj == f || cj == NoVdwClass) continue;
      if (Pairs.size() >= MaxPairs) cut();
      float d = -1;
      if (PairsCut) {
        // Once cut, a pair beyond the cut-off would only go at the next cut.
        const TVec3 v = Atoms.Position(i) - Atoms.Position(j);
        d = static_cast<float>(std::sqrt(Dot(v, v)));
        if (d >= CutOff) continue;
      }
      Pairs.push_back(
          {i, j,
           Table.VdwRadius[static_cast<std::size_t>(ci)] + Table.VdwRadius[static_cast<std::size_t>(cj)],
           Table.VdwWell[static_cast<std::size_t>(ci)][static_cast<std::size_t>(cj)]});
      distance.push_back(d);
    }
  }
}

double TDock::PairEnergy(TDockEnergy* parts) const {
  double vdw = 0, charge = 0;
  for (const TPair& p : Pairs) {
    const TAtomRec& a = Atoms.Atoms[p.I];
    const TAtomRec& b = Atoms.Atoms[p.J];
    const double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
    const double r = std::sqrt(dx * dx + dy * dy + dz * dz + Tiny);
    charge += ChargeTerm(CoulombFactor * a.Charge * b.Charge, r);
    if (p.Epsilon == 0) continue;
    // At rho = 1 the terms give about 1.04 - 2.25 = -1.21 times Epsilon. Past rho = 2 the
    // exponential is under 2e-6 and is dropped. Below 1 A the sixth-power term turns repulsive,
    // since it would otherwise outgrow the bounded exponential and pull the atoms into each other.
    const double rho = r / p.RStar, rho6 = rho * rho * rho * rho * rho * rho;
    const double repulsion = rho <= 2.0 ? 828000.0 * std::exp(-13.587 * rho) : 0.0;
    vdw += p.Epsilon * (repulsion + (r >= 1.0 ? -2.25 / rho6 : 2.25 / (r * r * r * r * r * r)));
  }
  if (parts) *parts = {vdw, charge, 0, vdw + charge};
  return vdw + charge;
}

double TDock::Energy(int f, TDockEnergy* parts) {
  if (Classes.size() != static_cast<std::size_t>(Atoms.AtomCount) + 1) Classes = DockClasses(Atoms);
  BuildPairs(f);
  return PairEnergy(parts);
}

// Relies on Last holding the parts from the Value call just made for this place; cohesion is not
// among them and is added here.
void TDock::Evaluated(float position) {
  const double cohesion = Cohesion();
  Tried.push_back({position, {Last.Vdw, Last.Charge, cohesion, Last.Vdw + Last.Charge + cohesion}});
}

// Looks from the newest trial back for exactly the settled position; without a match Best keeps
// its old value.
void TDock::Settled(float position) {
  for (auto it = Tried.rbegin(); it != Tried.rend(); ++it)
    if (it->first == position) {
      Best = it->second;
      break;
    }
  Tried.clear();
}

bool TDock::Run() {
  SetupFragments();
  Classes = DockClasses(Atoms);
  CutOff = 15.0;
  PairsCut = false;
  Done = false;
  Cycle = 0;
  const int along = Mode == dmAlongVector ? FragmentOf[static_cast<std::size_t>(AtomB)] : 0;
  // Has to follow SetupFragments, which puts the pivots at the centres. Turns then leave atom B
  // where it is.
  if (along != 0) Pivots[static_cast<std::size_t>(along)] = Atoms.Position(AtomB);
  if (FragmentCount < 2) return false;
  if (OnProgress && OnProgress(*this)) return true;
  Objective = 1.0e20;
  for (Cycle = 1;; ++Cycle) {
    const double before = Objective;
    for (int f = 1; f <= FragmentCount; ++f) {
      if (Mode == dmAlongVector && f != along) continue;
      // The list stays fixed through this fragment's searches, so energies at different places sum
      // the same pairs.
      BuildPairs(f);
      if (Mode == dmAlongVector) {
        const TVec3 toA = Atoms.Position(AtomA) - Atoms.Position(AtomB);
        BuildFrame(f, &toA);
      } else {
        BuildFrame(f);
      }
      Stale = true;
      for (int kind : {4, 5, 6}) Search(kind, 0.02f);
      // Fragment 1 turns but is not slid, and the others get three cycles of turning before their
      // first slide in cycle 4.
      if (f >= 2 && Cycle >= 4) {
        if (Mode == dmAlongVector)
          Search(1, 0.3f);
        else
          for (int kind : {2, 3, 1}) Search(kind, 0.3f);
      }
    }
    // Done is set before the callback runs, so the callback can tell the last cycle from the
    // others.
    Done = Cycle >= MaxCycles || (Cycle >= 6 && before - Objective < 0.01);
    const bool stop = OnProgress && OnProgress(*this);
    if (Done || stop) return true;
  }
}

double IntermolecularEnergy(TAtoms& atoms, int atom, const TForceField& vdwTable, TDockEnergy* parts) {
  TDock dock(atoms, vdwTable);
  dock.SetupFragments();
  if (dock.FragmentCount == 0) {
    if (parts) *parts = {};
    return 0;
  }
  int f = atom > 0 && atom <= atoms.AtomCount ? dock.FragmentOf[static_cast<std::size_t>(atom)] : 0;
  if (f == 0) f = 1;
  return dock.Energy(f, parts);
}
