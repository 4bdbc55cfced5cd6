#include "files/smiles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/atoms.h"
#include "support/modeldata.h"

namespace {

// The signed volume of three neighbours about a centre: its sign tells a stereocentre's
// hand.
double Handedness(const TAtoms& atoms, int centre, int a, int b, int c) {
  const TVec3 o = atoms.Position(centre);
  return Dot(atoms.Position(a) - o, Cross(atoms.Position(b) - o, atoms.Position(c) - o));
}

double Distance(const TVec3& a, const TVec3& b) { return std::sqrt(Dot(a - b, a - b)); }

TEST(Smiles, AMoleculeWithItsHydrogensChargesAndOrders) {
  TAtoms atoms{ShippedFig()};
  std::string why;
  ASSERT_TRUE(AppendSmilesMolecule(atoms, "CC(=O)[O-]", why)) << why;
  ASSERT_EQ(atoms.AtomCount, 7);  // two carbons, two oxygens, three hydrogens
  ASSERT_EQ(atoms.BondCount, 6);
  int hydrogens = 0, charge = 0, doubles = 0;
  for (int i = 1; i <= atoms.AtomCount; ++i) {
    hydrogens += atoms.Atoms[i].Element == 1;
    charge += static_cast<int>(atoms.Atoms[i].Charge);
  }
  for (int b = 1; b <= atoms.BondCount; ++b) {
    EXPECT_TRUE(atoms.Bonds[b].Order == 1 || atoms.Bonds[b].Order == 2) << b;
    doubles += atoms.Bonds[b].Order == 2;
    const double length =
        Distance(atoms.Position(atoms.Bonds[b].Atom1), atoms.Position(atoms.Bonds[b].Atom2));
    EXPECT_GT(length, 0.9) << b;
    EXPECT_LT(length, 1.6) << b;
  }
  EXPECT_EQ(hydrogens, 3);
  EXPECT_EQ(charge, -1);
  EXPECT_EQ(doubles, 1);
  EXPECT_LT(atoms.MinX, atoms.MaxX);  // the box of the new atoms
}

// Stereo as written: the two hands of alanine come out as mirror images; the same SMILES
// gives the same coordinates every time.
TEST(Smiles, StereoAsWrittenAndTheSameCoordinatesEveryTime) {
  std::string why;
  TAtoms left{ShippedFig()}, right{ShippedFig()}, again{ShippedFig()};
  ASSERT_TRUE(AppendSmilesMolecule(left, "C[C@H](N)C(=O)O", why)) << why;
  ASSERT_TRUE(AppendSmilesMolecule(right, "C[C@@H](N)C(=O)O", why)) << why;
  ASSERT_TRUE(AppendSmilesMolecule(again, "C[C@H](N)C(=O)O", why)) << why;
  // Atoms in SMILES order: 1 methyl C, 2 the centre, 3 N, 4 carboxyl C.
  const double l = Handedness(left, 2, 1, 3, 4), r = Handedness(right, 2, 1, 3, 4);
  EXPECT_LT(l * r, 0);
  for (int i = 1; i <= left.AtomCount; ++i) EXPECT_EQ(Distance(left.Position(i), again.Position(i)), 0) << i;
}

TEST(Smiles, UnreadableSmilesSayWhyAndAddNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"C1CC", "unclosed ring"}, {"Xx", "syntax error"}, {"", "no atoms"}, {"c1cccc1", "kekulize"}};
  for (auto [smiles, reason] : cases) {
    TAtoms atoms{ShippedFig()};
    AddTestAtom(atoms, 0, 0, 0);
    std::string why;
    EXPECT_FALSE(AppendSmilesMolecule(atoms, smiles, why)) << smiles;
    EXPECT_NE(why.find(reason), std::string::npos) << smiles << ": " << why;
    EXPECT_EQ(atoms.AtomCount, 1) << smiles;
  }
}

}  // namespace
