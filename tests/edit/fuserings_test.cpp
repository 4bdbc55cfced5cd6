#include "edit/fuserings.h"

#include <gtest/gtest.h>

#include "edit/edit.h"
#include "edit/openmodel.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// Two benzene molecules side by side (atoms 1-12 and 13-24), the second turned and moved.
class FuseRingsTest : public testing::Test {
 protected:
  TMolecule m{ShippedFig()};
  TScriptedHost host;
  void SetUp() override {
    ASSERT_EQ(LoadMoleculeAtoms(m, TestDataFile("mol/benzene.mmff.mol"), host), 0);
    ASSERT_EQ(LoadMolecule(m, TestDataFile("mol/benzene.mmff.mol"), host), 0);
    ASSERT_EQ(m.AtomCount, 24);
    m.ClearFlags(afMark | afSelected);
    for (int i = 13; i <= 24; ++i) {
      const TVec3 p = m.Position(i);
      m.SetPosition(i, {p.Z + 3, 0.6 * p.Y - 0.8 * p.X, 0.6 * p.X + 0.8 * p.Y});
    }
  }
  void Select(std::initializer_list<int> atoms) {
    for (int a : atoms) m.Atoms[a].Flags |= afSelected;
  }
  int LiveAtoms(int element) const {
    int n = 0;
    for (int i = 1; i <= m.AtomCount; ++i) n += !IsDeleted(m.Atoms[i].Flags) && m.Atoms[i].Element == element;
    return n;
  }
};

TEST_F(FuseRingsTest, TwoBenzenesMakeNaphthalene) {
  Select({3, 4, 13, 14});
  const TRingFusionPlan plan = PlanRingFusion(m);
  ASSERT_TRUE(plan.Error.empty());
  EXPECT_EQ(plan.P1, 3);
  EXPECT_EQ(plan.P2, 4);
  EXPECT_TRUE(plan.SameTypes);
  FuseRings(m, plan.P1, plan.Q1, plan.P2, plan.Q2, plan.P1, plan.P2);
  EXPECT_EQ(LiveAtoms(6), 10);
  EXPECT_EQ(LiveAtoms(1), 8);
  // No two atoms that are not bonded closer than 1.2 angstrom.
  for (int i = 1; i <= m.AtomCount; ++i)
    for (int j = i + 1; j <= m.AtomCount; ++j) {
      if (IsDeleted(m.Atoms[i].Flags) || IsDeleted(m.Atoms[j].Flags) || FindLiveBond(m, i, j) != 0) continue;
      EXPECT_GE(m.Distance(i, j), 1.2) << i << "-" << j;
    }
  // Every carbon has three neighbours; the two shared ones three carbons.
  for (int c = 1; c <= m.AtomCount; ++c) {
    if (IsDeleted(m.Atoms[c].Flags) || m.Atoms[c].Element != 6) continue;
    int carbons = 0, hydrogens = 0;
    for (int b = 1; b <= m.BondCount; ++b) {
      const TBondRec& bond = m.Bonds[b];
      if (IsDeleted(bond.Flags) || (bond.Atom1 != c && bond.Atom2 != c)) continue;
      const int other = bond.Atom1 == c ? bond.Atom2 : bond.Atom1;
      (m.Atoms[other].Element == 6 ? carbons : hydrogens)++;
    }
    EXPECT_EQ(carbons + hydrogens, 3) << c;
    EXPECT_EQ(carbons, c == 3 || c == 4 ? 3 : 2) << c;
  }
}

TEST_F(FuseRingsTest, PlanPairsBySelectionAndFragment) {
  // Fewer than four.
  Select({1, 2, 13});
  EXPECT_EQ(PlanRingFusion(m).Error, "4 selected atoms required to fuse rings");
  // Three in one fragment.
  Select({3});
  EXPECT_EQ(PlanRingFusion(m).Error, "2 atoms must be in each of 2 fragments");
  // Interleaved: a1 with a3 and a2 with a4; a fifth selected atom is not used.
  m.ClearFlags(afSelected);
  Select({1, 13, 2, 14, 20});
  TRingFusionPlan plan = PlanRingFusion(m);
  ASSERT_TRUE(plan.Error.empty());
  EXPECT_EQ(plan.P1, 1);
  EXPECT_EQ(plan.P2, 2);
  EXPECT_TRUE((plan.Q1 == 13 && plan.Q2 == 14) || (plan.Q1 == 14 && plan.Q2 == 13));
  EXPECT_LE(m.Distance(plan.P1, plan.Q1), m.Distance(plan.P1, plan.Q2));
  // Different types ask.
  m.Atoms[13].AtomType = 7;
  m.Atoms[14].AtomType = 7;
  EXPECT_FALSE(PlanRingFusion(m).SameTypes);
}

}  // namespace

namespace {

// Bonds along the z axis pointing opposite ways still get laid onto each other.
TEST(FuseRingsAxis, OppositeBondsAlongZ) {
  TMolecule m{ShippedFig()};
  const int a1 = AddTestAtom(m, 0, 0, 0), b1 = AddTestAtom(m, 0, 0, 1.4);
  const int a2 = AddTestAtom(m, 5, 0, 1.4), b2 = AddTestAtom(m, 5, 0, 0);
  m.AppendBond(a1, b1, 0);
  m.AppendBond(a2, b2, 0);
  FuseRings(m, a1, a2, b1, b2, a1, b1);
  EXPECT_TRUE(IsDeleted(m.Atoms[a2].Flags));
  EXPECT_TRUE(IsDeleted(m.Atoms[b2].Flags));
  EXPECT_NEAR(m.Distance(a1, a2), 0, 1e-6);
  EXPECT_NEAR(m.Distance(b1, b2), 0, 1e-6);
}

}  // namespace
