// Building across layers: a molecule typed as the program types it, then stripped of its
// hydrogens, gets them back from Fill valencies.

#include <gtest/gtest.h>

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
  std::vector<int> counts(static_cast<std::size_t>(m.AtomCount) + 1, 0);
  for (int b = 1; b <= m.BondCount; ++b) {
    const TBondRec& bond = m.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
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
  AssignAtomTypes(m);
  const std::vector<int> before = HydrogenCounts(m);
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].Element == 1)
      for (int b = 1; b <= m.BondCount; ++b)
        if (m.Bonds[b].Atom1 == i || m.Bonds[b].Atom2 == i) m.Bonds[b].Flags |= afDeleted;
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

INSTANTIATE_TEST_SUITE_P(Shared, FillValenciesMolecules,
                         testing::Values("acetate", "acetic_acid", "acetylene", "ala_dipeptide", "alanine",
                                         "benzene", "butadiene", "caffeine", "carbon_dioxide",
                                         "chlorobenzene", "cyclohexane", "dimethyl_methylphosphonate",
                                         "ethane", "glycine_zwitterion", "imidazole", "methylamine",
                                         "n_methylacetamide", "propanoate", "pyridine", "pyrrole", "styrene",
                                         "thiazole"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
