// TMinimiser's set-up: atoms, bonds, angles and torsions with their parameters, the
// evaluator over them, and the per-atom term indexes and batches the search works on.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/host.h"
#include "base/textreader.h"
#include "energy/finetypes.h"
#include "energy/forcefield.h"
#include "energy/minimiser.h"
#include "model/atoms.h"

namespace {

constexpr int NoEnergyType = 100;  // torsions about an atom of this type or above give nothing

// Lists under every atom the terms 1 .. count that name it; atomsOf(k, atoms) writes the
// atoms of term k and returns how many.
template <typename TIndex, typename TAtomsOf>
void BuildAtomIndex(TIndex& index, int n, int count, TAtomsOf&& atomsOf) {
  // Counting sort into one flat array. The first pass counts atom a's terms in Start[a + 1], and
  // the running sum turns the counts into offsets, so atom a's terms are Items[Start[a]] up to
  // Items[Start[a + 1] - 1]. Bonds 1-2 and 2-3 over three atoms give Start = 0, 0, 1, 3, 4 and
  // Items = 1, 1, 2, 2.
  index.Start.assign(static_cast<std::size_t>(n) + 2, 0);
  // Room for a torsion, the term with the most atoms; atomsOf must not write more than four.
  int atoms[4];
  for (int k = 1; k <= count; ++k) {
    const int m = atomsOf(k, atoms);
    for (int q = 0; q < m; ++q) ++index.Start[static_cast<std::size_t>(atoms[q]) + 1];
  }
  for (int i = 1; i <= n + 1; ++i)
    index.Start[static_cast<std::size_t>(i)] += index.Start[static_cast<std::size_t>(i) - 1];
  index.Items.assign(static_cast<std::size_t>(index.Start[static_cast<std::size_t>(n) + 1]), 0);
  // The write positions advance in a copy, so Start keeps the offsets. Terms are placed in rising
  // k, which leaves each atom's list sorted. atomsOf runs once in each pass and must give the same
  // atoms both times, or the places counted would not fit.
  std::vector<int> fill(index.Start.begin(), index.Start.end());
  for (int k = 1; k <= count; ++k) {
    const int m = atomsOf(k, atoms);
    for (int q = 0; q < m; ++q)
      index.Items[static_cast<std::size_t>(fill[static_cast<std::size_t>(atoms[q])]++)] = k;
  }
}

}  // namespace

// Keeps the first reason only: a later failure leaves SetupError as it is.
void TMinimiser::Fail(TMinimiserSetupError why) {
  Error = true;
  if (SetupError == seNone) SetupError = why;
}

// Builds the system in order of need: atoms, then bonds between them, then parameters together
// with the angles and torsions derived from the bonds, and last the working arrays sized by those
// counts. A failure returns early with Error set and the working arrays not renewed, so Error has
// to be looked at before a run.
void TMinimiser::Setup(const TAtoms& model, bool importCharges, TForceFieldFile& forceField) {
  Error = false;
  SetupError = seNone;
  UnknownBonds = UnknownAngles = UnknownTorsions = 0;
  // Entry 0 of each record array is a placeholder. Numbering therefore starts at 1, and atom
  // number 0 is free to mean "not in the minimisation".
  Atoms.assign(1, TMinAtom{});
  Bonds.assign(1, TMinBond{});
  Angles.assign(1, TMinAngle{});
  Torsions.assign(1, TMinTorsion{});
  // Forgets which pair list AtomPairs was built from, so that IndexPairs does not take the
  // previous system's index for a current one.
  IndexedPairBuild = -1;

  // Atoms: the marked ones that are not deleted, in index order.
  std::vector<int> index(static_cast<std::size_t>(std::max(model.AtomCount, 0)) + 1, 0);
  const std::vector<TParamKey> keys = ParameterKeys(model);
  for (int i = 1; i <= model.AtomCount; ++i) {
    const TAtomRec& a = model.Atoms[static_cast<std::size_t>(i)];
    if (!(a.Flags & afMark) || IsDeleted(a.Flags)) continue;
    TMinAtom m;
    m.X = a.X, m.Y = a.Y, m.Z = a.Z;
    // Without imported charges the sum has to start at zero, because ReadParameters adds a share
    // for each bond with known parameters. Imported charges are left as they are there.
    m.Charge = importCharges ? float(a.Charge) : 0.0f;
    m.Element = a.Element;
    // The sign of the model's type is dropped; parameter keys and the NoEnergyType test use the
    // plain number.
    m.Type = static_cast<std::uint8_t>(std::abs(int(a.AtomType)));
    m.Fine = static_cast<std::uint8_t>(keys[static_cast<std::size_t>(i)].Fine);
    m.AtomName = a.AtomName;
    m.ResidueCode = a.ResidueCode;
    m.ResidueNumber = a.ResidueNumber;
    m.ModelAtom = i;
    Atoms.push_back(m);
    // Maps model numbers to minimiser numbers; atoms left out keep 0. If only model atoms 2 and 5
    // are taken, index[2] = 1 and index[5] = 2.
    index[static_cast<std::size_t>(i)] = AtomCount();
  }

  // Bonds that are not deleted and join two minimiser atoms.
  auto minimiserAtom = [&](int modelAtom) {
    // A bond end outside the model's range also gives 0, so such a bond is skipped like one to an
    // atom left out.
    return modelAtom >= 1 && modelAtom <= model.AtomCount ? index[static_cast<std::size_t>(modelAtom)] : 0;
  };
  int optimise = 0;
  for (int b = 1; b <= model.BondCount; ++b) {
    const TBondRec& bond = model.Bonds[static_cast<std::size_t>(b)];
    if (IsDeleted(bond.Flags)) continue;
    const int a1 = minimiserAtom(bond.Atom1), a2 = minimiserAtom(bond.Atom2);
    if (a1 == 0 || a2 == 0) continue;
    // K and R0 stay 0 until ReadParameters looks them up by the two atoms and the order stored
    // here.
    Bonds.push_back(TMinBond{a1, a2, 0, 0, true, static_cast<std::int8_t>(model.EffectiveBondOrder(b))});
    if (b == BondToOptimise) optimise = BondCount();
  }
  if (BondCount() == 0) return Fail(seNoBonds);
  if (BondToOptimise != 0 && optimise == 0) return Fail(seBondNotIncluded);
  // BondToOptimise comes in as a model bond number and from here on is the minimiser's own; 0
  // stays 0. Another Setup reads it as a model number again, so it must be set anew before that.
  BondToOptimise = optimise;
  // Has to come before BuildIndexes, since it also creates the angle and torsion records that are
  // indexed there.
  const TForceField* parameters = ReadParameters(forceField, importCharges);
  if (!parameters) return;

  // Ready to run: coordinates for the energy loops, indexes, batches, move state.
  const auto n = static_cast<std::size_t>(AtomCount()) + 1;
  Probe.assign(n, TProbePoint{});
  for (int i = 1; i <= AtomCount(); ++i) {
    const TMinAtom& a = Atoms[static_cast<std::size_t>(i)];
    Probe[static_cast<std::size_t>(i)] = {float(a.X), float(a.Y), float(a.Z), 0};
  }
  Moving.assign(n, 0);
  MovedSingly.assign(n, 0);
  MovingAtoms.assign(n, 0);
  ProbeAtoms.assign(n, 0);
  MovingTotal = 0;
  Visit.assign(n, 0);
  SplitStart.assign(static_cast<std::size_t>(BondCount()) + 1, -1);
  SplitSize.assign(static_cast<std::size_t>(BondCount()) + 1, 0);
  SplitItems.clear();
  SideQueue[0].assign(n, 0);
  SideQueue[1].assign(n, 0);
  // Must run before the evaluator is prepared, because it fills the TorsionLive flags handed over
  // there.
  BuildIndexes();
  const TPairRules rules{Settings.AllPairsUpTo, Settings.PairCutoff, Settings.SwitchStart, Settings.PairSkin,
                         Settings.DielectricConstant};
  Evaluator.Prepare(Atoms, Bonds, Angles, Torsions, TorsionLive, n >= 4 ? parameters : nullptr, rules);
  RefreshPairs();
  ActivateAll();
  LbfgsChosen =
      Settings.Method == mmLbfgs || (Settings.Method == mmAutomatic && AtomCount() >= LbfgsFromAtoms);
}

// Fills the records from the force field: bonds first, then angles made from the bonds, then
// torsions made from the angles. A term without parameters is no failure; it is marked and counted
// in UnknownBonds, UnknownAngles or UnknownTorsions. Null comes back only when the file gives no
// parameters, after Fail has stored the reason.
const TForceField* TMinimiser::ReadParameters(TForceFieldFile& forceField, bool importCharges) {
  const int n = AtomCount();
  const int sections = esBonds | esAngles | (n >= 4 ? esTorsions | esVdw : 0);
  const TForceField* parameters = forceField.Parameters(sections);
  // Only a file that cannot be opened is announced with a message here; other read failures are
  // just recorded through Fail.
  if (!parameters && forceField.Failure() == efOpenError) {
    Host.ShowMessage("Vexa", "Error opening ENERGY.FIG - unable to proceed with minimization!",
                     TMsgIcon::Error);
    Fail(seEnergyFileOpen);
    return nullptr;
  }
  if (!parameters) {
    Fail(seEnergyFileRead);
    return nullptr;
  }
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
    // An atom's charge is the sum of the shares from its bonds: shares of 0.1 and -0.3 from two
    // bonds leave it at -0.2. Bonds with unknown parameters add nothing.
    if (!importCharges && p.Known) a1.Charge += p.QAtom1, a2.Charge += p.QAtom2;
    UnknownBonds += !p.Known;
  }

  if (n >= 3) {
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
    // Reads the angle list, so BuildAngles must have run; four atoms or more guarantee that it
    // has.
    BuildTorsions();
    for (int k = 1; k <= TorsionCount(); ++k) {
      TMinTorsion& t = Torsions[static_cast<std::size_t>(k)];
      // The two middle atoms and the order of their bond choose the parameters; the end atoms have
      // no say.
      const TTorsionParameters p = TorsionParameters(ff, KeyOf(t.B), KeyOf(t.C), t.Order);
      t.V = p.V, t.N = static_cast<std::int8_t>(p.N), t.Known = p.Known;
      UnknownTorsions += !p.Known;
    }
  }

  return parameters;
}

// For every centre atom, every pair of its neighbours (in bond order) makes an angle.
void TMinimiser::BuildAngles() {
  const int n = AtomCount();
  std::vector<std::vector<int>> neighbours(static_cast<std::size_t>(n) + 1);
  for (int b = 1; b <= BondCount(); ++b) {
    const TMinBond& bond = Bonds[static_cast<std::size_t>(b)];
    neighbours[static_cast<std::size_t>(bond.Atom1)].push_back(bond.Atom2);
    neighbours[static_cast<std::size_t>(bond.Atom2)].push_back(bond.Atom1);
  }
  // Going centre by centre keeps the angles about one atom together in the list, which
  // BuildTorsions relies on. Four neighbours give 4 * 3 / 2 = 6 angles, and an atom with fewer
  // than two gives none.
  for (int j = 1; j <= n; ++j) {
    const std::vector<int>& list = neighbours[static_cast<std::size_t>(j)];
    for (std::size_t p = 0; p < list.size(); ++p)
      for (std::size_t q = p + 1; q < list.size(); ++q)
        Angles.push_back(TMinAngle{list[p], j, list[q], 0, 0, true});
  }
}

// For every bond (b, c): a torsion (a, b, c, d) for every angle (a, b, c) and every angle
// (b, c, d). Angles are listed by centre, so those about one atom are found together.
void TMinimiser::BuildTorsions() {
  const int n = AtomCount();
  std::vector<int> firstAngle(static_cast<std::size_t>(n) + 2, 0);
  for (int k = 1; k <= AngleCount(); ++k)
    ++firstAngle[static_cast<std::size_t>(Angles[static_cast<std::size_t>(k)].Centre) + 1];
  // The running sum starts at 1 because angles are numbered from 1. In a chain 1-2-3-4, angle 1 is
  // centred on atom 2 and angle 2 on atom 3, so firstAngle[2], [3] and [4] become 1, 2 and 3.
  firstAngle[0] = 1;
  for (int i = 1; i <= n + 1; ++i)
    firstAngle[static_cast<std::size_t>(i)] += firstAngle[static_cast<std::size_t>(i) - 1];
  // firstAngle[c] .. firstAngle[c + 1] - 1 are the angles about centre c
  auto ends = [&](int centre, int other, std::vector<int>& out) {
    // Collects the neighbours of centre apart from other: each angle that has other at one end
    // supplies the atom at its opposite end.
    out.clear();
    for (int k = firstAngle[static_cast<std::size_t>(centre)];
         k < firstAngle[static_cast<std::size_t>(centre) + 1]; ++k) {
      const TMinAngle& angle = Angles[static_cast<std::size_t>(k)];
      if (angle.AtomB == other)
        out.push_back(angle.AtomA);
      else if (angle.AtomA == other)
        out.push_back(angle.AtomB);
    }
  };
  std::vector<int> before, after;
  // Three further neighbours on each side give 3 * 3 = 9 torsions, and a bond to a terminal atom
  // gives none. In a three-membered ring a and d are the same atom, a case BuildIndexes allows
  // for.
  for (int k = 1; k <= BondCount(); ++k) {
    const int b = Bonds[static_cast<std::size_t>(k)].Atom1, c = Bonds[static_cast<std::size_t>(k)].Atom2;
    ends(b, c, before);
    ends(c, b, after);
    for (int a : before)
      for (int d : after)
        Torsions.push_back(TMinTorsion{a, b, c, d, 0, 0, true, Bonds[static_cast<std::size_t>(k)].Order});
  }
}

void TMinimiser::BuildIndexes() {
  const int n = AtomCount();
  auto build = [n](TAtomIndex& index, int count, auto&& atomsOf) {
    BuildAtomIndex(index, n, count, atomsOf);
  };
  // Each term is listed once under every distinct atom it names.
  auto distinct = [](int* atoms, int m) {
    // Compacts the atoms in place, keeping first occurrences. The torsion 1, 2, 3, 1 of a
    // three-membered ring becomes 1, 2, 3 with a count of 3; otherwise it would be listed twice
    // under atom 1.
    int out = 0;
    for (int q = 0; q < m; ++q) {
      bool seen = false;
      for (int r = 0; r < out; ++r) seen = seen || atoms[r] == atoms[q];
      if (!seen) atoms[out++] = atoms[q];
    }
    return out;
  };
  build(AtomBonds, BondCount(), [&](int k, int* a) {
    const TMinBond& b = Bonds[static_cast<std::size_t>(k)];
    a[0] = b.Atom1, a[1] = b.Atom2;
    return distinct(a, 2);
  });
  build(AtomAngles, AngleCount(), [&](int k, int* a) {
    const TMinAngle& g = Angles[static_cast<std::size_t>(k)];
    a[0] = g.AtomA, a[1] = g.Centre, a[2] = g.AtomB;
    return distinct(a, 3);
  });
  build(AtomTorsions, TorsionCount(), [&](int k, int* a) {
    const TMinTorsion& t = Torsions[static_cast<std::size_t>(k)];
    a[0] = t.A, a[1] = t.B, a[2] = t.C, a[3] = t.D;
    return distinct(a, 4);
  });

  TorsionLive.assign(static_cast<std::size_t>(TorsionCount()) + 1, 0);
  for (int k = 1; k <= TorsionCount(); ++k) {
    const TMinTorsion& t = Torsions[static_cast<std::size_t>(k)];
    const int m = std::abs(int(t.N));
    // The multiplicity has to be tested here, since TorsionBatchEnergy does not test it: a torsion
    // with multiplicity 0 in a batch would be summed as if it were 1.
    TorsionLive[static_cast<std::size_t>(k)] = m >= 1 && m <= MaxTorsionMultiplicity &&
                                               Atoms[static_cast<std::size_t>(t.B)].Type < NoEnergyType &&
                                               Atoms[static_cast<std::size_t>(t.C)].Type < NoEnergyType;
  }

  // A move's batches hold at most every term.
  MoveTerms.Bonds.Resize(BondCount());
  MoveTerms.Angles.Resize(AngleCount());
  MoveTerms.Torsions.Resize(TorsionCount());
}

// --- the search's view of the pair list -------------------------------------------------

void TMinimiser::RefreshPairs() {
  if (Evaluator.RefreshPairs(Coordinates().data())) ActivateAll();  // a move batch would name old pairs
}

void TMinimiser::IndexPairs() {
  // The index is rebuilt only when the evaluator has made a new pair list, so repeated calls cost
  // little. Call this before using AtomPairs once the pairs may have been refreshed.
  if (IndexedPairBuild == Evaluator.PairListBuilds()) return;
  IndexedPairBuild = Evaluator.PairListBuilds();
  BuildAtomIndex(AtomPairs, AtomCount(), PairCount(), [this](int k, int* a) {
    a[0] = PairAt(k).I, a[1] = PairAt(k).J;
    return 2;
  });
  // Sized here and not in BuildIndexes, because the number of pairs can change with each new list
  // and Add does not check the capacity.
  MoveTerms.Pairs.Resize(PairCount());
  // No bond's pairs gathered yet.
  PairCacheStart.assign(static_cast<std::size_t>(BondCount()) + 1, -1);
  PairCacheSize.assign(static_cast<std::size_t>(BondCount()) + 1, 0);
  // The gathered numbers refer to the old pair list, so they are discarded with it.
  PairCacheItems.clear();
}
