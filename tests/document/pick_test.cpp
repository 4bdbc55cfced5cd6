/*
 * Checks how a model turns window positions into atoms and bonds: by a click near one, or by
 * dragging a rectangle. The fixture projects three carbons on a horizontal line to x = 200, 230
 * and 290 at y = 150, and the tests' pixel positions all follow from these.
 */
#include <gtest/gtest.h>

#include "document/model.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

class Picking : public testing::Test {
 protected:
  void SetUp() override {
    m.SetViewport({0, 0, 400, 300});  // 30 pixels per angstrom, origin (200, 150)
    for (double x : {0.0, 1.0, 3.0}) {
      int i = m.AppendAtom();
      m.Atoms[i].X = x;
      m.Atoms[i].Element = 6;
    }
    m.AppendBond(1, 2, 2);
    m.AppendBond(2, 3, 0);
    // Picking works on projected positions, so this has to come after the coordinates are set.
    m.Project();
  }
  TModel m{ShippedFig()};
};

TEST_F(Picking, NearestAtomWithinRange) {
  EXPECT_EQ(m.PickAtom(203, 151), 1);
  EXPECT_EQ(m.PickAtom(231, 150), 2);
  EXPECT_EQ(m.PickAtom(215, 150), 1);  // a tie: the earlier atom stays
  EXPECT_EQ(m.PickAtom(200, 260), 0);  // 110 pixels away: nothing
  m.Atoms[1].Flags = afHidden;
  EXPECT_EQ(m.PickAtom(203, 151), 2);
  // Assignment also clears afHidden. The ribbon flag alone does not stop an atom being picked; it
  // does once ShowRibbons is on.
  m.Atoms[1].Flags = afRibbon;
  EXPECT_EQ(m.PickAtom(203, 151), 1);
  m.ShowRibbons = true;
  EXPECT_EQ(m.PickAtom(203, 151), 2);
}

TEST_F(Picking, BondsByTheirMidpoint) {
  EXPECT_EQ(m.PickBond(215, 150), 1);
  EXPECT_EQ(m.PickBond(260, 152), 2);
  m.Bonds[2].Flags = afDeleted;
  // With bond 2 deleted, bond 1 is nearest, its midpoint 45 pixels away at x = 215.
  EXPECT_EQ(m.PickBond(260, 152), 1);
  EXPECT_EQ(m.BondTipText(1), "Bond    1 D  Atoms 1 - 2");
  EXPECT_EQ(m.BondTipText(2), "Bond    2 -  Atoms 2 - 3");
}

TEST_F(Picking, RubberBandSelection) {
  m.SelectInRect(190, 140, 240, 160, false);
  EXPECT_EQ(m.CountFlagged(afSelected), 2);
  EXPECT_TRUE(m.Bonds[1].Flags & afSelected);
  // Bond 2 has only atom 2 inside the rectangle, and a bond needs both ends in.
  EXPECT_FALSE(m.Bonds[2].Flags & afSelected);
  m.SelectInRect(280, 140, 300, 160, true);  // with Ctrl: added
  EXPECT_EQ(m.CountFlagged(afSelected), 3);
  m.SelectInRect(280, 140, 300, 160, false);
  EXPECT_EQ(m.CountFlagged(afSelected), 1);
}

}  // namespace
