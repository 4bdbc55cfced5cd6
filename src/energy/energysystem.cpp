/*
 * Turns the marked part of a model into a self-contained set of numbered terms and gives the
 * energy of single ones. Build copies the atoms and bonds, and ReadParameters then attaches the
 * bond parameters, derives angles from bonds and torsions from angles, and flags the torsions that
 * can give energy. That order matters, as each stage reads the records of the one before.
 * Coordinates and SetCoordinates carry positions out and back, and the energy methods read
 * whatever positions the atoms hold at the time.
 */
#include "energy/energysystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/host.h"
#include "energy/finetypes.h"
#include "energy/forcefield.h"
#include "model/atoms.h"

namespace {

constexpr int NoEnergyType = 100;  // torsions about an atom of this type or above give nothing

}  // namespace

TSystemBuild TEnergySystem::Build(const TAtoms& model, bool importCharges, TForceFieldFile& forceField,
                                  THost& host, int& bondToOptimise) {
  *this = TEnergySystem{};
  // Atoms: the marked ones that are not deleted, in index order.
  std::vector<int> index(static_cast<std::size_t>(std::max(model.AtomCount, 0)) + 1, 0);
  // The keys are worked out on the whole model, so an atom at the edge of the marked part keeps
  // the fine type its unmarked neighbours give it.
  const std::vector<TParamKey> keys = ParameterKeys(model);
  for (int i = 1; i <= model.AtomCount; ++i) {
    const TAtomRec& a = model.Atoms[static_cast<std::size_t>(i)];
    if (!(a.Flags & afMark) || IsDeleted(a.Flags)) continue;
    TMinAtom m;
    m.X = a.X, m.Y = a.Y, m.Z = a.Z;
    // Without imported charges the sum starts at zero, and ReadParameters adds the bond increments
    // to it.
    m.Charge = importCharges ? float(a.Charge) : 0.0f;
    m.Element = a.Element;
    m.Type = static_cast<std::uint8_t>(std::abs(int(a.AtomType)));
    m.Fine = static_cast<std::uint8_t>(keys[static_cast<std::size_t>(i)].Fine);
    m.AtomName = a.AtomName;
    m.ResidueCode = a.ResidueCode;
    m.ResidueNumber = a.ResidueNumber;
    m.ModelAtom = i;
    Atoms.push_back(m);
    // The count after the push is the new atom's own number. With only model atoms 2 and 5 marked,
    // index[2] is 1 and index[5] is 2; the other entries stay 0, meaning not in the system.
    index[static_cast<std::size_t>(i)] = AtomCount();
  }

  // Bonds that are not deleted and join two minimiser atoms.
  auto minimiserAtom = [&](int modelAtom) {
    // The range test comes before the lookup, so a bond with an atom number outside the model is
    // treated as leaving the system.
    return modelAtom >= 1 && modelAtom <= model.AtomCount ? index[static_cast<std::size_t>(modelAtom)] : 0;
  };
  int optimise = 0;
  for (int b = 1; b <= model.BondCount; ++b) {
    const TBondRec& bond = model.Bonds[static_cast<std::size_t>(b)];
    if (IsDeleted(bond.Flags)) continue;
    const int a1 = minimiserAtom(bond.Atom1), a2 = minimiserAtom(bond.Atom2);
    if (a1 == 0 || a2 == 0) continue;
    Bonds.push_back(TMinBond{a1, a2, 0, 0, true, static_cast<std::int8_t>(model.EffectiveBondOrder(b))});
    if (b == bondToOptimise) optimise = BondCount();
  }
  // An empty bond list is reported first, even when a bond to optimise was asked for. Both early
  // returns leave the caller's bondToOptimise as it was.
  if (BondCount() == 0) return {seNoBonds};
  if (bondToOptimise != 0 && optimise == 0) return {seBondNotIncluded};
  bondToOptimise = optimise;
  return ReadParameters(forceField, importCharges, host);
}

TSystemBuild TEnergySystem::ReadParameters(TForceFieldFile& forceField, bool importCharges, THost& host) {
  const int n = AtomCount();
  // A torsion needs four atoms, and van der Waals pairs are left out below that number too, so a
  // smaller system doesn't ask for those two sections.
  const int sections = esBonds | esAngles | (n >= 4 ? esTorsions | esVdw : 0);
  const TForceField* parameters = forceField.Parameters(sections);
  // Only a failure to open is shown to the user here; the other failures go back to the caller as
  // seEnergyFileRead without a message.
  if (!parameters && forceField.Failure() == efOpenError) {
    host.ShowMessage("Vexa", "Error opening ENERGY.FIG - unable to proceed with minimization!",
                     TMsgIcon::Error);
    return {seEnergyFileOpen};
  }
  if (!parameters) return {seEnergyFileRead};
  const TForceField& ff = *parameters;

  auto KeyOf = [this](int atom) {
    const TMinAtom& a = Atoms[static_cast<std::size_t>(atom)];
    return TParamKey{a.Type, a.Fine};
  };
  for (int b = 1; b <= BondCount(); ++b) {
    TMinBond& bond = Bonds[static_cast<std::size_t>(b)];
    TMinAtom& a1 = Atoms[static_cast<std::size_t>(bond.Atom1)];
    TMinAtom& a2 = Atoms[static_cast<std::size_t>(bond.Atom2)];
    const TBondParameters p = BondParameters(ff, KeyOf(bond.Atom1), KeyOf(bond.Atom2), bond.Order);
    bond.K = p.K, bond.R0 = p.R0, bond.Known = p.Known;
    // Increments add up over all the bonds of an atom. A bond without known parameters adds
    // nothing, and imported charges are left alone.
    if (!importCharges && p.Known) a1.Charge += p.QAtom1, a2.Charge += p.QAtom2;
    UnknownBonds += !p.Known;
  }

  if (n >= 3) {
    // The angles must be complete before BuildTorsions, which joins them in pairs.
    BuildAngles();
    for (int k = 1; k <= AngleCount(); ++k) {
      TMinAngle& angle = Angles[static_cast<std::size_t>(k)];
      const TAngleParameters p =
          AngleParameters(ff, KeyOf(angle.AtomA), KeyOf(angle.Centre), KeyOf(angle.AtomB));
      angle.K = p.K, angle.Theta0 = p.Theta0, angle.Known = p.Known;
      UnknownAngles += !p.Known;
    }
  }

  if (n >= 4) {
    BuildTorsions();
    for (int k = 1; k <= TorsionCount(); ++k) {
      TMinTorsion& t = Torsions[static_cast<std::size_t>(k)];
      const TTorsionParameters p = TorsionParameters(ff, KeyOf(t.B), KeyOf(t.C), t.Order);
      t.V = p.V, t.N = static_cast<std::int8_t>(p.N), t.Known = p.Known;
      UnknownTorsions += !p.Known;
    }
  }

  // Sized even when there are no torsions, so that slot 0 exists and the flags share the torsions'
  // numbering.
  TorsionLive.assign(static_cast<std::size_t>(TorsionCount()) + 1, 0);
  for (int k = 1; k <= TorsionCount(); ++k) {
    const TMinTorsion& t = Torsions[static_cast<std::size_t>(k)];
    // The multiplicity may carry a sign, so its size alone is tested; zero marks the torsion as
    // giving nothing.
    const int m = std::abs(int(t.N));
    TorsionLive[static_cast<std::size_t>(k)] = m >= 1 && m <= MaxTorsionMultiplicity &&
                                               Atoms[static_cast<std::size_t>(t.B)].Type < NoEnergyType &&
                                               Atoms[static_cast<std::size_t>(t.C)].Type < NoEnergyType;
  }

  return {seNone, parameters};
}

// For every centre atom, every pair of its neighbours (in bond order) makes an angle.
void TEnergySystem::BuildAngles() {
  const int n = AtomCount();
  std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(n) + 1);
  for (int b = 1; b <= BondCount(); ++b) {
    const TMinBond& bond = Bonds[static_cast<std::size_t>(b)];
    neighbours[static_cast<std::size_t>(bond.Atom1)].push_back(bond.Atom2);
    neighbours[static_cast<std::size_t>(bond.Atom2)].push_back(bond.Atom1);
  }
  // Going through the centres in rising order keeps the angles of one centre side by side, which
  // BuildTorsions relies on. A centre with four neighbours gives 4 * 3 / 2 = 6 angles, each pair
  // being taken once.
  for (int j = 1; j <= n; ++j) {
    const std::vector<int>& list = neighbours[static_cast<std::size_t>(j)];
    for (std::size_t p = 0; p < list.size(); ++p)
      for (std::size_t q = p + 1; q < list.size(); ++q)
        Angles.push_back(TMinAngle{list[p], j, list[q], 0, 0, true});
  }
}

// For every bond (b, c): a torsion (a, b, c, d) for every angle (a, b, c) and every angle
// (b, c, d). Angles are listed by centre, so those about one atom are found together.
void TEnergySystem::BuildTorsions() {
  const int n = AtomCount();
  // A counting index over the centres: each count is stored one slot above its centre, and the
  // running sum from 1 turns counts into start positions. The chain 1-2-3-4 has one angle about
  // atom 2 and one about atom 3, so slots 2, 3 and 4 become 1, 2 and 3. Atom 4 then gets the empty
  // range 3 to 2. The last slot, n + 1, closes the range of atom n.
  std::vector<int> firstAngle(static_cast<std::size_t>(n) + 2, 0);
  for (int k = 1; k <= AngleCount(); ++k)
    ++firstAngle[static_cast<std::size_t>(Angles[static_cast<std::size_t>(k)].Centre) + 1];
  firstAngle[0] = 1;
  for (int i = 1; i <= n + 1; ++i)
    firstAngle[static_cast<std::size_t>(i)] += firstAngle[static_cast<std::size_t>(i) - 1];
  // firstAngle[c] .. firstAngle[c + 1] - 1 are the angles about centre c
  auto ends = [&](int centre, int other, std::vector<int>& out) {
    out.clear();
    for (int k = firstAngle[static_cast<std::size_t>(centre)];
         k < firstAngle[static_cast<std::size_t>(centre) + 1]; ++k) {
      // An angle that has the other bond atom at one end yields the atom at its opposite end;
      // angles without it are passed over.
      const TMinAngle& angle = Angles[static_cast<std::size_t>(k)];
      if (angle.AtomB == other)
        out.push_back(angle.AtomA);
      else if (angle.AtomA == other)
        out.push_back(angle.AtomB);
    }
  };
  std::vector<int> before, after;
  for (int k = 1; k <= BondCount(); ++k) {
    const int b = Bonds[static_cast<std::size_t>(k)].Atom1, c = Bonds[static_cast<std::size_t>(k)].Atom2;
    ends(b, c, before);
    ends(c, b, after);
    // Every choice on one side meets every choice on the other, so three further neighbours at
    // each end give 9 torsions. If either end has none, the bond gives no torsion.
    for (int a : before)
      for (int d : after)
        Torsions.push_back(TMinTorsion{a, b, c, d, 0, 0, true, Bonds[static_cast<std::size_t>(k)].Order});
  }
}

std::vector<double> TEnergySystem::Coordinates() const {
  // The three numbers of the unused slot 0 stay zero, which lets atom i be read at 3 i without an
  // offset.
  std::vector<double> x(3 * Atoms.size(), 0.0);
  for (std::size_t i = 1; i < Atoms.size(); ++i)
    x[3 * i] = Atoms[i].X, x[3 * i + 1] = Atoms[i].Y, x[3 * i + 2] = Atoms[i].Z;
  return x;
}

// Expects the layout of Coordinates, with at least three numbers for each slot, slot 0 included;
// the size is not checked.
void TEnergySystem::SetCoordinates(const std::vector<double>& x) {
  for (std::size_t i = 1; i < Atoms.size(); ++i) {
    TMinAtom& a = Atoms[i];
    a.X = x[3 * i], a.Y = x[3 * i + 1], a.Z = x[3 * i + 2];
  }
}

namespace {

// Rounds to single precision before any differences are taken, so the single-term energies start
// from the same points as ProbePoints.
TProbePoint PointOf(const TMinAtom& a) { return {float(a.X), float(a.Y), float(a.Z), 0}; }

float SquaredDistance(const TProbePoint& p, const TProbePoint& q) {
  const float dx = p.X - q.X, dy = p.Y - q.Y, dz = p.Z - q.Z;
  // Two atoms at the same point give DistanceTiny here and not a plain zero.
  return dx * dx + dy * dy + dz * dz + DistanceTiny;
}

}  // namespace

std::vector<TProbePoint> TEnergySystem::ProbePoints() const {
  std::vector<TProbePoint> p(Atoms.size());
  for (std::size_t i = 1; i < Atoms.size(); ++i) p[i] = PointOf(Atoms[i]);
  return p;
}

double TEnergySystem::BondEnergyOf(int b) const {
  const TMinBond& bond = Bonds[static_cast<std::size_t>(b)];
  const TProbePoint p = PointOf(Atoms[static_cast<std::size_t>(bond.Atom1)]),
                    q = PointOf(Atoms[static_cast<std::size_t>(bond.Atom2)]);
  return BondTermEnergy(std::sqrt(SquaredDistance(p, q)), bond.K, bond.R0);
}

double TEnergySystem::AngleEnergyOf(int k) const {
  const TMinAngle& g = Angles[static_cast<std::size_t>(k)];
  auto at = [this](int i) { return PointOf(Atoms[static_cast<std::size_t>(i)]); };
  const TProbePoint a = at(g.AtomA), c = at(g.Centre), b = at(g.AtomB);
  // The angle comes from the three squared sides of the triangle; the side opposite the centre
  // goes last.
  const float theta = AngleFromSquares(SquaredDistance(a, c), SquaredDistance(c, b), SquaredDistance(a, b));
  return AngleTermEnergy(theta, g.K, g.Theta0);
}

double TEnergySystem::TorsionEnergyOf(int k) const {
  // Torsions flagged as dead return before their multiplicity is used, in step with the evaluator,
  // which leaves them out of its batch.
  if (!TorsionLive[static_cast<std::size_t>(k)]) return 0.0;
  const TMinTorsion& t = Torsions[static_cast<std::size_t>(k)];
  auto at = [this](int i) { return PointOf(Atoms[static_cast<std::size_t>(i)]); };
  return TorsionTermEnergy(TorsionCosine(at(t.A), at(t.B), at(t.C), at(t.D)), t.V, t.N);
}
