/*
 * Exercises the document model through its annotations, picked atoms, distance monitors, colours,
 * residues, texts and snapshots. Every case starts from an empty model with a viewport of 200 by
 * 100, and those that need atoms place them first. Annotations and picked atoms are numbered from
 * 1, and an anchor of 0 means no atom. The snapshot case also needs the order kept: Rewind has
 * nothing to return to until Snapshot has succeeded.
 */
#include "document/model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/snapshot.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

class Document : public testing::Test {
 protected:
  void SetUp() override { m.SetViewport({0, 0, 200, 100}); }
  int Add(double x, double y, double z, int element = 6) { return AddTestAtom(m, x, y, z, element); }
  TModel m{ShippedFig()};
  TScriptedHost host;
};

TEST_F(Document, AnnotationSlotsAreNotReused) {
  for (int k = 0; k < 10; ++k) m.AddAnnotation("note", 10, 10, 0);
  EXPECT_EQ(m.AnnotationCount, 10);
  m.DeleteAnnotation(4);
  EXPECT_FALSE(m.Annotations[4]);
  m.AddAnnotation("one more", 10, 10, 0);
  // Deleting empties slot 4 without lowering the count, so an eleventh annotation must neither
  // raise the count nor move into the gap.
  EXPECT_EQ(m.AnnotationCount, 10);
  EXPECT_FALSE(m.Annotations[4]);
  m.ResetDocument();
  m.AddAnnotation("again", 10, 10, 0);
  // Only the reset starts the numbering again.
  EXPECT_EQ(m.AnnotationCount, 1);
}

TEST_F(Document, AnnotationStandsWhereTheUserClicked) {
  int a = Add(1, 0, 0);
  m.Project();
  m.AddAnnotation("here", 140, 30, a);  // the atom is at (110, 50) on screen
  const TAnnotation& n = *m.Annotations[1];
  EXPECT_TRUE(n.Arrow);
  EXPECT_EQ(n.AnchorAtom, a);
  // Offsets run from the atom to the click in model units: 140 - 110 = 30 across and 30 - 50 = -20
  // down, each divided by its scale.
  EXPECT_DOUBLE_EQ(n.OffsetX, 30 / m.ScaleX);
  EXPECT_DOUBLE_EQ(n.OffsetY, -20 / m.ScaleY);
  EXPECT_EQ(n.FontName, "Arial");
  m.AddAnnotation("free", 100, 50, 0);
  EXPECT_FALSE(m.Annotations[2]->Arrow);
  // Without an atom the offset counts from the middle of the viewport, here (100, 50), so a click
  // there gives 0.
  EXPECT_DOUBLE_EQ(m.Annotations[2]->OffsetX, 0);
}

TEST_F(Document, CalculationPickList) {
  // The second 7 takes the first one back, which leaves only 5.
  for (int a : {5, 7, 7}) m.PushCalcAtom(a);
  ASSERT_EQ(m.CalcCount, 1);
  EXPECT_EQ(m.CalcAtoms[1], 5);
  m.ClearCalculations();
  for (int a : {1, 2, 3, 4, 5}) m.PushCalcAtom(a);
  ASSERT_EQ(m.CalcCount, 4);
  // The list holds four, so the fifth pick pushes out the oldest and 2, 3, 4, 5 remain.
  EXPECT_EQ(m.CalcAtoms[1], 2);
  EXPECT_EQ(m.CalcAtoms[4], 5);
  m.PushCalcAtom(5);  // the fourth takes itself back
  EXPECT_EQ(m.CalcCount, 3);
}

TEST_F(Document, MonitorsAcrossFragments) {
  int a = Add(0, 0, 0), b = Add(1.5, 0, 0), c = Add(9, 0, 0);
  m.AppendBond(a, b, 0);
  m.AddMonitor(a, b);
  EXPECT_FALSE(m.InterFragmentMonitor);
  m.AddMonitor(b, c);
  EXPECT_TRUE(m.InterFragmentMonitor);
  m.AddMonitor(a, b);
  EXPECT_TRUE(m.InterFragmentMonitor);  // stays until cleared
  // Telling the fragments apart must leave no mark behind on the atoms.
  EXPECT_EQ(m.CountFlagged(afMark), 0);
  m.ClearMonitors();
  EXPECT_FALSE(m.InterFragmentMonitor);
  EXPECT_EQ(m.MonitorCount, 0);
  for (int k = 0; k < 12; ++k) m.AddMonitor(a, b);
  EXPECT_EQ(m.MonitorCount, MaxMonitors);
}

TEST_F(Document, CompactingClearsMonitors) {
  int a = Add(0, 0, 0), b = Add(1.5, 0, 0);
  m.AddMonitor(a, b);
  m.Atoms[a].Flags = afDeleted;
  // Compacting renumbers the atoms: b becomes atom 1, so a monitor that kept the old numbers would
  // point at the wrong atoms.
  m.CompactStorage();
  EXPECT_EQ(m.AtomCount, 1);
  EXPECT_EQ(m.MonitorCount, 0);
}

TEST_F(Document, ColoursReachTheRendererAndThePalette) {
  m.SetColour(3, 0x0000FF);  // red, as the settings store keeps it
  // Numbers from 16 up reach the default colours: 19 - 16 = 3.
  m.SetColour(19, 0x00FF00);
  EXPECT_EQ(m.Colours[3], 0x0000FFu);
  EXPECT_EQ(m.DefaultColours[3], 0x00FF00u);
  EXPECT_EQ(m.Buffer.ColourRed[3], 255);
  m.BackgroundColour = 0x010203;
  m.BuildPalette();
  // The palette has red in the high byte and the settings have it in the low one, so 0x0000FF
  // turns into 0xFF0000.
  EXPECT_EQ(m.Palette[3], 0xFF0000u);
  EXPECT_EQ(m.Palette[226], 0x030201u);
}

TEST_F(Document, ResiduesAndTexts) {
  int a = Add(0, 0, 0), b = Add(1, 0, 0);
  // Nothing is selected yet, so there is no residue to define.
  EXPECT_FALSE(m.DefineResidue('G'));
  m.Atoms[a].Flags = m.Atoms[b].Flags = afSelected;
  ASSERT_TRUE(m.DefineResidue('G'));
  EXPECT_EQ(m.Atoms[b].ResidueNumber, 1);
  EXPECT_EQ(m.Atoms[b].ResidueCode, 'G');
  EXPECT_EQ(m.ResidueText(b, ' '), "Residue    1 G");
  m.RemoveResidue();
  EXPECT_EQ(m.Atoms[b].ResidueNumber, 0);
  m.Atoms[a].AtomType = 1;
  m.Atoms[a].Charge = -0.25;
  m.Atoms[a].AtomName = "CA  ";
  // The charge is shown with one decimal; -0.25 lies exactly halfway and comes out as -0.2.
  EXPECT_EQ(m.AtomText(a, ' '), "Atom    1 C CA    1 -0.2");
  // An empty name and a type of 0 become blanks, so the columns stay in place.
  EXPECT_EQ(m.AtomText(b, '\t'), "Atom    2\tC\t    \t  \t 0.0");
}

TEST_F(Document, SnapshotAndRewind) {
  EXPECT_FALSE(Rewind(m, host));  // no snapshot yet: nothing is touched
  int a = Add(0, 0, 0);
  Add(1.5, 0, 0);
  m.AppendBond(1, 2, 0);
  EXPECT_EQ(m.AtomCount, 2);
  ASSERT_TRUE(Snapshot(m, "/some/folder/ethane.mol", host));
  const std::string file = m.SnapshotFile;
  EXPECT_NE(file.find("snapshot-ethane"), std::string::npos);
  // Both a moved atom and an added one must be gone after the rewind.
  m.Atoms[a].X = 50;
  Add(3, 0, 0);
  ASSERT_TRUE(Rewind(m, host));
  EXPECT_EQ(m.AtomCount, 2);
  EXPECT_EQ(m.BondCount, 1);
  EXPECT_NEAR(m.Distance(1, 2), 1.5, 1e-5);

  TModel other{ShippedFig()};  // another window with a file of the same name keeps its own snapshot
  ASSERT_TRUE(Snapshot(other, "/elsewhere/ethane.mol", host));
  EXPECT_NE(other.SnapshotFile, file);
  std::string gone;
  {
    TModel temporary{ShippedFig()};
    ASSERT_TRUE(Snapshot(temporary, "x.mol", host));
    // The name is copied because the model that holds it ends with this block.
    gone = temporary.SnapshotFile;
    ASSERT_TRUE(std::filesystem::exists(gone));
  }
  EXPECT_FALSE(std::filesystem::exists(gone)) << "a closed model leaves no snapshot behind";
}

}  // namespace
