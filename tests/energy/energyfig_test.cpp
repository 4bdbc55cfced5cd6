// The shipped force-field file, data/ENERGY.FIG, against the reference molecules: every
// bond and angle of a typed molecule finds parameters, the ideal values match the
// MMFF94-minimised geometries, and the bond-increment charges match MMFF94's charges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "energy/finetypes.h"
#include "energy/forcefield.h"
#include "energy/minimiser.h"
#include "energy/typing.h"
#include "files/molfile.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

TForceFieldFile& ShippedFile() {
  static TForceFieldFile file(HomeDataFile("ENERGY.FIG"));
  return file;
}

TForceField ShippedForceField() {
  const TForceField* ff = ShippedFile().Parameters(esAll);
  EXPECT_NE(ff, nullptr);
  return ff ? *ff : TForceField{};
}

TEST(ShippedEnergyFile, ReadsWithinLimitsWithSaneValues) {
  const TForceField ff = ShippedForceField();
  ASSERT_FALSE(ff.Bonds.empty());
  ASSERT_FALSE(ff.Angles.empty());
  ASSERT_FALSE(ff.Torsions.empty());
  EXPECT_LE(ff.Bonds.size(), std::size_t(MaxBondEntries));
  EXPECT_LE(ff.Angles.size(), std::size_t(MaxAngleEntries));
  EXPECT_LE(ff.Torsions.size(), std::size_t(MaxTorsionEntries));

  // A key listed twice (with the same order word) would leave its second entry unreachable.
  std::set<std::tuple<int, int, int>> bonds, torsions;
  std::set<std::tuple<int, int, int>> angles;
  for (const TBondEntry& e : ff.Bonds) {
    EXPECT_TRUE(bonds.insert({std::min(e.T1, e.T2), std::max(e.T1, e.T2), e.Order}).second)
        << e.T1 << "-" << e.T2;
    // kcal/mol/A^2 and angstrom: a bond between 0.9 and 2.2 A, stiffer than 100.
    EXPECT_GT(e.K, 100) << e.T1 << "-" << e.T2;
    EXPECT_GT(e.R0, 0.9) << e.T1 << "-" << e.T2;
    EXPECT_LT(e.R0, 2.2) << e.T1 << "-" << e.T2;
  }
  for (const TAngleEntry& e : ff.Angles) {
    EXPECT_TRUE(angles.insert({std::min(e.TA, e.TB), e.TC, std::max(e.TA, e.TB)}).second)
        << e.TA << "-" << e.TC << "-" << e.TB;
    // kcal/mol/degree^2: about 0.005 to 0.05 (not per radian^2, not MMFF's md A/rad^2).
    EXPECT_GT(e.K, 0.005) << e.TA << "-" << e.TC << "-" << e.TB;
    EXPECT_LT(e.K, 0.05) << e.TA << "-" << e.TC << "-" << e.TB;
    EXPECT_GE(e.Theta0, 85) << e.TA << "-" << e.TC << "-" << e.TB;
    EXPECT_LE(e.Theta0, 180) << e.TA << "-" << e.TC << "-" << e.TB;
  }
  for (const TTorsionEntry& e : ff.Torsions) {
    EXPECT_TRUE(torsions.insert({std::min(e.TB, e.TC), std::max(e.TB, e.TC), e.Order}).second)
        << e.TB << "-" << e.TC;
    EXPECT_GE(e.V, 0) << e.TB << "-" << e.TC;
    EXPECT_LE(e.V, 10) << e.TB << "-" << e.TC;
    EXPECT_TRUE(std::abs(e.N) >= 1 && std::abs(e.N) <= 3) << e.TB << "-" << e.TC;
  }
}

// The van der Waals table as written, lower triangle included (the reader mirrors the
// upper one, so only the text shows a disagreement).
TEST(ShippedEnergyFile, VanDerWaalsTableIsSymmetricAndPhysical) {
  std::istringstream text(ReadWholeFile(HomeDataFile("ENERGY.FIG")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 11u);
  double well[10][10];
  for (int i = 0; i < 10; ++i) {
    std::istringstream row(lines[lines.size() - 10 + std::size_t(i)]);
    for (int j = 0; j < 10; ++j) ASSERT_TRUE(row >> well[i][j]) << "row " << i + 1;
  }
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      EXPECT_DOUBLE_EQ(well[i][j], well[j][i]) << i + 1 << "," << j + 1;
      EXPECT_GT(well[i][j], 0) << i + 1 << "," << j + 1;
    }
  const TForceField ff = ShippedForceField();
  for (int c = 1; c <= VdwClassCount; ++c) {
    // Hydrogens on N and O (class 10) are small, so that hydrogen bonds can form.
    EXPECT_GT(ff.VdwRadius[std::size_t(c)], c == 10 ? 0.5f : 1.4f) << c;
    EXPECT_LT(ff.VdwRadius[std::size_t(c)], 2.5f) << c;
  }
  // Heavier halogens are larger and stickier; polar hydrogens the smallest atoms.
  EXPECT_LT(ff.VdwRadius[10] + ff.VdwRadius[4], 2.8f);  // N-H...O=C at 2.9 A attracts
  EXPECT_LT(ff.VdwRadius[7], ff.VdwRadius[8]);
  EXPECT_LT(ff.VdwWell[7][7], ff.VdwWell[8][8]);
  EXPECT_LE(ff.VdwRadius[10], ff.VdwRadius[1]);
}

// The reference molecules, with what the shipped file is known not to cover.
struct TReference {
  const char* Name;
  int UnknownBonds = 0, UnknownAngles = 0;  // what the typing leaves without parameters
  bool ChargesComparable = true;
  int LongBonds = 0;  // bonds whose ideal length misses the reference (reasons below)
};

const TReference References[] = {
    {"acetate"},
    {"acetic_acid"},
    {"acetylene"},
    {"ala_dipeptide"},
    {"alanine"},
    {"benzene"},
    {"butadiene"},
    {"caffeine"},
    // MMFF types these oxygens as carboxylate oxygens with -0.5 formal charge each: the
    // reference's total charge is -1, so no neutral set of increments comes closer than
    // 1/3 e per atom, and its C=O bonds are 1.40 A long (the real molecule's 1.16 A is
    // the file's).
    {"carbon_dioxide", 0, 0, false, 2},
    {"chlorobenzene"},
    {"cyclohexane"},
    {"dimethyl_methylphosphonate"},
    {"ethane"},
    {"glycine_zwitterion"},
    {"imidazole"},
    {"methylamine"},
    {"n_methylacetamide"},
    {"propanoate"},
    {"pyridine"},
    {"pyrrole"},
    {"styrene"},
    {"thiazole"},
};

std::vector<double> ReferenceCharges(const std::string& name);

class ShippedFileOnMolecule : public testing::TestWithParam<TReference> {
 protected:
  void SetUp() override {
    TScriptedHost host;
    ASSERT_EQ(LoadModelFile(Atoms, TestDataFile(std::string("mol/") + GetParam().Name + ".mmff.mol"), host),
              0);
    AssignAtomTypes(Atoms);
    Keys = ParameterKeys(Atoms);
    Neighbours.assign(std::size_t(Atoms.AtomCount) + 1, {});
    for (int b = 1; b <= Atoms.BondCount; ++b) {
      Neighbours[std::size_t(Atoms.Bonds[b].Atom1)].push_back(Atoms.Bonds[b].Atom2);
      Neighbours[std::size_t(Atoms.Bonds[b].Atom2)].push_back(Atoms.Bonds[b].Atom1);
    }
  }
  int Type(int atom) const { return std::abs(int(Atoms.Atoms[atom].AtomType)); }
  TParamKey Key(int atom) const { return Keys[std::size_t(atom)]; }
  int OrderBetween(int i, int j) const {
    for (int b = 1; b <= Atoms.BondCount; ++b)
      if ((Atoms.Bonds[b].Atom1 == i && Atoms.Bonds[b].Atom2 == j) ||
          (Atoms.Bonds[b].Atom1 == j && Atoms.Bonds[b].Atom2 == i))
        return Atoms.EffectiveBondOrder(b);
    return 0;
  }
  double Distance(int i, int j) const {
    const TAtomRec &a = Atoms.Atoms[i], &b = Atoms.Atoms[j];
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
  }
  double AngleDegrees(int a, int c, int b) const {
    const double ab = Distance(a, b), ac = Distance(a, c), bc = Distance(b, c);
    const double cosine = (ac * ac + bc * bc - ab * ab) / (2 * ac * bc);
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180 / M_PI;
  }

  TAtoms Atoms{ShippedFig()};
  std::vector<TParamKey> Keys;
  std::vector<std::vector<int>> Neighbours;
  const TForceField Ff = ShippedForceField();
};

// Every bond finds its parameters; the ideal lengths lie within 0.05 A of the
// MMFF94-minimised geometry, apart from the bonds the reference lists as misfits, and
// within 0.02 A on average.
TEST_P(ShippedFileOnMolecule, BondsAreKnownAndNearTheirIdealLength) {
  int unknown = 0, misfits = 0, fitting = 0;
  double sum = 0;
  for (int b = 1; b <= Atoms.BondCount; ++b) {
    const int i = Atoms.Bonds[b].Atom1, j = Atoms.Bonds[b].Atom2;
    const TBondParameters p = BondParameters(Ff, Key(i), Key(j), Atoms.EffectiveBondOrder(b));
    if (!p.Known) {
      ++unknown;
      continue;
    }
    const double error = std::abs(Distance(i, j) - p.R0);
    if (error > 0.05) {
      ++misfits;
      continue;
    }
    sum += error;
    ++fitting;
  }
  EXPECT_EQ(unknown, GetParam().UnknownBonds);
  EXPECT_EQ(misfits, GetParam().LongBonds);
  if (fitting > 0) {
    EXPECT_LT(sum / fitting, 0.02);
  }
}

// Every angle finds its parameters.
TEST_P(ShippedFileOnMolecule, AnglesAreKnown) {
  int unknown = 0;
  for (int c = 1; c <= Atoms.AtomCount; ++c) {
    const std::vector<int>& n = Neighbours[std::size_t(c)];
    for (std::size_t p = 0; p < n.size(); ++p)
      for (std::size_t q = p + 1; q < n.size(); ++q)
        unknown += !AngleParameters(Ff, Key(n[p]), Key(c), Key(n[q])).Known;
  }
  EXPECT_EQ(unknown, GetParam().UnknownAngles);
}

// Minimised from the perturbed start geometry with the shipped file, the molecule comes
// within 0.02 A (bond lengths) and 3 degrees (bond angles) RMSD of its MMFF94 minimum,
// and every charge within 0.05 e of MMFF94's, ions included.
TEST_P(ShippedFileOnMolecule, MinimisedGeometryAndChargesMatchMmff) {
  TAtoms start{ShippedFig()};
  TScriptedHost host;
  ASSERT_EQ(LoadModelFile(start, TestDataFile(std::string("mol/") + GetParam().Name + ".start.mol"), host),
            0);
  AssignAtomTypes(start);
  start.SetFlags(afMark);
  TMinimiser m({}, host);
  m.Setup(start, false, ShippedFile());
  ASSERT_FALSE(m.Error);
  m.Run();
  ASSERT_EQ(m.System().AtomCount(), Atoms.AtomCount);
  auto distance = [&m](int i, int j) {
    const TMinAtom &a = m.System().Atoms[std::size_t(i)], &b = m.System().Atoms[std::size_t(j)];
    return std::sqrt((a.X - b.X) * (a.X - b.X) + (a.Y - b.Y) * (a.Y - b.Y) + (a.Z - b.Z) * (a.Z - b.Z));
  };
  double bonds = 0, angles = 0;
  int angleCount = 0;
  for (int b = 1; b <= Atoms.BondCount; ++b) {
    const int i = Atoms.Bonds[b].Atom1, j = Atoms.Bonds[b].Atom2;
    bonds += std::pow(distance(i, j) - Distance(i, j), 2);
  }
  for (int c = 1; c <= Atoms.AtomCount; ++c) {
    const std::vector<int>& n = Neighbours[std::size_t(c)];
    for (std::size_t p = 0; p < n.size(); ++p)
      for (std::size_t q = p + 1; q < n.size(); ++q) {
        const double ac = distance(n[p], c), bc = distance(n[q], c), ab = distance(n[p], n[q]);
        const double angle = std::acos(std::clamp((ac * ac + bc * bc - ab * ab) / (2 * ac * bc), -1.0, 1.0));
        angles += std::pow(angle * 180 / M_PI - AngleDegrees(n[p], c, n[q]), 2);
        ++angleCount;
      }
  }
  if (GetParam().LongBonds == 0) {
    EXPECT_LT(std::sqrt(bonds / Atoms.BondCount), 0.02);
  }
  if (angleCount > 0) {
    EXPECT_LT(std::sqrt(angles / angleCount), 3.0);
  }
  if (!GetParam().ChargesComparable) return;
  const std::vector<double> expected = ReferenceCharges(GetParam().Name);
  for (int i = 1; i <= m.System().AtomCount(); ++i)
    EXPECT_NEAR(m.System().Atoms[std::size_t(i)].Charge, expected[std::size_t(i - 1)], 0.05) << "atom " << i;
}

// Every torsion (one parameter set per middle bond) finds its parameters.
TEST_P(ShippedFileOnMolecule, TorsionsAreKnown) {
  int unknown = 0;
  for (int b = 1; b <= Atoms.BondCount; ++b) {
    const int i = Atoms.Bonds[b].Atom1, j = Atoms.Bonds[b].Atom2;
    const std::size_t ends =
        (Neighbours[std::size_t(i)].size() - 1) * (Neighbours[std::size_t(j)].size() - 1);
    if (ends > 0 && !TorsionParameters(Ff, Key(i), Key(j), OrderBetween(i, j)).Known) unknown += int(ends);
  }
  EXPECT_EQ(unknown, 0);
}

// MMFF94 partial charges of a reference molecule (NAME.mmff.charges: atom, element,
// MMFF94 type, charge), in atom order.
std::vector<double> ReferenceCharges(const std::string& name) {
  std::istringstream text(ReadWholeFile(TestDataFile("mol/" + name + ".mmff.charges")));
  std::vector<double> charges;
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string atom, element, type;
    double charge;
    if (fields >> atom >> element >> type >> charge) charges.push_back(charge);
  }
  return charges;
}

// Bond-increment charges within 0.05 e per atom, on average, of MMFF94's; their sum is the
// molecule's charge.
TEST_P(ShippedFileOnMolecule, ChargesMatchMmff) {
  const std::vector<double> expected = ReferenceCharges(GetParam().Name);
  ASSERT_EQ(std::size_t(Atoms.AtomCount), expected.size());
  EXPECT_EQ(AssignIncrementCharges(Atoms, Ff), GetParam().UnknownBonds);
  if (!GetParam().ChargesComparable) return;
  double sum = 0, total = 0, expectedTotal = 0;
  for (int i = 1; i <= Atoms.AtomCount; ++i) {
    sum += std::abs(Atoms.Atoms[i].Charge - expected[std::size_t(i - 1)]);
    total += Atoms.Atoms[i].Charge;
    expectedTotal += expected[std::size_t(i - 1)];
  }
  EXPECT_LT(sum / Atoms.AtomCount, 0.05);
  EXPECT_NEAR(total, std::round(expectedTotal), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(ShippedEnergyFile, ShippedFileOnMolecule, testing::ValuesIn(References),
                         [](const testing::TestParamInfo<TReference>& info) { return info.param.Name; });

}  // namespace
