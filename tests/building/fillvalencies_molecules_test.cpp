// Building across layers: a molecule typed as the program types it, then stripped of its
// hydrogens, gets them back from Fill valencies, each in a free corner of its atom.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/host.h"
#include "edit/connectivity.h"
#include "edit/openmodel.h"
#include "energy/typing.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

// Hydrogens on each atom over live bonds.
std::vector<int> HydrogenCounts(const TMolecule& m) {
  // One entry more than there are atoms, so that atom numbers index it directly; entry 0 stays
  // unused.
  std::vector<int> counts(static_cast<std::size_t>(m.AtomCount) + 1, 0);
  for (int b = 1; b <= m.BondCount; ++b) {
    const TBondRec& bond = m.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    // Each end is tested on its own, so the count does not depend on which atom the bond names
    // first.
    if (m.Atoms[bond.Atom2].Element == 1) ++counts[bond.Atom1];
    if (m.Atoms[bond.Atom1].Element == 1) ++counts[bond.Atom2];
  }
  return counts;
}

class FillValenciesMolecules : public testing::TestWithParam<const char*> {};

TEST_P(FillValenciesMolecules, GiveBackTheHydrogens) {
  TMolecule m{ShippedFig()};
  TSilentHost host;
  ASSERT_EQ(LoadMoleculeAtoms(m, TestDataFile(std::string("mol/") + GetParam() + ".mmff.mol"), host), 0);
  const int heavyAtoms = [&] {
    int n = 0;
    for (int i = 1; i <= m.AtomCount; ++i) n += m.Atoms[i].Element != 1;
    return n;
  }();
  // Typing sees the complete molecule and is not repeated after the stripping, so the filling has
  // to work from these types.
  AssignAtomTypes(m);
  const std::vector<int> before = HydrogenCounts(m);
  // HydrogenCounts looks only at bond flags, so a bond left live here would pass for a hydrogen
  // given back.
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].Element == 1)
      for (int b = 1; b <= m.BondCount; ++b)
        if (m.Bonds[b].Atom1 == i || m.Bonds[b].Atom2 == i) m.Bonds[b].Flags |= afDeleted;
  // Flagging instead of removing keeps the numbers of the heavy atoms, so before and after can be
  // compared entry by entry.
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].Element == 1) m.Atoms[i].Flags |= afDeleted;
  FillValencies(m, host);
  const std::vector<int> after = HydrogenCounts(m);
  for (int i = 1; i <= heavyAtoms; ++i) {
    if (m.Atoms[i].Element == 1) continue;
    EXPECT_EQ(after[i], before[i]) << "atom " << i << " element " << int(m.Atoms[i].Element) << " type "
                                   << int(m.Atoms[i].AtomType);
  }
}

// A hydrogen given back takes the free corner of its atom's shape, not another's place.
struct TCornerCase {
  const char* Name;
  const char* File;
  // Hydrogens is the count before any is removed: 6 with 3 finds a methyl carbon, 7 with 2 an
  // amine nitrogen.
  int Element, Hydrogens;  // the first atom of the element with that many hydrogens
  // At most Hydrogens, since the case expects exactly this many new atoms.
  int Removed;             // of its hydrogens
  double Angle;            // degrees between each new bond and the atom's others
};

class NewHydrogens : public testing::TestWithParam<TCornerCase> {};

TEST_P(NewHydrogens, TakeTheFreeCorners) {
  const TCornerCase& c = GetParam();
  TMolecule m{ShippedFig()};
  TSilentHost host;
  ASSERT_EQ(LoadMoleculeAtoms(m, TestDataFile(std::string("mol/") + c.File), host), 0);
  AssignAtomTypes(m);
  const std::vector<int> counts = HydrogenCounts(m);
  // Stays 0 if no atom matches, which the assertion below turns into a failure instead of a test
  // on atom 0.
  int centre = 0;
  for (int i = 1; i <= m.AtomCount && centre == 0; ++i)
    if (m.Atoms[i].Element == c.Element && counts[static_cast<std::size_t>(i)] == c.Hydrogens) centre = i;
  ASSERT_NE(centre, 0);
  int removed = 0;
  // Stops after the wanted number, so hydrogens beyond it stay in place and serve as partners for
  // the angle check.
  for (int b = 1; b <= m.BondCount && removed < c.Removed; ++b) {
    TBondRec& bond = m.Bonds[b];
    const int other = bond.Atom1 == centre ? bond.Atom2 : bond.Atom2 == centre ? bond.Atom1 : 0;
    if (other == 0 || m.Atoms[other].Element != 1) continue;
    bond.Flags |= afDeleted;
    m.Atoms[other].Flags |= afDeleted;
    ++removed;
  }
  // Flagged atoms still count here, and new ones are added behind them. Ethane has 8 atoms, so
  // with two hydrogens removed the count goes from 8 to 10 and the new ones are atoms 9 and 10.
  const int before = m.AtomCount;
  FillValencies(m, host);
  ASSERT_EQ(m.AtomCount, before + c.Removed);
  std::vector<int> partners;
  // Collected after the filling, so new hydrogens are measured against each other as well as
  // against the atoms that stayed.
  for (int b = 1; b <= m.BondCount; ++b) {
    const TBondRec& bond = m.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    if (bond.Atom1 == centre) partners.push_back(bond.Atom2);
    if (bond.Atom2 == centre) partners.push_back(bond.Atom1);
  }
  for (int h = before + 1; h <= m.AtomCount; ++h) {
    // The expected length is 1.09 on carbon and 1.0 on the nitrogen of the amine case.
    EXPECT_NEAR(m.Distance(centre, h), c.Element == 6 ? 1.09 : 1.0, 1e-4);
    for (const int p : partners) {
      if (p == h) continue;
      EXPECT_NEAR(m.Angle(h, centre, p), c.Angle, 2.5) << "new atom " << h << ", partner " << p;
      // Two hydrogens on a methyl carbon are 1.78 angstrom apart.
      if (m.Atoms[p].Element == 1 && c.Angle < 110 && c.Element == 6) {
        // Follows from two bonds of 1.09 at 109.47 degrees: 2 * 1.09 * sin(54.74) = 1.78. At 120
        // degrees it would be 1.89, hence the limit on the angle.
        EXPECT_NEAR(m.Distance(h, p), 1.78, 0.1) << "new atom " << h << ", partner " << p;
      }
    }
  }
}

// Removing one, two or all three methyl hydrogens leaves three, two or one partner to build from.
// Name becomes part of the test's name, so it may hold only letters, digits and underscores and
// must not repeat.
INSTANTIATE_TEST_SUITE_P(Corners, NewHydrogens,
                         testing::Values(TCornerCase{"methyl_one", "ethane.mmff.mol", 6, 3, 1, 109.47},
                                         TCornerCase{"methyl_two", "ethane.mmff.mol", 6, 3, 2, 109.47},
                                         TCornerCase{"methyl_three", "ethane.mmff.mol", 6, 3, 3, 109.47},
                                         TCornerCase{"caffeine_methyl", "caffeine.mmff.mol", 6, 3, 1, 109.47},
                                         TCornerCase{"ring_methylene", "cyclohexane.mmff.mol", 6, 2, 2,
                                                     109.47},
                                         TCornerCase{"amine", "methylamine.mmff.mol", 7, 2, 2, 109.47},
                                         TCornerCase{"aromatic", "benzene.mmff.mol", 6, 1, 1, 120.0},
                                         TCornerCase{"alkene_one", "butadiene.mmff.mol", 6, 2, 1, 120.0},
                                         TCornerCase{"alkene_two", "butadiene.mmff.mol", 6, 2, 2, 120.0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Each entry is both the file name without its ".mmff.mol" ending and the test's name, so the file
// names too must keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shared, FillValenciesMolecules,
                         testing::Values("acetate", "acetic_acid", "acetylene", "ala_dipeptide", "alanine",
                                         "benzene", "butadiene", "caffeine", "carbon_dioxide",
                                         "chlorobenzene", "cyclohexane", "dimethyl_methylphosphonate",
                                         "ethane", "glycine_zwitterion", "imidazole", "methylamine",
                                         "n_methylacetamide", "propanoate", "pyridine", "pyrrole", "styrene",
                                         "thiazole"),
                         [](const auto& info) { return std::string(info.param); });

// Molecules that arrive without hydrogens, as SD files from databases bring them (made
// with RDKit, every bond order stated): typed from their bond orders and charges, they get
// the hydrogens their data item HYDROGENS lists for their heavy atoms.
TEST(FillValenciesWithoutHydrogens, TypesComeFromTheStatedOrders) {
  const std::string path = TestDataFile("mol/heavy-atoms.sdf");
  const std::string text = ReadWholeFile(path);
  int record = 0;
  // Goes from one HYDROGENS item to the next and counts records alongside, which holds only while
  // every record has exactly one such item.
  for (std::size_t at = text.find(">  <HYDROGENS>"); at != std::string::npos;
       at = text.find(">  <HYDROGENS>", at + 1)) {
    ++record;
    // The counts stand on the line after the item's header.
    const std::size_t line = text.find('\n', at) + 1;
    std::vector<int> expected;
    std::istringstream counts(text.substr(line, text.find('\n', line) - line));
    // Ends at the first thing that is not a number, or at the end of the line cut out above.
    for (int n = 0; counts >> n;) expected.push_back(n);

    TMolecule m{ShippedFig()};
    TSilentHost host;
    TLoadDetails details;
    details.Record = record;
    ASSERT_EQ(LoadMoleculeAtoms(m, path, host, &details), 0);
    // The item has one count for each atom of the record, so this must be checked before the
    // filling adds hydrogens.
    ASSERT_EQ(m.AtomCount, static_cast<int>(expected.size())) << "record " << record;
    AssignAtomTypes(m);
    FillValencies(m, host);
    const std::vector<int> after = HydrogenCounts(m);
    // Skips the unused entry 0 and leaves out the added hydrogens, which follow the heavy atoms.
    // With three expected counts, entries 1 to 3 are compared.
    EXPECT_EQ(std::vector<int>(after.begin() + 1, after.begin() + 1 + expected.size()), expected)
        << "record " << record;
  }
  // Without this, a file in which no item is found would pass with nothing checked.
  EXPECT_EQ(record, 10);
}

}  // namespace
