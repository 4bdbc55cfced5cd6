#include "document/editor.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/modeldata.h"

namespace {

class Editor : public testing::Test {
 protected:
  void SetUp() override {
    e.Model.Autotype = true;
    e.StartHistory();
    e.Observers.push_back([this](unsigned what) { told.push_back(what); });
  }
  // A carbon with a hydrogen, as one user action of two changes.
  void AddMethylidyne() {
    e.BeginAction();
    const int c = AddTestAtom(e.Model, 0, 0, 0, 6);
    e.Changed(chTopology);
    const int h = AddTestAtom(e.Model, 1.09, 0, 0, 1);
    e.Model.AppendBond(c, h, 1);
    e.Changed(chTopology);
    e.EndAction();
  }
  TModelEditor e{ShippedFig()};
  std::vector<unsigned> told;
};

TEST_F(Editor, AnActionIsOneUndoStepTypedWhenRecorded) {
  AddMethylidyne();
  EXPECT_EQ(told, (std::vector<unsigned>{chTopology, chTopology}));
  ASSERT_EQ(e.Model.AtomCount, 2);
  EXPECT_NE(e.Model.Atoms[1].AtomType, 0);  // typed by the record, not by a later picture
  EXPECT_TRUE(e.Modified);

  ASSERT_TRUE(e.Undo());  // both changes go at once
  EXPECT_EQ(e.Model.AtomCount, 0);
  EXPECT_FALSE(e.Modified);  // back at the state opened
  EXPECT_EQ(told.back(), unsigned(chModel | chAnnotations));
  EXPECT_FALSE(e.Undo());

  ASSERT_TRUE(e.Redo());
  EXPECT_EQ(e.Model.AtomCount, 2);
  EXPECT_NE(e.Model.Atoms[1].AtomType, 0);
  EXPECT_TRUE(e.Modified);
  EXPECT_FALSE(e.Redo());
}

TEST_F(Editor, NestedActionsRecordAtTheOutermostEnd) {
  e.BeginAction();
  AddMethylidyne();  // an action inside an action
  AddTestAtom(e.Model, 5, 0, 0, 8);
  e.Changed(chTopology);
  e.EndAction();
  e.EndAction();  // one end too many changes nothing
  ASSERT_EQ(e.Model.AtomCount, 3);
  ASSERT_TRUE(e.Undo());
  EXPECT_EQ(e.Model.AtomCount, 0);
}

TEST_F(Editor, TheSavedStateClearsTheMark) {
  AddMethylidyne();
  e.MarkSaved();
  EXPECT_FALSE(e.Modified);
  e.Model.Atoms[2].Charge = 0.5;
  e.Changed(chAtoms);  // outside an action: a step of its own
  EXPECT_TRUE(e.Modified);
  ASSERT_TRUE(e.Undo());
  EXPECT_FALSE(e.Modified);
  EXPECT_EQ(e.Model.Atoms[2].Charge, 0.0);
  ASSERT_TRUE(e.Undo());
  EXPECT_TRUE(e.Modified);  // before the save
}

}  // namespace
