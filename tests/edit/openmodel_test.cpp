// Loading a molecule: placing it, merging another beside it, adding the hydrogens an MDL
// file asks for, and reporting read errors.

#include "edit/openmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/ioerror.h"
#include "base/msgconst.h"
#include "model/molecule.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

class MoleculeLoader : public testing::Test {
 protected:
  void SetUp() override { host.MessageFile = HomeDataFile("VEXA.MSG"); }
  TMolecule m{ShippedFig()};
  TScriptedHost host;
};

TEST_F(MoleculeLoader, LoadingIntoAnEmptyModelCentresIt) {
  ASSERT_EQ(LoadMolecule(m, TestDataFile("mol/ethane.mmff.mol"), host), ioOK);
  EXPECT_EQ(m.CountFlagged(afLocked), 0);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (int i = 1; i <= m.AtomCount; ++i) {
    minX = std::min(minX, m.Atoms[i].X);
    maxX = std::max(maxX, m.Atoms[i].X);
    minY = std::min(minY, m.Atoms[i].Y);
    maxY = std::max(maxY, m.Atoms[i].Y);
  }
  double w = maxX - minX;
  EXPECT_NEAR(maxX, (w + 1) / 2, 1e-5);
  EXPECT_NEAR(minY + maxY, 0, 1e-5);
  EXPECT_GT(m.ViewSize, 2);
  EXPECT_NEAR(m.ZMax, -m.ZMin, 1e-9);
}

struct TMergeCase {
  const char *First, *Second;
};

class MergedMolecule : public testing::TestWithParam<TMergeCase> {};

// The first file is locked and the second set beside it, clear of it: their boxes the gap
// apart along x, no atom of one within the gap of an atom of the other.
TEST_P(MergedMolecule, LocksTheFirstAndKeepsTheSecondClear) {
  TMolecule m{ShippedFig()};
  TScriptedHost host;
  ASSERT_EQ(LoadMolecule(m, TestDataFile(std::string("mol/") + GetParam().First), host), ioOK);
  const int s = m.AtomCount;
  ASSERT_EQ(LoadMolecule(m, TestDataFile(std::string("mol/") + GetParam().Second), host), ioOK);
  ASSERT_GT(m.AtomCount, s);
  for (int i = 1; i <= m.AtomCount; ++i) EXPECT_EQ((m.Atoms[i].Flags & afLocked) != 0, i <= s) << i;
  double oldMaxX = -1e9, newMinX = 1e9, closest = 1e9;
  for (int i = 1; i <= s; ++i) oldMaxX = std::max(oldMaxX, m.Atoms[i].X);
  for (int i = s + 1; i <= m.AtomCount; ++i) newMinX = std::min(newMinX, m.Atoms[i].X);
  for (int i = 1; i <= s; ++i)
    for (int j = s + 1; j <= m.AtomCount; ++j) closest = std::min(closest, m.Distance(i, j));
  EXPECT_NEAR(newMinX - oldMaxX, MergedMoleculeGap, 1e-4);
  EXPECT_GE(closest, MergedMoleculeGap - 1e-4);
  // The rotation centre is the centroid of the new molecule.
  TVec3 sum;
  for (int i = s + 1; i <= m.AtomCount; ++i) sum += m.Position(i);
  EXPECT_NEAR(m.CentreX, sum.X / (m.AtomCount - s), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Pairs, MergedMolecule,
                         testing::Values(TMergeCase{"ethane.mmff.mol", "benzene.mmff.mol"},
                                         TMergeCase{"acetic_acid.start.mol", "methylamine.start.mol"},
                                         TMergeCase{"methylamine.start.mol", "caffeine.start.mol"}));

TEST_F(MoleculeLoader, MDLHydrogenRequestsAddHydrogens) {
  std::string text =
      "n\np\nc\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 C   0  0  0  3  0  0  0  0  0  0  0  0\n"
      "    1.5000    0.0000    0.0000 C   0  0  0  4  0  0  0  0  0  0  0  0\n"
      "  1  2  1  0\nM  END\n";
  ASSERT_EQ(LoadMolecule(m, WriteTempFile("h.mol", text), host), ioOK);
  ASSERT_EQ(m.AtomCount, 7);  // two hydrogens on the first carbon, three on the second
  int onFirst = 0;
  for (int b = 1; b <= m.BondCount; ++b)
    if (m.Bonds[b].Atom1 == 1 && m.Atoms[m.Bonds[b].Atom2].Element == 1) ++onFirst;
  EXPECT_EQ(onFirst, 2);
  for (int i = 1; i <= m.AtomCount; ++i) EXPECT_EQ(m.Atoms[i].Flags, 0) << i;
  for (int b = 2; b <= m.BondCount; ++b) EXPECT_NEAR(m.BondLength(b), 1.09, 1e-4);
}

TEST_F(MoleculeLoader, ReadErrorIsReportedAsNumberedMessage) {
  EXPECT_EQ(LoadMolecule(m, "/nonexistent-vexa/x.mol", host), ioFileNotFound);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_NE(host.Messages[0].Text.find("does not exist"), std::string::npos);
}

}  // namespace
