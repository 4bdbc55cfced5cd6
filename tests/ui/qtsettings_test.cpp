/*
 * Checks that settings written through one TQtSettings object come back from the ini file through
 * a second one, first as raw typed values and then as view preferences that pass through a model.
 * Both tests write to a file in a temporary folder and call Sync before a second object opens the
 * same path.
 */
#include "ui/qtsettings.h"

#include <gtest/gtest.h>

#include "document/model.h"
#include "document/viewsettings.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

TEST(QtSettings, ValuesSurviveTheFile) {
  const QString file = QString::fromStdString(MakeTempFolder() + "vexaview.ini");
  {
    TQtSettings store(file);
    store.WriteInteger("Color", "Background", 0x102030);
    store.WriteBool("Display", "Perspective", true);
    store.WriteFloat("SBS", "Angle", 0.0523);
    store.WriteString("History List", "File 1", "/home/user/my model.mol");
    store.Sync();
  }
  TQtSettings again(file);
  EXPECT_EQ(again.ReadInteger("Color", "Background", 0), 0x102030);
  EXPECT_TRUE(again.ReadBool("Display", "Perspective", false));
  EXPECT_DOUBLE_EQ(again.ReadFloat("SBS", "Angle", 0), 0.0523);
  EXPECT_EQ(again.ReadString("History List", "File 1", " "), "/home/user/my model.mol");
  EXPECT_EQ(again.ReadInteger("Minimiser", "Updating", -1), -1);  // missing: the default
}

TEST(QtSettings, PreferencesRoundTrip) {
  const QString file = QString::fromStdString(MakeTempFolder() + "vexaview.ini");
  TModel model{ShippedFig()};
  TAppPreferences app;
  TQtSettings store(file);
  ASSERT_EQ(LoadViewSettings(model, app, HomeDataFile("VEXAVIEW.FIG"), store), 0);
  // Flipping the loaded value, instead of setting a fixed one, makes it differ from what a plain
  // load gives, so the last comparison fails if nothing was stored.
  model.ShadeCue = !model.ShadeCue;
  model.SetColour(2, 0x00AA00);
  SaveViewSettings(model, app, store);
  store.Sync();
  TModel reloaded{ShippedFig()};
  TQtSettings fromFile(file);
  ASSERT_EQ(LoadViewSettings(reloaded, app, HomeDataFile("VEXAVIEW.FIG"), fromFile), 0);
  EXPECT_EQ(reloaded.ShadeCue, model.ShadeCue);
  EXPECT_EQ(reloaded.Colours[2], 0x00AA00u);
}

}  // namespace
