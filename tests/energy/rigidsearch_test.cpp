#include "energy/rigidsearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "energy/charges.h"
#include "energy/forcefield.h"
#include "energy/minimiseterms.h"
#include "energy/typing.h"
#include "files/molfile.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// A rigid motion: a rotation (row-major matrix) and then a shift.
struct TMotion {
  std::array<double, 9> R{1, 0, 0, 0, 1, 0, 0, 0, 1};
  TVec3 Shift;
  TVec3 Apply(const TVec3& p) const {
    return TVec3{R[0] * p.X + R[1] * p.Y + R[2] * p.Z, R[3] * p.X + R[4] * p.Y + R[5] * p.Z,
                 R[6] * p.X + R[7] * p.Y + R[8] * p.Z} +
           Shift;
  }
};

// A uniformly random rotation (from a random unit quaternion) and a shift of up to
// shiftRange along each axis.
TMotion RandomMotion(std::mt19937& random, double shiftRange) {
  std::normal_distribution<double> normal;
  double q[4], norm = 0;
  for (double& c : q) {
    c = normal(random);
    norm += c * c;
  }
  norm = std::sqrt(norm);
  const double w = q[0] / norm, x = q[1] / norm, y = q[2] / norm, z = q[3] / norm;
  TMotion m;
  m.R = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
         2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
         2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
  std::uniform_real_distribution<double> shift(-shiftRange, shiftRange);
  m.Shift = {shift(random), shift(random), shift(random)};
  return m;
}

// Appends a copy of from's atoms and bonds, moved by motion; returns the first new atom.
int AppendCopy(TAtoms& into, const TAtoms& from, const TMotion& motion) {
  const int first = into.AtomCount + 1;
  for (int i = 1; i <= from.AtomCount; ++i) {
    const int a = into.AppendAtom();
    const TVec3 p = motion.Apply(from.Position(i));
    into.Atoms[a] = from.Atoms[i];
    into.SetPosition(a, p);
  }
  for (int b = 1; b <= from.BondCount; ++b)
    into.AppendBond(first - 1 + from.Bonds[b].Atom1, first - 1 + from.Bonds[b].Atom2, from.Bonds[b].Order);
  return first;
}

void LoadFixture(TAtoms& atoms, const std::string& name) {
  TScriptedHost host;
  ASSERT_EQ(LoadMDLFile(atoms, TestDataFile("mol/" + name), host), 0) << name;
  ASSERT_GT(atoms.AtomCount, 0) << name;
}

// Types the atoms and gives them their bond-increment charges.
void Charge(TAtoms& atoms) {
  AssignAtomTypes(atoms);
  atoms.SetFlags(afMark);
  TScriptedHost host;
  host.MessageFile = HomeDataFile("VEXA.MSG");
  TForceFieldFile forceField(HomeDataFile("ENERGY.FIG"));
  ASSERT_TRUE(CalculateCharges(atoms, forceField, host));
}

double Distance(const TAtoms& atoms, int a, int b) {
  const TVec3 d = atoms.Position(a) - atoms.Position(b);
  return std::sqrt(Dot(d, d));
}

TVec3 Centre(const TAtoms& atoms, int first, int last) {
  TVec3 sum;
  for (int i = first; i <= last; ++i) sum += atoms.Position(i);
  return sum / static_cast<double>(last - first + 1);
}

// The shortest distance from an atom of element e1 in [first1, last1] to one of element
// e2 in [first2, last2].
double Closest(const TAtoms& atoms, int first1, int last1, int e1, int first2, int last2, int e2) {
  double best = 1e30;
  for (int i = first1; i <= last1; ++i)
    for (int j = first2; j <= last2; ++j)
      if (atoms.Atoms[i].Element == e1 && atoms.Atoms[j].Element == e2)
        best = std::min(best, Distance(atoms, i, j));
  return best;
}

// Whether atom has a bond to an atom of element.
bool BondedTo(const TAtoms& m, int atom, int element) {
  for (int b = 1; b <= m.BondCount; ++b) {
    const TBondRec& bond = m.Bonds[b];
    const int other = bond.Atom1 == atom ? bond.Atom2 : bond.Atom2 == atom ? bond.Atom1 : 0;
    if (other != 0 && m.Atoms[other].Element == element) return true;
  }
  return false;
}

class RigidFixture : public testing::Test {
 protected:
  TForceField Table;
  void SetUp() override { ASSERT_EQ(ReadEnergyFile(HomeDataFile("ENERGY.FIG"), esVdw, Table), efOK); }
};

// ---- superposition ---------------------------------------------------------------------

TEST(Superposer, BringsARandomlyMovedCopyOntoTheOriginal) {
  const char* const molecules[] = {"caffeine.mmff.mol", "ala_dipeptide.mmff.mol", "benzene.mmff.mol",
                                   "cyclohexane.mmff.mol", "chlorobenzene.mmff.mol"};
  std::mt19937 random(20261213);
  int close = 0;  // runs ending with the whole copies within 0.05 A RMSD
  for (int run = 0; run < 50; ++run) {
    const std::string name = molecules[run % 5];
    SCOPED_TRACE(name + " run " + std::to_string(run));
    TAtoms original(ShippedFig());
    LoadFixture(original, name);
    TAtoms m(ShippedFig());
    AppendCopy(m, original, {});
    const int n = original.AtomCount;
    AppendCopy(m, original, RandomMotion(random, 10.0));

    // Three to six paired atoms, the first three not on one line.
    TSuperposer fit(m);
    std::uniform_int_distribution<int> pick(1, n);
    const int pairCount = 3 + run % 4;
    while (static_cast<int>(fit.Pairs.size()) < pairCount) {
      const int a = pick(random);
      bool used = false;
      for (const auto& p : fit.Pairs) used = used || p.first == a;
      if (used) continue;
      if (fit.Pairs.size() == 2) {
        const TVec3 u = original.Position(fit.Pairs[0].first) - original.Position(a);
        const TVec3 v = original.Position(fit.Pairs[1].first) - original.Position(a);
        const TVec3 c = Cross(u, v);
        if (std::sqrt(Dot(c, c)) < 1.0) continue;
      }
      fit.Pairs.push_back({a, a + n});
    }
    fit.SetupFragments();
    ASSERT_EQ(fit.FragmentCount, 2);
    fit.Fit();

    EXPECT_LE(std::sqrt(fit.PairDistanceSum() / pairCount), 0.02);
    double sum = 0;
    for (int i = 1; i <= n; ++i) sum += Distance(m, i, i + n) * Distance(m, i, i + n);
    const double rmsd = std::sqrt(sum / n);
    EXPECT_LE(rmsd, 0.12);
    if (rmsd <= 0.05) ++close;
  }
  // The pull between the molecules' centres is a cone at its apex, where turning and sliding
  // one axis at a time stalls a few hundredths of an angstrom short in some runs.
  EXPECT_GE(close, 40);
}

TEST(Superposer, MovesOnlyTheFirstSixteenMoleculesAndUsesTwentyPairs) {
  // Seventeen lone atoms in a row, the seventeenth paired with the first, and beyond them a
  // bonded pair and a deleted atom: two molecules of three atoms are left out.
  TAtoms m(ShippedFig());
  for (int i = 0; i < 20; ++i) AddTestAtom(m, 3.0 * i, 0, 0);
  m.AppendBond(18, 19, 0);
  m.Atoms[20].Flags |= afDeleted;
  TSuperposer fit(m);
  fit.Pairs = {{1, 17}};
  fit.SetupFragments();
  EXPECT_EQ(fit.FragmentCount, TRigidSearch::MaxFragments);
  EXPECT_EQ(fit.FragmentOf[17], 0);
  EXPECT_EQ(fit.LeftOutMolecules, 2);
  EXPECT_EQ(fit.LeftOutAtoms, 3);
  const TVec3 last = m.Position(17);
  fit.Fit();
  EXPECT_EQ(m.Position(17).X, last.X);
  EXPECT_NEAR(Distance(m, 1, 17), 0, 0.05);  // atom 1 went to the atom that stayed, 48 A away

  // A 21st pair is left out of the objective.
  fit.Pairs.clear();
  for (int i = 1; i <= 21; ++i) fit.Pairs.push_back({1, 1 + i % 16});
  double first20 = 0;
  for (int i = 1; i <= 20; ++i) first20 += Distance(m, 1, 1 + i % 16) * Distance(m, 1, 1 + i % 16);
  EXPECT_NEAR(fit.PairDistanceSum(), first20, 1e-9);
}

// ---- intermolecular energy --------------------------------------------------------------

TEST_F(RigidFixture, EnergyIsTheSumOverPairsBetweenMolecules) {
  TAtoms formamide(ShippedFig()), water(ShippedFig());
  LoadFixture(formamide, "formamide.mol");
  LoadFixture(water, "water.mol");
  TAtoms m(ShippedFig());
  std::mt19937 random(7);
  const int firstWater = [&] {
    AppendCopy(m, formamide, {});
    return AppendCopy(m, water, RandomMotion(random, 4.0));
  }();
  AppendCopy(m, water, RandomMotion(random, 6.0));
  Charge(m);

  // The classes of the pair sum: by element, and 10 for a hydrogen on nitrogen or oxygen.
  auto vdwClass = [&](int i) {
    if (m.Atoms[i].Element == 1 && (BondedTo(m, i, 7) || BondedTo(m, i, 8))) return 10;
    return VdwClassOfElement(m.Atoms[i].Element);
  };
  auto pairSum = [&](int first, int last, TDockEnergy& sum) {
    sum = {};
    for (int i = first; i <= last; ++i)
      for (int j = 1; j <= m.AtomCount; ++j) {
        if (j >= first && j <= last) continue;
        const float r = static_cast<float>(Distance(m, i, j));
        const int ci = vdwClass(i), cj = vdwClass(j);
        sum.Vdw += VdwTermEnergy(r, Table.VdwRadius[ci] + Table.VdwRadius[cj], Table.VdwWell[ci][cj]);
        sum.Charge += ChargeTermEnergy(r, static_cast<float>(332.17 * m.Atoms[i].Charge * m.Atoms[j].Charge));
      }
  };
  struct TCase {
    int Atom, First, Last;
  };
  for (const TCase& c :
       {TCase{0, 1, firstWater - 1}, TCase{2, 1, firstWater - 1},
        TCase{firstWater + 1, firstWater, firstWater + 2}, TCase{m.AtomCount, firstWater + 3, m.AtomCount}}) {
    SCOPED_TRACE("atom " + std::to_string(c.Atom));
    TDockEnergy expected, parts;
    pairSum(c.First, c.Last, expected);
    const double e = IntermolecularEnergy(m, c.Atom, Table, &parts);
    EXPECT_NEAR(parts.Vdw, expected.Vdw, 0.01);
    EXPECT_NEAR(parts.Charge, expected.Charge, 0.01);
    EXPECT_NEAR(e, expected.Vdw + expected.Charge, 0.01);
    EXPECT_NE(expected.Charge, 0.0);
  }
}

TEST_F(RigidFixture, EnergyOfOneMoleculeIsZero) {
  TAtoms m(ShippedFig());
  LoadFixture(m, "water.mol");
  EXPECT_EQ(IntermolecularEnergy(m, 1, Table), 0.0);
  TAtoms empty(ShippedFig());
  EXPECT_EQ(IntermolecularEnergy(empty, 0, Table), 0.0);
}

// ---- docking ----------------------------------------------------------------------------

// Docks a copy of second, started with a random orientation 8 A from first's centre, to
// first, in runs seeded runs; check sees each result with the second molecule's first atom.
void DockFromRandomStarts(const TForceField& table, const std::string& first, const std::string& second,
                          int runs, const std::function<void(const TAtoms&, int, const TDock&)>& check) {
  TAtoms a(ShippedFig()), b(ShippedFig());
  LoadFixture(a, first);
  LoadFixture(b, second);
  std::mt19937 random(1213);
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE(second + " to " + first + ", run " + std::to_string(run));
    TAtoms m(ShippedFig());
    AppendCopy(m, a, {});
    TMotion motion = RandomMotion(random, 0);
    const TVec3 centreB = motion.Apply(Centre(b, 1, b.AtomCount));
    const TMotion direction = RandomMotion(random, 0);
    motion.Shift = Centre(a, 1, a.AtomCount) + direction.Apply({8, 0, 0}) - centreB;
    const int firstB = AppendCopy(m, b, motion);
    Charge(m);
    TDock dock(m, table);
    ASSERT_TRUE(dock.Run());
    EXPECT_TRUE(dock.Done);
    EXPECT_LT(dock.Best.Sum, 0);
    check(m, firstB, dock);
  }
}

TEST_F(RigidFixture, DocksAWaterDimerIntoAHydrogenBond) {
  DockFromRandomStarts(Table, "water.mol", "water.mol", 20, [](const TAtoms& m, int firstB, const TDock&) {
    // 1.80-1.82 A for the linear hydrogen bond; a few starts end in the cyclic dimer, whose
    // two bent bonds are a little shorter (1.74-1.78 A).
    const double oh =
        std::min(Closest(m, 1, 3, 8, firstB, firstB + 2, 1), Closest(m, 1, 3, 1, firstB, firstB + 2, 8));
    EXPECT_GE(oh, 1.7);
    EXPECT_LE(oh, 2.1);
  });
}

TEST_F(RigidFixture, DocksFormamidePairsIntoAnNHOBond) {
  DockFromRandomStarts(Table, "formamide.mol", "formamide.mol", 20,
                       [](const TAtoms& m, int firstB, const TDock&) {
                         const int last = m.AtomCount;
                         // The hydrogen bonded to nitrogen of one molecule and the oxygen of the other.
                         double best = 1e30;
                         for (int h = 1; h <= last; ++h) {
                           if (m.Atoms[h].Element != 1) continue;
                           if (!BondedTo(m, h, 7)) continue;
                           for (int o = 1; o <= last; ++o)
                             if (m.Atoms[o].Element == 8 && (o < firstB) != (h < firstB))
                               best = std::min(best, Distance(m, h, o));
                         }
                         EXPECT_GE(best, 1.8);
                         EXPECT_LE(best, 2.2);
                       });
}

TEST_F(RigidFixture, DocksWaterOntoBenzene) {
  DockFromRandomStarts(Table, "benzene.mmff.mol", "water.mol", 20,
                       [](const TAtoms& m, int firstB, const TDock&) {
                         // In contact: the water's oxygen is near the ring, but no closer than the atoms'
                         // sizes allow.
                         const double oc = Closest(m, firstB, firstB + 2, 8, 1, firstB - 1, 6);
                         EXPECT_GE(oc, 3.0);
                         EXPECT_LE(oc, 4.2);
                       });
}

TEST_F(RigidFixture, TheFirstMoleculeOnlyTurnsAndAFarNeutralPairComesTogether) {
  TAtoms c(ShippedFig());
  LoadFixture(c, "cyclohexane.mmff.mol");
  TAtoms m(ShippedFig());
  AppendCopy(m, c, {});
  TMotion apart;
  apart.Shift = {12, 0, 0};
  AppendCopy(m, c, apart);  // no charges: only the weak pull and van der Waals act
  const int n = c.AtomCount;
  const TVec3 centre1 = Centre(m, 1, n);
  TDock dock(m, Table);
  int reports = 0;
  dock.OnProgress = [&](const TDock& d) {
    EXPECT_EQ(d.Cycle, reports++);
    return false;
  };
  ASSERT_TRUE(dock.Run());
  EXPECT_EQ(reports, dock.Cycle + 1);
  const TVec3 moved = Centre(m, 1, n) - centre1;
  EXPECT_LT(std::sqrt(Dot(moved, moved)), 1e-6);
  // In contact, and stopped there: no closer than the carbons' van der Waals contact.
  const double cc = Closest(m, 1, n, 6, n + 1, 2 * n, 6);
  EXPECT_LT(cc, 4.5);
  EXPECT_GT(cc, 3.4);
  EXPECT_LT(dock.Best.Vdw, -1.0);
}

TEST_F(RigidFixture, DockingAlongAVectorSlidesOnlyAlongIt) {
  TAtoms w(ShippedFig());
  LoadFixture(w, "water.mol");
  std::mt19937 random(3);
  for (bool bInFirst : {false, true}) {
    SCOPED_TRACE(bInFirst ? "B in the first molecule" : "B in the second molecule");
    TAtoms m(ShippedFig());
    AppendCopy(m, w, {});
    TMotion motion = RandomMotion(random, 0);
    motion.Shift = {6, 1, 0};
    AppendCopy(m, w, motion);
    Charge(m);
    TDock dock(m, Table);
    dock.Mode = TDock::dmAlongVector;
    dock.AtomA = bInFirst ? 5 : 1;  // an oxygen's partner: a hydrogen of the other water
    dock.AtomB = bInFirst ? 1 : 5;
    const TVec3 a0 = m.Position(dock.AtomA), b0 = m.Position(dock.AtomB);
    const TVec3 other0 = Centre(m, bInFirst ? 4 : 1, bInFirst ? 6 : 3);
    ASSERT_TRUE(dock.Run());
    // The other molecule stays; B stays on its line towards A (and in place when it is in
    // the first molecule, which only turns).
    const TVec3 still = Centre(m, bInFirst ? 4 : 1, bInFirst ? 6 : 3) - other0;
    EXPECT_LT(std::sqrt(Dot(still, still)), 1e-9);
    const TVec3 offLine = Cross(m.Position(dock.AtomB) - b0, Normalised(a0 - b0, 1e-20));
    EXPECT_LT(std::sqrt(Dot(offLine, offLine)), 1e-6);
    const TVec3 shift = m.Position(dock.AtomB) - b0;
    const double slid = std::sqrt(Dot(shift, shift));
    if (bInFirst)
      EXPECT_LT(slid, 1e-9);
    else
      EXPECT_GT(slid, 1.0);
  }
}

TEST_F(RigidFixture, DockingNeedsTwoMolecules) {
  TAtoms m(ShippedFig());
  LoadFixture(m, "water.mol");
  const TVec3 before = m.Position(2);
  TDock dock(m, Table);
  EXPECT_FALSE(dock.Run());
  EXPECT_EQ(m.Position(2).X, before.X);
}

}  // namespace
