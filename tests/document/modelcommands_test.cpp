#include "document/modelcommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "document/editor.h"
#include "energy/forcefield.h"
#include "energy/minimiser.h"
#include "files/molfile.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

class ModelCommands : public testing::Test {
 protected:
  // Two molecules: O-H (atoms 1, 2; bond 1) and C-C-C (atoms 3-5; bonds 2, 3).
  void SetUp() override {
    TModel& m = e.Model;
    AddTestAtom(m, 0, 0, 0, 8);
    AddTestAtom(m, 0.96, 0, 0, 1);
    AddTestAtom(m, 5, 0, 0, 6);
    AddTestAtom(m, 6.5, 0, 0, 6);
    AddTestAtom(m, 7.0, 1.4, 0, 6);
    m.AppendBond(1, 2, 1);
    m.AppendBond(3, 4, 1);
    m.AppendBond(4, 5, 1);
    e.StartHistory();
  }
  int Live() const {
    int n = 0;
    for (int i = 1; i <= e.Model.AtomCount; ++i) n += !IsDeleted(e.Model.Atoms[i].Flags);
    return n;
  }
  double Distance(int a, int b) const {
    const TVec3 d = e.Model.Position(a) - e.Model.Position(b);
    return std::sqrt(Dot(d, d));
  }
  TModelEditor e{ShippedFig()};
  TAtoms clipboard{ShippedFig()};
};

TEST_F(ModelCommands, CutAndPasteAreEachOneUndoStep) {
  SelectFragment(e, 4);
  CutSelection(e, clipboard);
  EXPECT_EQ(Live(), 2);
  EXPECT_EQ(clipboard.AtomCount, 3);
  Paste(e, clipboard);
  EXPECT_EQ(Live(), 5);
  for (int i = 1; i <= e.Model.AtomCount; ++i) {  // the pasted atoms alone are selected
    if (IsDeleted(e.Model.Atoms[i].Flags)) continue;
    EXPECT_EQ((e.Model.Atoms[i].Flags & afSelected) != 0, i > 5) << i;
  }
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(Live(), 2);
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(Live(), 5);
  EXPECT_FALSE(e.Modified);
}

TEST_F(ModelCommands, DeleteFragmentTakesWholeMoleculesOrNothing) {
  EXPECT_FALSE(DeleteFragment(e, 0));  // nothing selected: no change, no step
  EXPECT_FALSE(e.Undo());
  ToggleAtomSelection(e, 5);
  ASSERT_TRUE(DeleteFragment(e, 0));  // the selected atom's whole molecule
  EXPECT_EQ(Live(), 2);
  ASSERT_TRUE(DeleteFragment(e, 2));
  EXPECT_EQ(Live(), 0);
  EXPECT_EQ(e.Model.CountFlagged(afMark), 0);
}

TEST_F(ModelCommands, BondLengthAndRotationMoveTheSecondSide) {
  ChangeBondLength(e, 2, 1.54);
  EXPECT_NEAR(Distance(3, 4), 1.54, 1e-5);
  EXPECT_NEAR(Distance(4, 5), std::hypot(0.5, 1.4), 1e-5);  // atom 5 went with atom 4
  ChangeBondLength(e, 2, 1e6);
  EXPECT_NEAR(Distance(3, 4), 20.0, 1e-4);
  ChangeBondLength(e, 2, -1);  // no length: nothing changes
  EXPECT_NEAR(Distance(3, 4), 20.0, 1e-4);

  const double before = Distance(3, 5);
  RotateAboutBondBy(e, 2, 180);  // atom 5 turns about the 3-4 axis (along x): mirrored
  EXPECT_NEAR(e.Model.Position(5).Y, -1.4, 1e-4);
  EXPECT_NEAR(Distance(3, 5), before, 1e-4);
  ASSERT_TRUE(e.Undo());
  EXPECT_NEAR(e.Model.Position(5).Y, 1.4, 1e-4);
}

// A reference molecule opened in an editor that types it, every atom marked for a
// calculation; and the shipped force field.
class MarkedMolecule : public testing::Test {
 protected:
  void Open(const std::string& name) {
    ASSERT_EQ(LoadModelFile(e.Model, TestDataFile("mol/" + name), host), 0);
    e.Model.Autotype = true;
    e.StartHistory();
    e.Model.SetFlags(afMark);
  }
  TModelEditor e{ShippedFig()};
  TScriptedHost host;
  TForceFieldFile forceField{HomeDataFile("ENERGY.FIG")};
};

TEST_F(MarkedMolecule, ChargesAreOneStep) {
  Open("acetic_acid.start.mol");
  ASSERT_TRUE(CalculateMarkedCharges(e, forceField, host));
  double total = 0, largest = 0;
  for (int i = 1; i <= e.Model.AtomCount; ++i) {
    total += e.Model.Atoms[i].Charge;
    largest = std::max(largest, std::fabs(double(e.Model.Atoms[i].Charge)));
  }
  EXPECT_NEAR(total, 0.0, 1e-5);  // increments move charge along bonds: a neutral molecule stays so
  EXPECT_GT(largest, 0.3);        // the carbonyl and hydroxyl oxygens
  EXPECT_TRUE(e.Modified);
  ASSERT_TRUE(e.Undo());
  for (int i = 1; i <= e.Model.AtomCount; ++i) EXPECT_EQ(e.Model.Atoms[i].Charge, 0.0f) << i;
}

// Replace original: the minimised coordinates go onto the same atoms as one undo step; a
// molecule edited meanwhile is replaced by the minimiser's atoms instead.
TEST_F(MarkedMolecule, ReplaceWithMinimisedKeepsTheAtomsOrAppendsTheResult) {
  Open("ethane.start.mol");
  const TVec3 start = e.Model.Position(3);
  TMinimiser m({}, host);
  m.Setup(e.Model, false, forceField);
  ASSERT_FALSE(m.Error);
  m.Run();
  ReplaceWithMinimised(e, m);
  ASSERT_EQ(e.Model.AtomCount, 8);
  EXPECT_EQ(e.Model.Position(3).X, m.System().Atoms[3].X);
  EXPECT_NE(e.Model.Position(3).X, start.X);
  EXPECT_EQ(e.Model.CountFlagged(afMark), 0);
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.Model.Position(3).X, start.X);

  e.Model.SetFlags(afMark);
  e.Model.Atoms[8].Flags |= afDeleted;  // an edit during the run
  ReplaceWithMinimised(e, m);
  int live = 0;
  for (int i = 1; i <= e.Model.AtomCount; ++i) live += !IsDeleted(e.Model.Atoms[i].Flags);
  EXPECT_EQ(live, 8);  // the minimiser's eight atoms, in place of the seven left
}

}  // namespace
