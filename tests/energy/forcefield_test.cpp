#include "energy/forcefield.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fmt/core.h>

#include "base/textreader.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

// Two bond entries, one angle, one torsion and a van der Waals table whose lower triangle
// disagrees with the upper one.
std::string EnergyText(int bondCount = 2) {
  std::string s = fmt::format("{} bonds\n", bondCount);
  s += "6 1 400.0 1.47 -0.27 0.07  C-N\n";
  s += "1 15 340.0 1.09 0.00 0.06\n";
  for (int k = 2; k < bondCount; ++k) s += "20 20 1 1 0 0\n";
  s += "2\n1 1 1 0.015 109.5\n15 1 15 0.5 90.0\n";
  s += "1\n1 6 0.3 -2\n";
  for (int i = 0; i <= 10; ++i) {
    for (int j = 1; j <= 10; ++j) s += i == 0 ? fmt::format("{}.0 ", j) : fmt::format("{} ", i * 100 + j);
    s += "\n";
  }
  return s;
}

TForceField Read(const std::string& text, int sections = esAll, TEnergyFileResult expected = efOK) {
  TTextReader r(text);
  TForceField ff;
  EXPECT_EQ(ReadEnergyFile(r, sections, ff), expected);
  return ff;
}

TEST(ForceField, BondLookupKeepsIncrementsWithTheirTypes) {
  const TForceField ff = Read(EnergyText());
  const TBondParameters nc = BondParameters(ff, 6, 1);
  EXPECT_TRUE(nc.Known);
  EXPECT_FLOAT_EQ(nc.K, 400);
  EXPECT_FLOAT_EQ(nc.QAtom1, -0.27f);  // the nitrogen, listed first, keeps q1
  EXPECT_FLOAT_EQ(nc.QAtom2, 0.07f);
  const TBondParameters cn = BondParameters(ff, 1, 6);  // reversed: q1 goes to the second atom
  EXPECT_FLOAT_EQ(cn.QAtom1, 0.07f);
  EXPECT_FLOAT_EQ(cn.QAtom2, -0.27f);
  const TBondParameters unknown = BondParameters(ff, 2, 3);
  EXPECT_FALSE(unknown.Known);
  EXPECT_FLOAT_EQ(unknown.K, 300);
  EXPECT_FLOAT_EQ(unknown.R0, 1.5f);
}

TEST(ForceField, AngleLookupAndDefaults) {
  const TForceField ff = Read(EnergyText());
  const TAngleParameters hch = AngleParameters(ff, 15, 1, 15);  // never from the file
  EXPECT_TRUE(hch.Known);
  EXPECT_FLOAT_EQ(hch.K, 0.012f);
  EXPECT_FLOAT_EQ(hch.Theta0, 109.47f);
  EXPECT_FLOAT_EQ(AngleParameters(ff, 1, 1, 1).Theta0, 109.5f);
  const TAngleParameters unknown = AngleParameters(ff, 1, 2, 6);
  EXPECT_FALSE(unknown.Known);
  EXPECT_FLOAT_EQ(unknown.K, 0.02f);
  EXPECT_FLOAT_EQ(unknown.Theta0, 120.0f);  // the centre's default
  EXPECT_FLOAT_EQ(AngleParameters(ff, 1, 20, 1).Theta0, 109.5f);
}

TEST(ForceField, TorsionLookupIgnoresTheEnds) {
  const TForceField ff = Read(EnergyText());
  const TTorsionParameters t = TorsionParameters(ff, 6, 1);
  EXPECT_TRUE(t.Known);
  EXPECT_FLOAT_EQ(t.V, 0.3f);
  EXPECT_EQ(t.N, -2);
  const TTorsionParameters d = TorsionParameters(ff, 2, 2);
  EXPECT_FALSE(d.Known);
  EXPECT_FLOAT_EQ(d.V, 0.1f);
  EXPECT_EQ(d.N, 3);
}

// Entries for finer types and for one bond order come before the plain ones; a reader
// without them sees the plain entries first, and the words are text after the numbers.
TEST(ForceField, FinerTypesOrderWordsAndAnyEnds) {
  std::string text = "5 bonds\n";
  text += "2 2 684.0 1.333 0 0  MMFF 2-2\n";
  text += "2 2 382.0 1.450 0 0 single  conjugated\n";
  text += "31 2 393.5 1.423 0.08 -0.08\n";
  text += "2 8 599.0 1.313 0 0 double\n";
  text += "2 15 372.1 1.083 -0.15 0.15\n";
  text += "4\n1 2 11 0.03 122.0\n0 2 0 0.02 117.0\n15 31 33 0.015 121.0\n32 31 33 0.05 107.0\n";
  text += "2\n2 2 6.0 -2\n2 2 1.0 -2 single\n";
  for (int i = 0; i <= 10; ++i) text += "1 1 1 1 1 1 1 1 1 1\n";
  const TForceField ff = Read(text);
  ASSERT_EQ(ff.Bonds.size(), 5u);
  EXPECT_EQ(ff.Bonds[0].Order, 0);  // a comment is no order
  EXPECT_EQ(ff.Bonds[1].Order, 1);

  struct TBondCase {
    TParamKey a, b;
    int order;
    float r0, q1;
    bool known;
  };
  for (const TBondCase& c : {
           TBondCase{{2}, {2}, 2, 1.333f, 0, true},            // the double bond
           TBondCase{{2}, {2}, 1, 1.450f, 0, true},            // the conjugated single bond
           TBondCase{{2}, {2}, 0, 1.333f, 0, true},            // order unknown: the plain entry
           TBondCase{{2, 31}, {2}, 1, 1.423f, 0.08f, true},    // the finer type first
           TBondCase{{2}, {2, 31}, 1, 1.423f, -0.08f, true},   // its increment stays with it
           TBondCase{{2, 32}, {15}, 1, 1.083f, -0.15f, true},  // no entry for 32: the atom type
           TBondCase{{2}, {8}, 1, 1.5f, 0, false},             // only a double bond is listed
       }) {
    const TBondParameters p = BondParameters(ff, c.a, c.b, c.order);
    EXPECT_EQ(p.Known, c.known) << c.a.Fine << " " << c.b.Fine << " order " << c.order;
    EXPECT_FLOAT_EQ(p.R0, c.r0) << c.a.Fine << " " << c.b.Fine << " order " << c.order;
    EXPECT_FLOAT_EQ(p.QAtom1, c.q1) << c.a.Fine << " " << c.b.Fine << " order " << c.order;
  }

  struct TAngleCase {
    TParamKey a, c, b;
    float theta0, k;
  };
  for (const TAngleCase& c : {
           TAngleCase{{1}, {2}, {11}, 122.0f, 0.03f},             // named ends
           TAngleCase{{1}, {2}, {6}, 117.0f, 0.02f},              // any ends
           TAngleCase{{15}, {2}, {1}, 120.0f, 0.012f},            // hydrogen: the program's value
           TAngleCase{{15}, {2, 31}, {6, 33}, 121.0f, 0.015f},    // a finer centre's own hydrogen angle
           TAngleCase{{2, 32}, {2, 31}, {6, 33}, 107.0f, 0.05f},  // the ring angle
           TAngleCase{{15}, {2, 32}, {2, 31}, 120.0f, 0.012f},    // nothing for 32: as type 2
       }) {
    const TAngleParameters p = AngleParameters(ff, c.a, c.c, c.b);
    EXPECT_TRUE(p.Known);
    EXPECT_FLOAT_EQ(p.Theta0, c.theta0) << c.a.Type << "-" << c.c.Type << "/" << c.c.Fine << "-" << c.b.Type;
    EXPECT_FLOAT_EQ(p.K, c.k) << c.a.Type << "-" << c.c.Type << "/" << c.c.Fine << "-" << c.b.Type;
  }
  EXPECT_FALSE(AngleParameters(ff, 1, 3, 1).Known);  // no entry of any kind for the centre

  EXPECT_FLOAT_EQ(TorsionParameters(ff, {2}, {2}, 2).V, 6.0f);
  EXPECT_FLOAT_EQ(TorsionParameters(ff, {2}, {2}, 1).V, 1.0f);
  EXPECT_FLOAT_EQ(TorsionParameters(ff, 2, 2).V, 6.0f);
}

TEST(ForceField, VanDerWaalsTableIsSymmetric) {
  const TForceField ff = Read(EnergyText());
  EXPECT_FLOAT_EQ(ff.VdwRadius[3], 3.0f);
  EXPECT_FLOAT_EQ(ff.VdwWell[1][2], 102);
  EXPECT_FLOAT_EQ(ff.VdwWell[2][1], 102);  // line 2's own value (201) is overwritten
  EXPECT_FLOAT_EQ(ff.VdwWell[7][7], 707);
}

TEST(ForceField, LimitsAndReadErrors) {
  Read(EnergyText(201), esAll, efTooManyBonds);
  Read(EnergyText(200), esAll, efOK);
  std::string text = EnergyText();
  Read(text.substr(0, text.size() - 40), esAll, efReadError);
  Read("2\n6 1 x 1 0 0\n", esAll, efReadError);
  // A client that needs only the table skips the rest line by line.
  const TForceField vdw = Read(EnergyText(), esVdw);
  EXPECT_TRUE(vdw.Bonds.empty());
  EXPECT_FLOAT_EQ(vdw.VdwWell[2][1], 102);
  TForceField ff;
  EXPECT_EQ(ReadEnergyFile("/nonexistent-vexa/ENERGY.FIG", esAll, ff), efOpenError);
}

// A program reads its force field once: the parameters stay when the file goes, and a
// file damaged after its bonds still serves the clients that need only those.
TEST(ForceFieldFile, ReadOnceAndServedBySection) {
  const std::string whole = WriteTempFile("ENERGY.FIG", EnergyText());
  TForceFieldFile file(whole);
  const TForceField* ff = file.Parameters(esAll);
  ASSERT_NE(ff, nullptr);
  std::filesystem::remove(whole);
  EXPECT_EQ(file.Parameters(esVdw), ff);
  EXPECT_FLOAT_EQ(ff->VdwWell[2][1], 102);
  EXPECT_EQ(file.Failure(), efOK);

  std::string text = EnergyText();
  TForceFieldFile cut(WriteTempFile("ENERGY.FIG", text.substr(0, text.size() - 40)));
  EXPECT_NE(cut.Parameters(esBonds | esAngles | esTorsions), nullptr);
  EXPECT_EQ(cut.Parameters(esVdw), nullptr);
  EXPECT_EQ(cut.Failure(), efReadError);

  TForceFieldFile missing("/nonexistent-vexa/ENERGY.FIG");
  EXPECT_EQ(missing.Parameters(esBonds), nullptr);
  EXPECT_EQ(missing.Failure(), efOpenError);
}

TEST(ForceField, ChargesFromBondIncrements) {
  const TForceField ff = Read(EnergyText());
  TAtoms a{ShippedFig()};
  const int n = AddTestAtom(a, 0, 0, 0, 7), c = AddTestAtom(a, 1.47, 0, 0, 6), h = AddTestAtom(a, 2, 1, 0, 1),
            o = AddTestAtom(a, 3, 0, 0, 8);
  a.Atoms[n].AtomType = 6;
  a.Atoms[c].AtomType = 1;
  a.Atoms[h].AtomType = 15;
  a.Atoms[o].AtomType = -11;  // the sign plays no part
  a.Atoms[o].Charge = 5;      // recomputed from zero
  a.AppendBond(c, n, 0);      // listed the other way round in the file
  a.AppendBond(c, h, 0);
  a.AppendBond(c, o, 0);  // no parameters: adds nothing
  EXPECT_EQ(AssignIncrementCharges(a, ff), 1);
  EXPECT_FLOAT_EQ(float(a.Atoms[n].Charge), -0.27f);
  EXPECT_FLOAT_EQ(float(a.Atoms[c].Charge), 0.07f + 0.0f);
  EXPECT_FLOAT_EQ(float(a.Atoms[h].Charge), 0.06f);
  EXPECT_DOUBLE_EQ(a.Atoms[o].Charge, 0);
}

TEST(ForceField, VanDerWaalsClasses) {
  EXPECT_EQ(VdwClassOfElement(1), 1);
  EXPECT_EQ(VdwClassOfElement(6), 2);
  EXPECT_EQ(VdwClassOfElement(11), 2);
  EXPECT_EQ(VdwClassOfElement(16), 6);
  EXPECT_EQ(VdwClassOfElement(17), 7);
  EXPECT_EQ(VdwClassOfElement(30), 6);
  EXPECT_EQ(VdwClassOfElement(53), 9);
  EXPECT_EQ(VdwClassOfElement(54), NoVdwClass);
  TAtoms a{ShippedFig()};
  const int n = AddTestAtom(a, 0, 0, 0, 7), hn = AddTestAtom(a, 1, 0, 0, 1), c = AddTestAtom(a, 2, 0, 0, 6),
            hc = AddTestAtom(a, 3, 0, 0, 1);
  a.AppendBond(hn, n, 0);
  a.AppendBond(c, hc, 0);
  const std::vector<int> classes = VdwClasses(a);
  EXPECT_EQ(classes[static_cast<std::size_t>(hn)], 10);  // a polar hydrogen
  EXPECT_EQ(classes[static_cast<std::size_t>(hc)], 1);
  EXPECT_EQ(classes[static_cast<std::size_t>(n)], 3);
}

}  // namespace
