/*
 * Checks a molecule's geometry and editing on tiny hand-built models: rotation, translation,
 * fragments and residues, undelete, compaction and hiding. Atoms and bonds are numbered from 1 in
 * the order they are added, and the expected values rest on that order. The bond tests share a
 * fixture that is built anew for each test, so flags set in one never reach the next.
 */
#include "model/molecule.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

int AddAt(TMolecule& m, double x, double y, double z, int element = 6) {
  return AddTestAtom(m, x, y, z, element);
}

// A chain 1-2-3 and an isolated atom 4.
struct ChainFixture : testing::Test {
  TMolecule m{ShippedFig()};
  void SetUp() override {
    // Atom k lies at x = k - 1, so a position tells which atom a slot holds after compaction.
    for (int i = 0; i < 4; ++i) AddAt(m, i, 0, 0);
    m.AppendBond(1, 2, 0);
    m.AppendBond(2, 3, 0);
  }
};

TEST(Rotations, EdgeCasesOfTheThreeAxes) {
  TMolecule m{ShippedFig()};
  AddAt(m, 0, 1, 0);
  m.RotateX(0, 0, M_PI / 2);  // about the centre (0, 0, 0)
  EXPECT_NEAR(m.Atoms[1].X, 0, 1e-12);
  EXPECT_NEAR(m.Atoms[1].Y, 0, 1e-12);
  // A positive quarter turn about X takes +Y to -Z, which fixes the sense of rotation.
  EXPECT_NEAR(m.Atoms[1].Z, -1, 1e-12);

  TMolecule n{ShippedFig()};
  AddAt(n, 1, 0, 0);
  n.AxisVectors = {TVec3{1, 0, 0}, TVec3{0, 1, 0}, TVec3{0, 0, 1}};
  const double a = 0.3;
  n.RotateY(0, 0, a);
  EXPECT_NEAR(n.Atoms[1].X, std::cos(a), 1e-12);
  EXPECT_NEAR(n.Atoms[1].Z, -std::sin(a), 1e-12);
  EXPECT_NEAR(n.AxisVectors[0].X, std::cos(a), 1e-12);
  // The sign is opposite to the atom's: the same turn gives the atom Z = -sin a and the first axis
  // vector Z = +sin a.
  EXPECT_NEAR(n.AxisVectors[0].Z, std::sin(a), 1e-12);

  const TVec3 before = n.Position(1);
  n.RotateZ(0, 0, 0.0);
  // Compared exactly, because a turn by zero must not add even a rounding error.
  EXPECT_EQ(n.Position(1).X, before.X);
  EXPECT_EQ(n.Position(1).Y, before.Y);
}

TEST(Rotations, ExcludedAtomsStayAndCentreAtomIsThePivot) {
  TMolecule m{ShippedFig()};
  AddAt(m, 1, 0, 0);
  AddAt(m, 2, 0, 0);
  AddAt(m, 3, 0, 0);
  m.Atoms[3].Flags = afLocked;
  m.GridCorners[0].X = 2;
  m.RotateZ(afLocked, 1, M_PI);  // half a turn about atom 1
  // Half a turn about x = 1 takes x to 2 - x: atom 2 and the grid corner go from 2 to 0, while
  // locked atom 3 stays at 3 instead of going to -1.
  EXPECT_NEAR(m.Atoms[1].X, 1, 1e-12);
  EXPECT_NEAR(m.Atoms[2].X, 0, 1e-12);
  EXPECT_NEAR(m.Atoms[3].X, 3, 1e-12);
  EXPECT_NEAR(m.GridCorners[0].X, 0, 1e-12);  // grid corners are never masked
}

TEST(Rotations, TheAxesTurnWithTheWholeModelOnly) {
  TMolecule m{ShippedFig()};
  AddAt(m, 1, 0, 0);
  AddAt(m, 2, 0, 0);
  m.AxisVectors = {TVec3{1, 0, 0}, TVec3{0, 1, 0}, TVec3{0, 0, 1}};
  m.Atoms[2].Flags = afLocked;  // one fragment turns: the view does not
  m.RotateZ(afLocked, 0, 0.5);
  EXPECT_EQ(m.AxisVectors[0].X, 1);
  EXPECT_EQ(m.AxisVectors[0].Y, 0);
  m.Atoms[2].Flags = 0;  // the whole model turns: so does the view
  m.RotateZ(afLocked, 0, 0.5);
  // Only the second turn counts, hence cos 0.5 and not cos 1.
  EXPECT_NEAR(m.AxisVectors[0].X, std::cos(0.5), 1e-12);
}

TEST(Translations, MoveAtomsAndTheCentreButNotTheGrid) {
  TMolecule m{ShippedFig()};
  AddAt(m, 1, 2, 3);
  m.GridCorners[0] = {5, 5, 5};
  m.TranslateY(0, 2.5);
  EXPECT_DOUBLE_EQ(m.Atoms[1].Y, 4.5);
  EXPECT_DOUBLE_EQ(m.CentreY, 2.5);
  EXPECT_DOUBLE_EQ(m.GridCorners[0].Y, 5);
}

TEST(RotationCentre, MeanOfIncludedAtomsOrUnchanged) {
  TMolecule m{ShippedFig()};
  AddAt(m, 0, 0, 0);
  AddAt(m, 2, 4, 6);
  AddAt(m, 100, 100, 100);
  m.Atoms[3].Flags = afHidden;
  m.SetRotationCentre(ExcludeAfterEdit);
  // The hidden atom is left out: (0 + 2) / 2 = 1, where all three atoms would give 34.
  EXPECT_DOUBLE_EQ(m.CentreX, 1);
  EXPECT_DOUBLE_EQ(m.CentreZ, 3);
  // With every atom hidden there is nothing to average, so the centre keeps its earlier Y of 2.
  m.SetFlags(afHidden);
  m.SetRotationCentre(ExcludeAfterEdit);
  EXPECT_DOUBLE_EQ(m.CentreY, 2);
  m.CentreOnAtom(3);
  EXPECT_DOUBLE_EQ(m.CentreX, 100);
}

TEST_F(ChainFixture, FragmentsFollowBondsThatAreNotDeleted) {
  TAtomList list;
  list.Reset(m.AtomCount);
  m.CollectFragment(3, list);
  // The list is in the order of the walk, starting atom first.
  EXPECT_EQ(list.Items, (std::vector<int>{3, 2, 1}));
  list.Reset(m.AtomCount);
  m.CollectFragment(4, list);
  EXPECT_EQ(list.Items, (std::vector<int>{4}));
  // Bond 2 is the only link between atoms 2 and 3, so atom 3 is left alone.
  m.Bonds[2].Flags = afDeleted;
  list.Reset(m.AtomCount);
  m.CollectFragment(3, list);
  EXPECT_EQ(list.Items, (std::vector<int>{3}));
}

TEST_F(ChainFixture, IsConnectedAcrossCalls) {
  TAtomList list;
  // The order of these calls matters: the one with false is answered from the list the earlier
  // ones left behind.
  EXPECT_TRUE(m.IsConnected(1, 3, true, list));
  EXPECT_FALSE(m.IsConnected(1, 4, true, list));
  EXPECT_TRUE(m.IsConnected(1, 2, false, list));  // already listed
}

TEST_F(ChainFixture, MarkToggleAndResidues) {
  m.MarkFragment(1, afSelected);
  EXPECT_EQ(m.CountFlagged(afSelected), 3);
  EXPECT_TRUE(m.Bonds[1].Flags & afSelected);
  m.ToggleFragment(2, afSelected);
  EXPECT_EQ(m.CountFlagged(afSelected), 0);
  // Atom number 0 stands for no atom, so nothing is marked.
  m.MarkFragment(0, afSelected);
  EXPECT_EQ(m.CountFlagged(afSelected), 0);

  m.Atoms[1].ResidueNumber = m.Atoms[2].ResidueNumber = 1;
  m.Atoms[3].ResidueNumber = 2;
  // The argument is an atom number, not a residue number: atom 2 belongs to residue 1, which has
  // two atoms, while residue 2 has only one. Bond 2 crosses between the residues and stays
  // unmarked.
  m.MarkResidue(2, afMark);
  EXPECT_EQ(m.CountFlagged(afMark), 2);
  EXPECT_TRUE(m.Bonds[1].Flags & afMark);
  EXPECT_FALSE(m.Bonds[2].Flags & afMark);
  m.ToggleResidue(1, afMark);
  EXPECT_EQ(m.CountFlagged(afMark), 0);
}

TEST_F(ChainFixture, TwoLevelsOfUndeleteAndCompaction) {
  // The state is remembered before each deletion, and Undelete steps back from the latest one.
  m.RememberDeleted();
  m.Atoms[1].Flags |= afDeleted;  // first step
  m.RememberDeleted();
  m.Atoms[2].Flags |= afDeleted;  // second step
  m.Undelete();
  EXPECT_FALSE(IsDeleted(m.Atoms[2].Flags));
  EXPECT_TRUE(IsDeleted(m.Atoms[1].Flags));
  m.Undelete();
  EXPECT_FALSE(IsDeleted(m.Atoms[1].Flags));

  m.RememberDeleted();
  m.Atoms[1].Flags |= afDeleted;
  m.CompactStorage();
  // Compaction renumbers the atoms, so flags remembered earlier would land on the wrong ones; this
  // call must change nothing.
  m.Undelete();
  EXPECT_EQ(m.AtomCount, 3);
  EXPECT_FALSE(IsDeleted(m.Atoms[1].Flags));
  EXPECT_DOUBLE_EQ(m.Atoms[1].X, 1);  // old atom 2 moved to slot 1
}

TEST_F(ChainFixture, CompactionKeepsLaterBondsWhole) {
  m.AppendBond(3, 4, 2);
  m.Bonds[2].Flags = afDeleted;
  m.CompactStorage();
  // The third bond slides into slot 2 with both atoms and its order, and the capacities shrink to
  // the counts.
  ASSERT_EQ(m.BondCount, 2);
  EXPECT_EQ(m.Bonds[2].Atom1, 3);
  EXPECT_EQ(m.Bonds[2].Atom2, 4);
  EXPECT_EQ(m.Bonds[2].Order, 2);
  EXPECT_EQ(m.BondCapacity, 2);
  EXPECT_EQ(m.AtomCapacity, 4);
}

TEST_F(ChainFixture, HidingAndShowing) {
  m.Atoms[3].Element = 1;
  m.HideHydrogens();
  EXPECT_TRUE(m.Atoms[3].Flags & afHidden);
  // A bond is hidden along with either of its atoms.
  EXPECT_TRUE(m.Bonds[2].Flags & afHidden);
  EXPECT_FALSE(m.Bonds[1].Flags & afHidden);
  m.ShowHydrogens();
  EXPECT_EQ(m.CountFlagged(afHidden), 0);
  EXPECT_FALSE(m.Bonds[2].Flags & afHidden);

  m.Atoms[4].Flags = afMark;  // a stale mark must not hide atom 4 too
  m.HideFragment(1);
  EXPECT_EQ(m.CountFlagged(afHidden), 3);
  EXPECT_FALSE(m.Atoms[4].Flags & afHidden);
  m.ShowAll();
  EXPECT_EQ(m.CountFlagged(afHidden), 0);
}

TEST_F(ChainFixture, SelectBondsOfSelectedAtoms) {
  m.Atoms[1].Flags = m.Atoms[2].Flags = afSelected;
  m.Bonds[2].Flags = afSelected;
  m.SelectBondsOfSelectedAtoms();
  EXPECT_TRUE(m.Bonds[1].Flags & afSelected);
  // The bond selection is worked out afresh: bond 2 loses its flag because atom 3 is not selected.
  EXPECT_FALSE(m.Bonds[2].Flags & afSelected);
}

}  // namespace
