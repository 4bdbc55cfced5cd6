#include "model/bondorders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "model/atoms.h"
#include "support/modeldata.h"

namespace {

// A molecule written as atoms "element:type" and bonds between atom numbers from 1.
struct TCase {
  std::string Name;
  std::vector<std::pair<int, int>> Atoms;  // element, type
  std::vector<std::pair<int, int>> Bonds;
  std::vector<int> Doubled;                  // the atoms with a double bond (each has one)
  std::vector<std::pair<int, int>> Charges;  // atom, formal charge; the others 0
};

// Bonds closing atoms 1..size into a ring.
void AddRing(TCase& m, int size) {
  for (int k = 1; k <= size; ++k) m.Bonds.push_back({k, k % size + 1});
}

std::vector<int> Range(int first, int last) {
  std::vector<int> v;
  for (int k = first; k <= last; ++k) v.push_back(k);
  return v;
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  TCase benzene{"benzene", std::vector<std::pair<int, int>>(6, {6, 3}), {}, Range(1, 6), {}};
  AddRing(benzene, 6);
  for (int k = 1; k <= 6; ++k) benzene.Atoms.push_back({1, 15}), benzene.Bonds.push_back({k, 6 + k});
  cases.push_back(benzene);

  // Two rings sharing the bond 1-6.
  TCase naphthalene{"naphthalene", std::vector<std::pair<int, int>>(10, {6, 3}), {}, Range(1, 10), {}};
  AddRing(naphthalene, 6);
  naphthalene.Bonds.insert(naphthalene.Bonds.end(), {{6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 1}});
  cases.push_back(naphthalene);

  TCase pyridine{"pyridine", {{7, 8}, {6, 3}, {6, 3}, {6, 3}, {6, 3}, {6, 3}}, {}, Range(1, 6), {}};
  AddRing(pyridine, 6);
  cases.push_back(pyridine);

  // The N-H nitrogen has no room for a double bond.
  TCase pyrrole{"pyrrole", {{7, 9}, {6, 3}, {6, 3}, {6, 3}, {6, 3}, {1, 15}}, {}, Range(2, 5), {}};
  AddRing(pyrrole, 5);
  pyrrole.Bonds.push_back({1, 6});
  cases.push_back(pyrrole);

  // CH3-C(O)O-: one C=O, the other oxygen carries the charge.
  cases.push_back(
      {"acetate", {{6, 1}, {6, 2}, {8, 24}, {8, 24}}, {{1, 2}, {2, 3}, {2, 4}}, {2, 3}, {{4, -1}}});
  // CH3-NO2: N+ with one N=O and one O-.
  cases.push_back({"nitromethane",
                   {{6, 1}, {7, 21}, {8, 22}, {8, 22}},
                   {{1, 2}, {2, 3}, {2, 4}},
                   {2, 3},
                   {{2, 1}, {4, -1}}});
  // Without hydrogen atoms a hydroxyl oxygen lacks its hydrogen, not an electron.
  cases.push_back({"methanol_heavy_atoms", {{6, 1}, {8, 10}}, {{1, 2}}, {}, {}});
  // The double-bond pattern of the types alone: nothing left to place.
  cases.push_back(
      {"formaldehyde", {{6, 2}, {8, 11}, {1, 15}, {1, 15}}, {{1, 2}, {1, 3}, {1, 4}}, {1, 2}, {}});
  cases.push_back({"ammonium",
                   {{7, 5}, {1, 15}, {1, 15}, {1, 15}, {1, 15}},
                   {{1, 2}, {1, 3}, {1, 4}, {1, 5}},
                   {},
                   {{1, 1}}});
  return cases;
}

class KekuleOrders : public testing::TestWithParam<TCase> {};

TEST_P(KekuleOrders, EveryAtomThatAsksForADoubleBondGetsOne) {
  const TCase& m = GetParam();
  TAtoms atoms{ShippedFig()};
  for (auto [element, type] : m.Atoms) {
    const int i = AddTestAtom(atoms, 0, 0, 0, element);
    atoms.Atoms[i].AtomType = static_cast<std::int8_t>(type);
  }
  for (auto [a, b] : m.Bonds) atoms.AppendBond(a, b, 0);
  const std::vector<int> orders = KekuleBondOrders(atoms, 0);
  std::vector<int> doubles(static_cast<std::size_t>(atoms.AtomCount) + 1, 0);
  for (int b = 1; b <= atoms.BondCount; ++b) {
    ASSERT_TRUE(orders[b] == 1 || orders[b] == 2) << b;
    if (orders[b] != 2) continue;
    ++doubles[atoms.Bonds[b].Atom1];
    ++doubles[atoms.Bonds[b].Atom2];
  }
  std::vector<int> doubled;
  for (int i = 1; i <= atoms.AtomCount; ++i) {
    EXPECT_LE(doubles[i], 1) << "atom " << i;
    if (doubles[i]) doubled.push_back(i);
  }
  EXPECT_EQ(doubled, m.Doubled);
  std::vector<int> expected(static_cast<std::size_t>(atoms.AtomCount) + 1, 0);
  for (auto [atom, charge] : m.Charges) expected[atom] = charge;
  EXPECT_EQ(FormalCharges(atoms, orders), expected);
}

INSTANTIATE_TEST_SUITE_P(Molecules, KekuleOrders, testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name = info.param.Name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// Forced orders stay as the user set them; whole-number charges (as MDL files give them)
// are formal charges; deleted bonds have no order.
TEST(KekuleOrders, ForcedOrdersChargesAndLeftOutBonds) {
  TAtoms atoms{ShippedFig()};
  for (int k = 0; k < 4; ++k) atoms.Atoms[AddTestAtom(atoms, 0, 0, 0)].AtomType = 3;
  atoms.AppendBond(1, 2, 1);  // forced single between two aromatic atoms
  atoms.AppendBond(2, 3, 0);
  atoms.AppendBond(3, 4, 0);
  atoms.Bonds[3].Flags = afDeleted;
  const int sodium = AddTestAtom(atoms, 5, 0, 0, 11);
  atoms.Atoms[sodium].Charge = 1;
  const std::vector<int> orders = KekuleBondOrders(atoms, afDeleted);
  EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(FormalCharges(atoms, orders)[sodium], 1);
}

}  // namespace
