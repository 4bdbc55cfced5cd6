/*
 * Builds molecules from SMILES strings through BuildSmilesModel and checks the finished model and
 * the error text. The fixture holds the model, force field, host and message that its Build helper
 * passes on, so a test gives just the string and then reads model and why. The success test
 * measures the result against a second embedding of the same string that is not minimised.
 */
#include "document/smilesmodel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "energy/forcefield.h"
#include "files/preferences.h"
#include "files/smiles.h"
#include "model/molecule.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

class SmilesModel : public testing::Test {
 protected:
  bool Build(const std::string& smiles) {
    return BuildSmilesModel(model, smiles, forceField, MinimiserSettingsFrom(TAppPreferences{}), host, why);
  }
  TMolecule model{ShippedFig()};
  TForceFieldFile forceField{HomeDataFile("ENERGY.FIG")};
  TScriptedHost host;
  std::string why;
};

// Acetic acid comes out typed, charged and minimised: its atoms have moved from where
// RDKit put them, and the carbonyl has a carbonyl's length.
TEST_F(SmilesModel, TypedChargedAndMinimised) {
  ASSERT_TRUE(Build("CC(=O)O")) << why;
  // Four heavy atoms from the string plus four hydrogens that the build adds.
  ASSERT_EQ(model.AtomCount, 8);
  double total = 0, moved = 0;
  TAtoms embedded{ShippedFig()};
  ASSERT_TRUE(AppendSmilesMolecule(embedded, "CC(=O)O", why));
  for (int i = 1; i <= model.AtomCount; ++i) {
    const int type = model.Atoms[i].AtomType;
    EXPECT_TRUE(type != 0 && type != 99) << "atom " << i << " type " << type;
    total += model.Atoms[i].Charge;
    const TVec3 d = model.Position(i) - embedded.Position(i);
    moved = std::max(moved, std::sqrt(Dot(d, d)));
    EXPECT_EQ(model.Atoms[i].Flags & afMark, 0) << i;
  }
  // A neutral molecule's charges cancel; the check on atom 3, the carbonyl oxygen, rules out a
  // zero sum from charges never set.
  EXPECT_NEAR(total, 0.0, 1e-5);
  EXPECT_NE(model.Atoms[3].Charge, 0.0);
  EXPECT_GT(moved, 1e-3);
  const TVec3 carbonyl = model.Position(2) - model.Position(3);
  EXPECT_NEAR(std::sqrt(Dot(carbonyl, carbonyl)), 1.21, 0.05);
}

TEST_F(SmilesModel, FailuresSayWhy) {
  EXPECT_FALSE(Build("C1CC"));
  EXPECT_NE(why.find("unclosed ring"), std::string::npos) << why;
  EXPECT_EQ(model.AtomCount, 0);

  // The string is valid here, so the failure must come from the file, and why has to name its
  // path.
  TForceFieldFile missing{"/nonexistent-vexa/ENERGY.FIG"};
  TMolecule other{ShippedFig()};
  EXPECT_FALSE(BuildSmilesModel(other, "CCO", missing, MinimiserSettingsFrom(TAppPreferences{}), host, why));
  EXPECT_NE(why.find("/nonexistent-vexa/ENERGY.FIG"), std::string::npos) << why;
}

}  // namespace
