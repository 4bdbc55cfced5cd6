/*
 * Loads view settings in two layers, the factory file first and then the user's stored values over
 * it, and checks what each layer leaves in the model and the preferences. The fixture's Load runs
 * both against an in-memory store, so a test writes keys into the store, loads, and reads m and
 * App. Saving is checked by loading into a fresh model. The last test covers the recent files
 * list, which uses the same kind of store.
 */
#include "document/viewsettings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/ioerror.h"
#include "document/model.h"
#include "files/settingsstore.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

class ViewSettings : public testing::Test {
 protected:
  int Load() { return LoadViewSettings(m, App, HomeDataFile("VEXAVIEW.FIG"), store); }
  TModel m{ShippedFig()};
  TAppPreferences App;
  TMemorySettings store;
};

TEST_F(ViewSettings, FactoryFileReadsCompletely) {
  ASSERT_EQ(Load(), ioOK);
  // The file gives degrees; the model holds radians.
  EXPECT_NEAR(m.StereoAngle, 3.0 * M_PI / 180, 1e-12);
  EXPECT_EQ(m.StereoOffset, 400);
  EXPECT_TRUE(m.ShadeCue);
  EXPECT_FALSE(m.Perspective);
  EXPECT_TRUE(m.Autotype);
  EXPECT_EQ(App.EnergyUnits, "kcal/mol");
  EXPECT_DOUBLE_EQ(App.ConvergenceCriterion, 0.01);
  EXPECT_EQ(App.BrookhavenFiles, 1);
  EXPECT_TRUE(App.UpdateEveryIteration);
  EXPECT_FALSE(App.UpdateEveryChange);
  // A dark background, light labels; carbon grey, oxygen red, hydrogen white.
  EXPECT_LT((m.BackgroundColour & 0xFF) + (m.BackgroundColour >> 8 & 0xFF), 80u);
  EXPECT_GT(m.LabelColour & 0xFF, 200u);
  EXPECT_EQ(m.Colours[12] & 0xFF, 255u);
  EXPECT_EQ(m.Colours[15], 0xFFFFFFu);
  EXPECT_EQ(m.DefaultColours[8], m.Colours[8]);
  // The sixteen drawing colours are all different.
  for (int a = 0; a < 16; ++a)
    for (int b = a + 1; b < 16; ++b)
      EXPECT_NE(m.Colours[static_cast<std::size_t>(a)], m.Colours[static_cast<std::size_t>(b)]);
}

TEST_F(ViewSettings, UserValuesOverrideTheFactoryOnes) {
  store.WriteBool("Display", "Perspective", true);
  store.WriteInteger("Preferences", "Colour 5", -1);  // -1: keep the factory colour
  store.WriteInteger("Preferences", "Colour 6", 0x123456);
  store.WriteString("Minimiser", "Energy units", "kJ/mol");
  ASSERT_EQ(Load(), ioOK);
  EXPECT_TRUE(m.Perspective);
  // Has to be checked before the next load, which writes the factory units into the same App.
  EXPECT_EQ(App.EnergyUnits, "kJ/mol");
  TModel factory{ShippedFig()};
  TMemorySettings empty;
  ASSERT_EQ(LoadViewSettings(factory, App, HomeDataFile("VEXAVIEW.FIG"), empty), ioOK);
  EXPECT_EQ(m.Colours[5], factory.Colours[5]);
  EXPECT_EQ(m.Colours[6], 0x123456u);
  // Blue is the highest of the three colour bytes and red the lowest, so 0x123456 has blue 0x12.
  // The buffer's palette must follow the loaded colours.
  EXPECT_EQ(m.Buffer.ColourBlue[6], 0x12);
}

TEST_F(ViewSettings, UpdatingKeepsTheFactoryValueUnlessStored) {
  ASSERT_EQ(Load(), ioOK);
  EXPECT_TRUE(App.UpdateEveryIteration);
  // A stored 0 means neither kind of updating and must not be taken for a missing key, which keeps
  // the factory value.
  store.WriteInteger("Minimiser", "Updating", 0);
  ASSERT_EQ(Load(), ioOK);
  EXPECT_FALSE(App.UpdateEveryIteration);
  EXPECT_FALSE(App.UpdateEveryChange);
}

TEST_F(ViewSettings, SavedValuesReadBackTheSame) {
  ASSERT_EQ(Load(), ioOK);
  m.StereoAngle = 0.1234;
  m.Highlights = false;
  // Index 20 reads back below as DefaultColours[4], that is 16 + 4.
  m.SetColour(20, 0xABCDEF);
  App.UpdateEveryChange = true;
  App.ScaleFactor = 4.1868;
  App.MinimiserMethod = 2;
  SaveViewSettings(m, App, store);
  // One number holds both flags. UpdateEveryIteration is still on from the factory file, yet 2 is
  // stored, so UpdateEveryChange takes precedence.
  EXPECT_EQ(store.ReadInteger("Minimiser", "Updating", -1), 2);
  EXPECT_EQ(store.ReadInteger("Minimiser", "Method", -1), 2);
  // Emptied so that the values checked below can come only from the store or the file.
  App = TAppPreferences{};
  TModel again{ShippedFig()};
  ASSERT_EQ(LoadViewSettings(again, App, HomeDataFile("VEXAVIEW.FIG"), store), ioOK);
  EXPECT_DOUBLE_EQ(again.StereoAngle, 0.1234);  // radians in the store, degrees in the file
  EXPECT_FALSE(again.Highlights);
  EXPECT_EQ(again.DefaultColours[4], 0xABCDEFu);
  EXPECT_DOUBLE_EQ(App.ScaleFactor, 4.1868);
  EXPECT_TRUE(App.UpdateEveryChange);
  EXPECT_EQ(App.MinimiserMethod, 2);
  // A stored method out of range reads as automatic.
  store.WriteInteger("Minimiser", "Method", 7);
  ASSERT_EQ(LoadViewSettings(again, App, HomeDataFile("VEXAVIEW.FIG"), store), ioOK);
  EXPECT_EQ(App.MinimiserMethod, 0);
}

TEST_F(ViewSettings, BrokenFileStopsBeforeTheUserValues) {
  std::string text = ReadWholeFile(HomeDataFile("VEXAVIEW.FIG"));
  text.replace(text.find("3.0"), 3, "abc");
  store.WriteBool("Display", "Perspective", true);
  EXPECT_EQ(LoadViewSettings(m, App, WriteTempFile("VEXAVIEW.FIG", text), store), ioInvalidNumber);
  // The store says true, but the error ends the load before the store is applied.
  EXPECT_FALSE(m.Perspective);
  EXPECT_EQ(LoadViewSettings(m, App, "/nonexistent-vexa/VEXAVIEW.FIG", store), ioFileNotFound);
}

TEST(History, RecentFiles) {
  THistory h;
  for (const char* f : {"a.mol", "b.mol", "a.mol"}) h.Add(f);
  // The newest name stands last; adding a.mol again moves it there instead of listing it twice.
  EXPECT_EQ(h.Entries, (std::vector<std::string>{"b.mol", "a.mol"}));
  for (const char* f : {"c.mol", "d.mol", "e.mol", "f.mol"}) h.Add(f);
  // Five names at most: the sixth, f.mol, pushes out b.mol, the oldest.
  EXPECT_EQ(h.Entries, (std::vector<std::string>{"a.mol", "c.mol", "d.mol", "e.mol", "f.mol"}));
  h.Add("F.mol");  // letter case makes another entry
  EXPECT_EQ(h.Entries.back(), "F.mol");
  EXPECT_EQ(h.Entries.size(), 5u);

  TMemorySettings store;
  store.WriteString("History List", "File 1", "one.mol");
  store.WriteString("History List", "File 3", " ");  // a single blank: skipped
  store.WriteString("History List", "File 4", "four.mol");
  store.WriteString("History List", "File 5", "five.mol");
  THistory loaded;
  loaded.Load(store);
  EXPECT_EQ(loaded.Entries, (std::vector<std::string>{"one.mol", "four.mol", "five.mol"}));
  loaded.Save(store);
  // Saving numbers the entries afresh, so the gap left by the blank closes and four.mol moves from
  // File 4 to File 2.
  EXPECT_EQ(store.ReadString("History List", "File 2", ""), "four.mol");
  // A shorter list leaves no stale entries behind.
  loaded.Entries.pop_back();
  // Two names are written over a store that held up to File 5; if the later keys still held names,
  // the next load would bring five.mol back.
  loaded.Save(store);
  THistory again;
  again.Load(store);
  EXPECT_EQ(again.Entries, (std::vector<std::string>{"one.mol", "four.mol"}));
}

}  // namespace
