// Undo and redo of edits: each step taken back gives the very file the model saved to
// before it, and re-applied the one after; a new edit drops what was undone; the memory
// of the history stays within its bound.

#include "model/history.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/host.h"
#include "edit/edit.h"
#include "edit/openmodel.h"
#include "files/molfile.h"
#include "model/molecule.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

// States are compared by the text a save would write, so a difference that the text does not carry
// goes unnoticed here.
std::string Saved(const TMolecule& m) { return FormatMolText(m, ExcludeForSave); }

class Undo : public testing::Test {
 protected:
  void SetUp() override {
    TSilentHost host;
    ASSERT_EQ(LoadMolecule(m, TestDataFile("mol/caffeine.mmff.mol"), host), 0);
    m.ClearFlags(0xFF);
    // The history was built on the still empty model; starting it afresh on the loaded one keeps
    // the load from being a step, on which the CanUndo checks rely.
    History.Reset();
  }
  TMolecule m{ShippedFig()};
  // Built from m, so it must stay declared after it: members are constructed in order of
  // declaration.
  TAtomsHistory History{m};
};

struct TEditCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* Name;
  std::function<void(TMolecule&)> Edit;
};

class UndoEdit : public Undo, public testing::WithParamInterface<TEditCase> {};

TEST_P(UndoEdit, UndoneToTheSaveBeforeAndRedoneToTheSaveAfter) {
  const std::string before = Saved(m);
  GetParam().Edit(m);
  const std::string after = Saved(m);
  // An edit without effect on the text would let the undo checks below pass for nothing.
  ASSERT_NE(after, before) << "the edit changed nothing";
  ASSERT_TRUE(History.Record());
  EXPECT_FALSE(History.Record()) << "nothing changed since";
  ASSERT_TRUE(History.Undo());
  EXPECT_EQ(Saved(m), before);
  EXPECT_FALSE(History.CanUndo());
  ASSERT_TRUE(History.Redo());
  EXPECT_EQ(Saved(m), after);
  EXPECT_FALSE(History.CanRedo());
  ASSERT_TRUE(History.Undo());
  EXPECT_EQ(Saved(m), before);
}

// The order matters: UndoAllThenRedoAll runs these on one molecule, each on what the ones before
// it left, while UndoEdit gives each a fresh one.
const TEditCase EditCases[] = {TEditCase{"AddAtom", [](TMolecule& m) { AddAtom(m, 1, 8, 0); }},
                               TEditCase{"DeleteFragment", [](TMolecule& m) { DeleteFragment(m, 1); }},
                               TEditCase{"DragHalf",
                                         [](TMolecule& m) {
                                           // Half rounds down: with 25 atoms, 1 to 12 are locked
                                           // and 13 to 25 stay put, so the shape changes and not
                                           // just the place.
                                           for (int i = 1; i <= m.AtomCount / 2; ++i)
                                             m.Atoms[i].Flags |= afLocked;
                                           m.RotateY(afLocked, 0, 0.7);
                                           m.TranslateX(afLocked, 1.5);
                                         }},
                               TEditCase{"MakeBond", [](TMolecule& m) { MakeBond(m, 1, 24); }},
                               TEditCase{"Paste",
                                         [](TMolecule& m) {
                                           TAtoms clipboard{ShippedFig()};
                                           m.SetFlags(afSelected);
                                           m.CopyFlaggedTo(clipboard, afSelected);
                                           clipboard.CopyFlaggedTo(m, afSelected);
                                         }},
                               TEditCase{"SetElement", [](TMolecule& m) { m.Atoms[3].Element = 16; }},
                               TEditCase{"CompactAfterDelete", [](TMolecule& m) {
                                           // No Record comes between the two calls, so one undo
                                           // has to reverse both.
                                           DeleteAtom(m, 2);
                                           m.CompactStorage();
                                         }}};

INSTANTIATE_TEST_SUITE_P(Edits, UndoEdit, testing::ValuesIn(EditCases),
                         [](const testing::TestParamInfo<TEditCase>& info) { return info.param.Name; });

// Every edit in turn, all taken back to the first file and all redone to the last, each
// state on the way the file saved at it.
TEST_F(Undo, UndoAllThenRedoAll) {
  // states[k] is the text after k edits and states[0] the loaded file, so seven edits give eight
  // states.
  std::vector<std::string> states{Saved(m)};
  for (const TEditCase& edit : EditCases) {
    edit.Edit(m);
    ASSERT_TRUE(History.Record()) << edit.Name;
    states.push_back(Saved(m));
  }
  // Runs from 7 down to 1 and expects states[6] to states[0]; k is unsigned, so the loop must end
  // before k - 1 would wrap round.
  for (std::size_t k = states.size() - 1; k > 0; --k) {
    ASSERT_TRUE(History.Undo());
    ASSERT_EQ(Saved(m), states[k - 1]) << "undone to step " << k - 1;
  }
  EXPECT_FALSE(History.CanUndo());
  for (std::size_t k = 1; k < states.size(); ++k) {
    ASSERT_TRUE(History.Redo());
    ASSERT_EQ(Saved(m), states[k]) << "redone to step " << k;
  }
  EXPECT_FALSE(History.CanRedo());
}

TEST_F(Undo, ANewEditDropsWhatWasUndone) {
  const std::string original = Saved(m);
  m.Atoms[1].Element = 7;
  History.Record();
  const std::string first = Saved(m);
  m.TranslateX(0, 2.0);
  History.Record();
  History.Undo();
  EXPECT_EQ(Saved(m), first);
  EXPECT_TRUE(History.CanRedo());
  AddAtom(m, 5, 1, 0);
  History.Record();
  EXPECT_FALSE(History.CanRedo());
  EXPECT_FALSE(History.Redo());
  // Two steps are left, the element change and the added atom, so a third undo has to fail.
  History.Undo();
  EXPECT_EQ(Saved(m), first);
  History.Undo();
  EXPECT_EQ(Saved(m), original);
  EXPECT_FALSE(History.Undo());
}

TEST_F(Undo, SelectionAndWorkMarksAreNoStep) {
  m.Atoms[4].Flags |= afSelected | afMark | afLocked | afHidden;
  EXPECT_FALSE(History.Record());
  m.SortDrawOrder(1, m.AtomCount);
  EXPECT_FALSE(History.Record());
}

// A protein-sized model: a hundred drags of all its atoms are all kept within the default
// bound; a small bound drops the oldest steps first and always keeps the latest.
TEST(UndoMemory, TheBoundHoldsOnALargeModel) {
  TMolecule big{ShippedFig()};
  // Lays the atoms out on a grid of 100 by 100: i = 250 gives x = 50, y = 2.
  for (int i = 0; i < 10000; ++i) AddTestAtom(big, i % 100, i / 100, 0);
  TAtomsHistory roomy(big);
  for (int k = 0; k < 100; ++k) {
    big.TranslateX(0, 0.1);
    ASSERT_TRUE(roomy.Record());
  }
  EXPECT_EQ(roomy.UndoSteps(), 100u);
  EXPECT_LE(roomy.Bytes(), TAtomsHistory::DefaultMaxBytes);

  const std::size_t bound = 2u << 20;
  TAtomsHistory tight(big, bound);
  for (int k = 0; k < 20; ++k) {
    big.TranslateY(0, 0.1);
    ASSERT_TRUE(tight.Record());
    EXPECT_LE(tight.Bytes(), bound);
  }
  EXPECT_GE(tight.UndoSteps(), 1u);
  // Fewer than 20 shows that the bound did drop steps; otherwise the Bytes checks would prove
  // little.
  EXPECT_LT(tight.UndoSteps(), 20u);
  // Atom 1 started at y = 0, so it is near 2.0 after 20 drags and near 1.9 after the undo.
  const double y = big.Atoms[1].Y;
  ASSERT_TRUE(tight.Undo());
  EXPECT_NEAR(big.Atoms[1].Y, y - 0.1, 1e-12);
}

}  // namespace
