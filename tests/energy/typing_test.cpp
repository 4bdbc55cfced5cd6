/*
 * Checks the atom types that AssignAtomTypes gives to small molecules and, for some, the bond
 * orders that follow from them. Most tests load a reference molecule, clear its bond orders to 0,
 * assign the types and then look up types by element or list the orders between heavy atoms.
 * Typing has to come before the orders are read, because a bond of order 0 takes its effective
 * order from the types. The last test builds its atoms by hand, and two tests change a bond and
 * type again to see the result move.
 */
#include "energy/typing.h"

#include <gtest/gtest.h>

#include "files/molfile.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// A reference molecule with every bond automatic, so that the types decide the orders.
void LoadAutomatic(TAtoms& a, const std::string& name) {
  TScriptedHost host;
  // A failed assertion here leaves only this helper, so the calling test goes on with whatever was
  // loaded.
  ASSERT_EQ(LoadModelFile(a, TestDataFile("mol/" + name), host), 0);
  for (int b = 1; b <= a.BondCount; ++b) a.Bonds[b].Order = 0;
}

// Reports the first atom of the element in atom order, so later atoms of that element go
// unchecked; 0 means there is none.
int TypeOfElement(const TAtoms& a, int element) {
  for (int i = 1; i <= a.AtomCount; ++i)
    if (a.Atoms[i].Element == element) return a.Atoms[i].AtomType;
  return 0;
}

// Bonds between two heavy atoms, with their effective orders.
std::vector<int> HeavyBondOrders(const TAtoms& a) {
  // The orders come in the order of the bond list, so a test that can't rely on that order must
  // sort them first.
  std::vector<int> orders;
  for (int b = 1; b <= a.BondCount; ++b)
    if (a.Atoms[a.Bonds[b].Atom1].Element != 1 && a.Atoms[a.Bonds[b].Atom2].Element != 1)
      orders.push_back(a.EffectiveBondOrder(b));
  return orders;
}

TEST(AtomTyping, BenzeneStaysAromatic) {
  TAtoms a{ShippedFig()};
  LoadAutomatic(a, "benzene.mmff.mol");
  AssignAtomTypes(a);
  for (int i = 1; i <= a.AtomCount; ++i)
    EXPECT_EQ(a.Atoms[i].AtomType, a.Atoms[i].Element == 6 ? 3 : 15) << i;
}

TEST(AtomTyping, ButadieneGetsAlternatingBonds) {
  TAtoms a{ShippedFig()};
  LoadAutomatic(a, "butadiene.mmff.mol");
  AssignAtomTypes(a);
  for (int i = 1; i <= a.AtomCount; ++i) {
    if (a.Atoms[i].Element == 6) {
      // The type may carry either sign here, so only its size is compared.
      EXPECT_EQ(std::abs(a.Atoms[i].AtomType), 2) << i;
    }
  }
  std::vector<int> orders = HeavyBondOrders(a);
  std::sort(orders.begin(), orders.end());
  EXPECT_EQ(orders, (std::vector<int>{1, 2, 2}));
}

TEST(AtomTyping, CarbonDioxideIsCumulated) {
  TAtoms a{ShippedFig()};
  LoadAutomatic(a, "carbon_dioxide.mmff.mol");
  AssignAtomTypes(a);
  // The sign tells this carbon, with its two double bonds, from the triple-bonded carbon of
  // acetylene, which is 4.
  EXPECT_EQ(TypeOfElement(a, 6), -4);
  EXPECT_EQ(TypeOfElement(a, 8), 11);
  EXPECT_EQ(HeavyBondOrders(a), (std::vector<int>{2, 2}));
}

TEST(AtomTyping, AcetyleneAndAForcedDoubleBond) {
  TAtoms a{ShippedFig()};
  LoadAutomatic(a, "acetylene.mmff.mol");
  AssignAtomTypes(a);
  EXPECT_EQ(TypeOfElement(a, 6), 4);
  EXPECT_EQ(HeavyBondOrders(a), (std::vector<int>{3}));
  // Only the carbon-carbon bond is forced; the bonds to hydrogen stay automatic.
  for (int b = 1; b <= a.BondCount; ++b)
    if (a.Atoms[a.Bonds[b].Atom1].Element == 6 && a.Atoms[a.Bonds[b].Atom2].Element == 6)
      a.Bonds[b].Order = 2;
  AssignAtomTypes(a);
  // The earlier type 4 does not survive the second run: a forced double bond leaves each carbon
  // with two partners and no fitting type, which gives 99.
  EXPECT_EQ(TypeOfElement(a, 6), 99);
}

TEST(AtomTyping, FunctionalGroups) {
  struct TCase {
    const char* file;
    int element, type;
  };
  // Nitrogen comes three times because its neighbours decide its type: 9 in the amide, 6 in the
  // amine and 8 in the ring.
  for (const TCase& c : {TCase{"n_methylacetamide.mmff.mol", 7, 9}, TCase{"methylamine.mmff.mol", 7, 6},
                         TCase{"pyridine.mmff.mol", 7, 8}, TCase{"chlorobenzene.mmff.mol", 17, 17},
                         TCase{"ethane.mmff.mol", 6, 1}}) {
    TAtoms a{ShippedFig()};
    LoadAutomatic(a, c.file);
    AssignAtomTypes(a);
    EXPECT_EQ(TypeOfElement(a, c.element), c.type) << c.file;
  }
  TAtoms acid{ShippedFig()};
  LoadAutomatic(acid, "acetic_acid.mmff.mol");
  AssignAtomTypes(acid);
  // Both oxygens are counted over the whole molecule, since TypeOfElement would see only the first
  // of them.
  int carbonyl = 0, hydroxyl = 0;
  for (int i = 1; i <= acid.AtomCount; ++i) {
    carbonyl += acid.Atoms[i].AtomType == 11;
    hydroxyl += acid.Atoms[i].AtomType == 10;
  }
  EXPECT_EQ(carbonyl, 1);
  EXPECT_EQ(hydroxyl, 1);
}

// Carboxylate oxygens share one double bond and the charge: both are type 24, and the
// carbon keeps its sp2 type whether the file gives the bond orders or not. A phosphorus
// with four partners is a phosphate or phosphonate (27).
TEST(AtomTyping, CarboxylatesAndPhosphonates) {
  struct TCase {
    const char* file;
    bool automatic;
  };
  for (const TCase& c : {TCase{"acetate.mmff.mol", true}, TCase{"acetate.mmff.mol", false},
                         TCase{"glycine_zwitterion.mmff.mol", true}, TCase{"propanoate.mmff.mol", false}}) {
    TAtoms a{ShippedFig()};
    if (c.automatic) {
      LoadAutomatic(a, c.file);
    } else {
      TScriptedHost host;
      ASSERT_EQ(LoadModelFile(a, TestDataFile(std::string("mol/") + c.file), host), 0);
    }
    AssignAtomTypes(a);
    // Expecting exactly two atoms of type 24 shows that both oxygens have it, and a zero count of
    // 99 that no other atom lost its type on the way.
    int carboxylate = 0, untyped = 0;
    for (int i = 1; i <= a.AtomCount; ++i) {
      carboxylate += a.Atoms[i].AtomType == 24;
      untyped += a.Atoms[i].AtomType == 99;
    }
    EXPECT_EQ(carboxylate, 2) << c.file << (c.automatic ? " automatic" : " with orders");
    EXPECT_EQ(untyped, 0) << c.file << (c.automatic ? " automatic" : " with orders");
  }
  TAtoms p{ShippedFig()};
  TScriptedHost host;
  ASSERT_EQ(LoadModelFile(p, TestDataFile("mol/dimethyl_methylphosphonate.mmff.mol"), host), 0);
  AssignAtomTypes(p);
  EXPECT_EQ(TypeOfElement(p, 15), 27);
}

TEST(AtomTyping, WrongValencesAndOtherElements) {
  TAtoms a{ShippedFig()};
  // Appends a bare atom with only its element set and returns its number for the bonds below.
  auto add = [&a](int element) {
    int i = a.AppendAtom();
    a.Atoms[i].Element = static_cast<std::uint8_t>(element);
    return i;
  };
  const int n = add(7);
  // The hydrogens are appended right after the nitrogen, so n + 1 is the first of them, and these
  // five bonds are numbers 1 to 5.
  for (int k = 0; k < 5; ++k) a.AppendBond(n, add(1), 0);  // five bonds on a nitrogen
  const int h = add(1);
  a.AppendBond(h, add(6), 0);
  a.AppendBond(h, add(6), 0);  // a hydrogen with two bonds
  const int cl = add(17);
  a.AppendBond(cl, add(6), 0);
  a.AppendBond(cl, add(6), 0);
  // Sodium gets no bond at all and is still expected to have a type of its own, 29.
  const int na = add(11);
  const int o = add(8);
  a.Atoms[o].AtomType = 24;  // set by hand: kept
  a.AppendBond(o, add(1), 0);
  AssignAtomTypes(a);
  EXPECT_EQ(a.Atoms[n].AtomType, 99);
  EXPECT_EQ(a.Atoms[h].AtomType, 99);
  EXPECT_EQ(a.Atoms[cl].AtomType, 99);
  EXPECT_EQ(a.Atoms[na].AtomType, 29);
  EXPECT_EQ(a.Atoms[o].AtomType, 24);
  EXPECT_EQ(a.Atoms[n + 1].AtomType, 15);
  // Bond 1 joins the nitrogen to its first hydrogen; without it four bonds remain, and the type
  // goes from 99 to 5.
  a.Bonds[1].Flags = afDeleted;  // deleted bonds do not count
  AssignAtomTypes(a);
  EXPECT_EQ(a.Atoms[n].AtomType, 5);
}

}  // namespace
