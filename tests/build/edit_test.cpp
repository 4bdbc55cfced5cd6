/*
 * Checks the operations that add atoms and hydrogens, fit the hydrogens to an atom's type and
 * delete atoms. The cases build small molecules by hand, apply an operation and then measure
 * distances and angles or look at the deleted flags. Atoms and bonds are numbered from 1, and 0
 * stands for no atom. The fixture loads the shipped tables before each case, and one expected bond
 * length is computed from them.
 */
#include "build/edit.h"

#include <gtest/gtest.h>

#include "model/elemdata.h"
#include "support/testdata.h"

namespace {

int AddAt(TMolecule& m, double x, double y, double z, int element, int type = 0) {
  int i = m.AppendAtom();
  m.SetPosition(i, {x, y, z});
  m.Atoms[i].Element = static_cast<std::uint8_t>(element);
  m.Atoms[i].AtomType = static_cast<std::int8_t>(type);
  return i;
}

// Hydrogens bonded to atom through bonds that are not deleted.
int HydrogensOn(const TMolecule& m, int atom) {
  int n = 0;
  for (int b = 1; b <= m.BondCount; ++b) {
    const TBondRec& bond = m.Bonds[b];
    // A deleted bond keeps its place in the array, so counting up to BondCount still meets it.
    if (IsDeleted(bond.Flags)) continue;
    // Gives the far end of the bond, or 0 when the bond does not touch the atom.
    int other = bond.Atom1 == atom ? bond.Atom2 : bond.Atom2 == atom ? bond.Atom1 : 0;
    if (other && m.Atoms[other].Element == 1) ++n;
  }
  return n;
}

class Edit : public testing::Test {
 protected:
  void SetUp() override { LoadShippedTables(); }
  TMolecule m;
};

TEST_F(Edit, UnbondedAtomGoesRightOfEverything) {
  EXPECT_EQ(AddAtom(m, 0, 6, 1), 1);
  EXPECT_DOUBLE_EQ(m.Atoms[1].X, 1.5);
  TMolecule negative;
  AddAt(negative, -5, 0, 0, 6);
  int a = AddAtom(negative, 0, 6, 1);
  // With its only atom at x = -5 the model still gets the new one at 1.5, not at -3.5: the right
  // edge is never taken as less than 0.
  EXPECT_DOUBLE_EQ(negative.Atoms[a].X, 1.5);
  EXPECT_EQ(negative.Atoms[a].AtomName, "    ");
  EXPECT_EQ(negative.Atoms[a].SeqNumber, a);
}

TEST_F(Edit, HydrogenDistancesAndAngles) {
  int c = AddAt(m, 0, 0, 0, 6);
  int h = AddAtom(m, c, 1, 15);
  EXPECT_NEAR(m.Distance(c, h), 1.09, 1e-6);
  EXPECT_EQ(m.Atoms[h].AtomType, 15);

  TMolecule amine;
  int x = AddAt(amine, -1.47, 0, 0, 6);
  int n = AddAt(amine, 0, 0, 0, 7);
  amine.AppendBond(x, n, 0);
  int hn = AddAtom(amine, n, 1, 15);
  EXPECT_NEAR(amine.Distance(n, hn), 1.0, 1e-4);
  EXPECT_NEAR(amine.Angle(x, n, hn), 120.0, 0.01);
}

TEST_F(Edit, HeavyAtomBondLengthComesFromTheRadii) {
  int c = AddAt(m, 0, 0, 0, 6);
  int o = AddAtom(m, c, 8, 0);
  // The middle of the allowed range: the mean of the two factors times the sum of both radii.
  double expected = (FigData.BondLengthMinFactor + FigData.BondLengthMaxFactor) / 2 *
                    (ElementTable[6].Radius + ElementTable[8].Radius);
  EXPECT_NEAR(m.Distance(c, o), expected, 1e-5);
}

TEST_F(Edit, ThreeHydrogensAreTetrahedralToTheBond) {
  int x = AddAt(m, -1.54, 0.3, 0.1, 6);
  int c = AddAt(m, 0, 0, 0, 6);
  m.AppendBond(x, c, 0);
  Add3Hydrogens(m, c);
  ASSERT_EQ(m.AtomCount, 5);
  // Atoms 1 and 2 are the carbons, so the new hydrogens are 3 to 5.
  for (int h = 3; h <= 5; ++h) {
    EXPECT_NEAR(m.Distance(c, h), 1.09, 1e-4);
    EXPECT_NEAR(m.Angle(x, c, h), 109.47, 0.05);
    for (int g = h + 1; g <= 5; ++g) EXPECT_NEAR(m.Angle(h, c, g), 109.47, 0.05);
  }
}

TEST_F(Edit, TwoHydrogensOnAnSp3Centre) {
  int a = AddAt(m, -1.2, -0.8, 0, 6);
  int c = AddAt(m, 0, 0, 0, 6);
  int b = AddAt(m, 1.2, -0.8, 0, 6);
  m.AppendBond(a, c, 0);
  m.AppendBond(c, b, 0);
  Add2Hydrogens(m, c);
  ASSERT_EQ(m.AtomCount, 5);
  EXPECT_NEAR(m.Distance(c, 4), 1.09, 1e-4);
  EXPECT_NEAR(m.Angle(4, c, 5), 109.47, 0.1);
  // Atom 0 is no atom, so the call must add nothing.
  Add2Hydrogens(m, 0);
  EXPECT_EQ(m.AtomCount, 5);
}

TEST_F(Edit, AdjustHydrogensFillsAndTrims) {
  m.AutoValency = true;
  int h = AddAt(m, 0, 0, 0, 1, 15);
  AdjustHydrogens(m, h);  // an unbonded hydrogen goes
  // The hydrogen is only flagged and keeps its number, which is why the next atoms do not start
  // again at 1.
  EXPECT_TRUE(IsDeleted(m.Atoms[h].Flags));

  int x = AddAt(m, 5, 0, 0, 6, 1);
  int c = AddAt(m, 6.54, 0, 0, 6, 1);
  m.AppendBond(x, c, 0);
  AdjustHydrogens(m, c);  // sp3 carbon with one bond: three hydrogens
  EXPECT_EQ(HydrogensOn(m, c), 3);

  m.Atoms[c].AtomType = 4;  // sp carbon: valency 2, so two hydrogens go
  AdjustHydrogens(m, c);
  // The bond to x uses one of the two valencies, which leaves 2 - 1 = 1 hydrogen.
  EXPECT_EQ(HydrogensOn(m, c), 1);

  m.AutoValency = false;
  int lone = AddAt(m, 9, 9, 9, 1, 15);
  AdjustHydrogens(m, lone);
  // The same kind of lone hydrogen that went above must stay when AutoValency is off.
  EXPECT_FALSE(IsDeleted(m.Atoms[lone].Flags));
}

TEST_F(Edit, DeleteAtomIsOneUndoableStep) {
  int a = AddAt(m, 0, 0, 0, 6);
  int b = AddAt(m, 1.5, 0, 0, 6);
  m.AppendBond(a, b, 0);
  DeleteAtom(m, b);
  EXPECT_TRUE(IsDeleted(m.Atoms[b].Flags));
  // The bond must go with its atom, and a single Undelete must bring back both.
  EXPECT_TRUE(IsDeleted(m.Bonds[1].Flags));
  m.Undelete();
  EXPECT_FALSE(IsDeleted(m.Atoms[b].Flags));
  EXPECT_FALSE(IsDeleted(m.Bonds[1].Flags));
}

}  // namespace
