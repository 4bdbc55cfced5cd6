/*
 * Runs CalculateCharges on small hand-typed molecules with a two-entry force-field file and checks
 * the charges, the marks left and the text shown to the user. A test builds its atoms, sets afMark
 * on those to be calculated, makes the call, then reads the results from the atoms and from the
 * messages the host collected. ChargeInputsKey is tested apart, without a file, by comparing the
 * key before and after a single change.
 */
#include "energy/charges.h"
#include "energy/forcefield.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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

// A typed methane, its carbon first; returns the carbon.
int AddMethane(TAtoms& m, double x) {
  const int c = AddTestAtom(m, x, 0, 0, 6);
  m.Atoms[c].AtomType = 1;
  // The hydrogens follow their carbon directly, as c + 1 to c + 4, and the tests address them that
  // way.
  for (int k = 0; k < 4; ++k) {
    const int h = AddTestAtom(m, x + 1, k, 0, 1);
    m.Atoms[h].AtomType = 15;
    m.AppendBond(c, h, 0);
  }
  return c;
}

class Charges : public testing::Test {
 protected:
  TAtoms m{ShippedFig()};
  TScriptedHost host;
  std::string file = WriteTempFile("ENERGY.FIG", Increments);
  // Needs the path above, so it must stay declared after file.
  TForceFieldFile forceField{file};
  void SetUp() override { host.MessageFile = HomeDataFile("VEXA.MSG"); }
  void TearDown() override { std::filesystem::remove_all(std::filesystem::path(file).parent_path()); }

  int Methane(double x) { return AddMethane(m, x); }
};

TEST_F(Charges, MethaneSumsItsIncrementsByType) {
  const int c = Methane(0);
  m.SetFlags(afMark);
  ASSERT_TRUE(CalculateCharges(m, forceField, host));
  // The file lists type 15 before type 1, so -0.06 belongs to the carbon: four bonds give it -0.24
  // and each hydrogen 0.06, which sum to zero.
  EXPECT_NEAR(m.Atoms[c].Charge, 4 * -0.06, 1e-6);
  for (int h = c + 1; h <= c + 4; ++h) EXPECT_NEAR(m.Atoms[h].Charge, 0.06, 1e-6);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_NE(host.Messages[0].Text.find("Every bond found its parameters"), std::string::npos);
  EXPECT_EQ(m.CountFlagged(afMark), 0);
}

TEST_F(Charges, OnlyMarkedMoleculesChangeAndUnknownBondsAreReported) {
  const int first = Methane(0), second = Methane(10);
  // The second methane stays unmarked; were it calculated, this would become -0.24.
  m.Atoms[second].Charge = 0.5;
  const int n = AddTestAtom(m, 20, 0, 0, 7);  // untyped: its bond finds no entry
  m.AppendBond(first, n, 0);
  // Marks atoms 1 to 5 but not the nitrogen, atom 11: a bond with only one marked end is still
  // reported.
  for (int i = first; i <= first + 4; ++i) m.Atoms[i].Flags |= afMark;
  ASSERT_TRUE(CalculateCharges(m, forceField, host));
  EXPECT_NEAR(m.Atoms[second].Charge, 0.5, 1e-12);
  EXPECT_NEAR(m.Atoms[first].Charge, 4 * -0.06, 1e-6);
  const std::string& text = host.Messages.back().Text;
  EXPECT_NE(text.find("at least one bond found no parameters"), std::string::npos);
  // The box names the bond and its atoms with their types, so that the user can find them.
  EXPECT_NE(text.find("Bond 1-11 between atom 1 (C sp3) and atom 11 (N, untyped)."), std::string::npos)
      << text;
}

TEST_F(Charges, AtMostFiveUnknownBondsAreNamed) {
  const int c = Methane(0);
  // The nitrogens are atoms 6 to 12, so the bonds named are 1-6 to 1-10, while 1-11 and 1-12 are
  // the "2 more".
  for (int k = 0; k < 7; ++k) m.AppendBond(c, AddTestAtom(m, 5, k, 0, 7), 0);
  m.SetFlags(afMark);
  ASSERT_TRUE(CalculateCharges(m, forceField, host));
  const std::string& text = host.Messages.back().Text;
  EXPECT_NE(text.find("Bond 1-10 "), std::string::npos) << text;
  EXPECT_EQ(text.find("Bond 1-11 "), std::string::npos) << text;
  EXPECT_NE(text.find("And 2 more."), std::string::npos) << text;
}

// The charge key follows what charges are calculated from, and nothing else.
TEST(ChargeKey, ChangesWithTheAtomsOnly) {
  struct TCase {
    const char* Change;
    std::function<void(TAtoms&)> Apply;
    // False for the charge as well: it is what the calculation writes, so a key that took it in
    // would change with each new result.
    bool KeyChanges;
  };
  const TCase cases[] = {
      {"an atom moves",
       [](TAtoms& a) {
         a.SetPosition(2, {5, 5, 5});
       },
       false},
      {"a charge changes", [](TAtoms& a) { a.Atoms[1].Charge = 0.7; }, false},
      {"an atom is selected", [](TAtoms& a) { a.Atoms[3].Flags |= afSelected; }, false},
      {"an element changes", [](TAtoms& a) { a.Atoms[2].Element = 9; }, true},
      {"a type changes", [](TAtoms& a) { a.Atoms[1].AtomType = 2; }, true},
      {"an atom is added", [](TAtoms& a) { AddTestAtom(a, 9, 9, 9, 8); }, true},
      {"an atom is deleted", [](TAtoms& a) { a.Atoms[5].Flags |= afDeleted; }, true},
      {"a bond is forced double", [](TAtoms& a) { a.Bonds[1].Order = 2; }, true},
      {"a bond is deleted", [](TAtoms& a) { a.Bonds[2].Flags |= afDeleted; }, true},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Change);
    // A fresh methane for each case, so that no change carries over into the next.
    TAtoms atoms(ShippedFig());
    AddMethane(atoms, 0);
    const std::uint64_t before = ChargeInputsKey(atoms);
    t.Apply(atoms);
    EXPECT_EQ(ChargeInputsKey(atoms) != before, t.KeyChanges);
  }
}

TEST_F(Charges, FileFailuresChangeNothingAndClearTheMarks) {
  const int c = Methane(0);
  m.Atoms[c].Charge = 0.25;
  struct TCase {
    std::string Text;
    const char* Message;
  };
  // An empty Text stands for a file that does not exist; the second announces one entry over the
  // limit, and the third breaks off inside the first of its two entries.
  for (const TCase& t : {TCase{"", "could not be opened"}, TCase{"201 bonds\n", "more than 200"},
                         TCase{"2 bonds\n15 1 340.0\n", "bond section is damaged"}}) {
    SCOPED_TRACE(t.Message);
    const std::string name =
        t.Text.empty() ? "/nonexistent-vexa/ENERGY.FIG" : WriteTempFile("ENERGY.FIG", t.Text);
    // Set again in each round, since the failed call of the round before has cleared them.
    m.SetFlags(afMark);
    TForceFieldFile damaged(name);
    EXPECT_FALSE(CalculateCharges(m, damaged, host));
    EXPECT_NE(host.Messages.back().Text.find(t.Message), std::string::npos);
    EXPECT_NEAR(m.Atoms[c].Charge, 0.25, 1e-12);
    EXPECT_EQ(m.CountFlagged(afMark), 0);
    if (!t.Text.empty()) std::filesystem::remove_all(std::filesystem::path(name).parent_path());
  }
}

}  // namespace
