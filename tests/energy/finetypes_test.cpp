#include "energy/finetypes.h"

#include <gtest/gtest.h>

#include <map>

#include "energy/typing.h"
#include "files/molfile.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

using TCounts = std::map<int, int>;  // finer type -> how many atoms have it

void LoadTyped(TAtoms& a, const std::string& name) {
  TScriptedHost host;
  ASSERT_EQ(LoadModelFile(a, TestDataFile("mol/" + name + ".mmff.mol"), host), 0);
  AssignAtomTypes(a);
}

TCounts FineCounts(const TAtoms& a) {
  TCounts counts;
  const std::vector<TParamKey> keys = ParameterKeys(a);
  for (int i = 1; i <= a.AtomCount; ++i) {
    EXPECT_EQ(keys[std::size_t(i)].Type, std::abs(int(a.Atoms[i].AtomType))) << i;
    if (keys[std::size_t(i)].Fine != ftNone) ++counts[keys[std::size_t(i)].Fine];
  }
  return counts;
}

// The aromatic five-rings with their donor, alpha and beta atoms; carboxylates; acid
// oxygens. Six-rings (type 3) and plain chains get no finer types.
TEST(FineTypes, ReferenceMolecules) {
  const struct {
    const char* name;
    TCounts expected;
  } cases[] = {
      {"pyrrole", {{ftRing5NitrogenDonor, 1}, {ftRing5CarbonAlpha, 2}, {ftRing5CarbonBeta, 2}}},
      {"imidazole",
       {{ftRing5NitrogenDonor, 1},
        {ftRing5CarbonAlpha, 2},
        {ftRing5CarbonBeta, 1},
        {ftRing5NitrogenBeta, 1}}},
      {"thiazole",
       {{ftRing5Sulfur, 1}, {ftRing5CarbonAlpha, 2}, {ftRing5CarbonBeta, 1}, {ftRing5NitrogenBeta, 1}}},
      // the five-ring of the purine; the six-ring with its two carbonyls is not aromatic
      {"caffeine",
       {{ftRing5NitrogenDonor, 1},
        {ftRing5CarbonAlpha, 2},
        {ftRing5CarbonBeta, 1},
        {ftRing5NitrogenBeta, 1}}},
      {"acetate", {{ftCarboxylateCarbon, 1}}},
      {"glycine_zwitterion", {{ftCarboxylateCarbon, 1}}},
      {"acetic_acid", {{ftAcidOxygen, 1}}},
      {"benzene", {}},
      {"styrene", {}},
      {"butadiene", {}},
      {"dimethyl_methylphosphonate", {}},
      {"ala_dipeptide", {}},
  };
  for (const auto& c : cases) {
    TAtoms a{ShippedFig()};
    LoadTyped(a, c.name);
    EXPECT_EQ(FineCounts(a), c.expected) << c.name;
  }
}

// The donor decides which ring atoms are alpha; a ring without six pi electrons is not
// aromatic. Pyrrole's nitrogen made a carbon gives cyclopentadiene's CH2, which gives
// nothing; thiazole's sulfur made an oxygen gives oxazole.
TEST(FineTypes, DonorAndElectronCount) {
  TAtoms a{ShippedFig()};
  LoadTyped(a, "pyrrole");
  const std::vector<TParamKey> keys = ParameterKeys(a);
  for (int i = 1; i <= a.AtomCount; ++i) {
    if (a.Atoms[i].Element != 6) continue;
    bool nextToN = false;
    for (int b = 1; b <= a.BondCount; ++b) {
      const int other = a.Bonds[b].Atom1 == i   ? a.Bonds[b].Atom2
                        : a.Bonds[b].Atom2 == i ? a.Bonds[b].Atom1
                                                : 0;
      nextToN = nextToN || (other != 0 && a.Atoms[other].Element == 7);
    }
    EXPECT_EQ(keys[std::size_t(i)].Fine, nextToN ? ftRing5CarbonAlpha : ftRing5CarbonBeta) << i;
  }
  for (int i = 1; i <= a.AtomCount; ++i)
    if (a.Atoms[i].Element == 7) a.Atoms[i].Element = 6;
  EXPECT_EQ(FineCounts(a), TCounts{});

  TAtoms oxazole{ShippedFig()};
  LoadTyped(oxazole, "thiazole");
  for (int i = 1; i <= oxazole.AtomCount; ++i)
    if (oxazole.Atoms[i].Element == 16) oxazole.Atoms[i].Element = 8;
  EXPECT_EQ(
      FineCounts(oxazole),
      (TCounts{
          {ftRing5Oxygen, 1}, {ftRing5CarbonAlpha, 2}, {ftRing5CarbonBeta, 1}, {ftRing5NitrogenBeta, 1}}));
}

// A deleted bond breaks the ring.
TEST(FineTypes, DeletedBondsDoNotCount) {
  TAtoms a{ShippedFig()};
  LoadTyped(a, "pyrrole");
  for (int b = 1; b <= a.BondCount; ++b)
    if (a.Atoms[a.Bonds[b].Atom1].Element == 6 && a.Atoms[a.Bonds[b].Atom2].Element == 6) {
      a.Bonds[b].Flags = afDeleted;
      break;
    }
  EXPECT_EQ(FineCounts(a), TCounts{});
}

}  // namespace
