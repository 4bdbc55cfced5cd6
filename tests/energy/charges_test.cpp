#include "energy/charges.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// Methane's bond (carbon type 1, hydrogen 15) listed the other way round, so the increments
// must follow the types; and an amine bond.
const char* const Increments =
    "2 bonds\n"
    "15 1 340.0 1.09 0.06 -0.06\n"
    "1 8 400.0 1.47 0.27 -0.27\n";

class Charges : public testing::Test {
 protected:
  TAtoms m{ShippedFig()};
  TScriptedHost host;
  std::string file = WriteTempFile("ENERGY.FIG", Increments);
  void SetUp() override { host.MessageFile = HomeDataFile("VEXA.MSG"); }
  void TearDown() override { std::filesystem::remove_all(std::filesystem::path(file).parent_path()); }

  // A methane: carbon 1 and hydrogens 2..5.
  int Methane(double x) {
    const int c = AddTestAtom(m, x, 0, 0, 6);
    m.Atoms[c].AtomType = 1;
    for (int k = 0; k < 4; ++k) {
      const int h = AddTestAtom(m, x + 1, k, 0, 1);
      m.Atoms[h].AtomType = 15;
      m.AppendBond(c, h, 0);
    }
    return c;
  }
};

TEST_F(Charges, MethaneSumsItsIncrementsByType) {
  const int c = Methane(0);
  m.SetFlags(afMark);
  ASSERT_TRUE(CalculateCharges(m, file, host));
  EXPECT_NEAR(m.Atoms[c].Charge, 4 * -0.06, 1e-6);
  for (int h = c + 1; h <= c + 4; ++h) EXPECT_NEAR(m.Atoms[h].Charge, 0.06, 1e-6);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_NE(host.Messages[0].Text.find("Every bond found its parameters"), std::string::npos);
  EXPECT_EQ(m.CountFlagged(afMark), 0);
}

TEST_F(Charges, OnlyMarkedMoleculesChangeAndUnknownBondsAreReported) {
  const int first = Methane(0), second = Methane(10);
  m.Atoms[second].Charge = 0.5;
  const int n = AddTestAtom(m, 20, 0, 0, 7);  // untyped: its bond finds no entry
  m.AppendBond(first, n, 0);
  for (int i = first; i <= first + 4; ++i) m.Atoms[i].Flags |= afMark;
  ASSERT_TRUE(CalculateCharges(m, file, host));
  EXPECT_NEAR(m.Atoms[second].Charge, 0.5, 1e-12);
  EXPECT_NEAR(m.Atoms[first].Charge, 4 * -0.06, 1e-6);
  EXPECT_NE(host.Messages.back().Text.find("at least one bond found no parameters"), std::string::npos);
}

TEST_F(Charges, FileFailuresChangeNothingAndClearTheMarks) {
  const int c = Methane(0);
  m.Atoms[c].Charge = 0.25;
  struct TCase {
    std::string Text;
    const char* Message;
  };
  for (const TCase& t : {TCase{"", "could not be opened"}, TCase{"201 bonds\n", "more than 200"},
                         TCase{"2 bonds\n15 1 340.0\n", "bond section is damaged"}}) {
    SCOPED_TRACE(t.Message);
    const std::string name =
        t.Text.empty() ? "/nonexistent-vexa/ENERGY.FIG" : WriteTempFile("ENERGY.FIG", t.Text);
    m.SetFlags(afMark);
    EXPECT_FALSE(CalculateCharges(m, name, host));
    EXPECT_NE(host.Messages.back().Text.find(t.Message), std::string::npos);
    EXPECT_NEAR(m.Atoms[c].Charge, 0.25, 1e-12);
    EXPECT_EQ(m.CountFlagged(afMark), 0);
    if (!t.Text.empty()) std::filesystem::remove_all(std::filesystem::path(name).parent_path());
  }
}

}  // namespace
