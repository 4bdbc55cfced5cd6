/*
 * Tests the editing operations on a model: adding atoms and hydrogens, making, deleting and
 * stretching bonds, rotating and mirroring parts, and fusing atoms. Each test places atoms at
 * simple coordinates or loads a small molecule, calls an operation and checks geometry and flags.
 * Deletion only sets flags, so records keep their numbers and Undelete can bring them back. With
 * AutoValency on, some operations also move parts or adjust hydrogens, so tests set it before the
 * call. Operations that move part of a molecule must leave no afMark flags behind, which several
 * tests check.
 */
#include "edit/edit.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "edit/openmodel.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

int AddAt(TMolecule& m, double x, double y, double z, int element, int type = 0) {
  int i = m.AppendAtom();
  m.SetPosition(i, {x, y, z});
  m.Atoms[i].Element = static_cast<std::uint8_t>(element);
  m.Atoms[i].AtomType = static_cast<std::int8_t>(type);
  return i;
}

// Hydrogens bonded to atom through bonds that are not deleted.
int HydrogensOn(const TMolecule& m, int atom) {
  int n = 0;
  for (int b = 1; b <= m.BondCount; ++b) {
    const TBondRec& bond = m.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    // Picks the far end of the bond, or 0 when the bond does not touch the atom. Zero is free for
    // that purpose because atoms are numbered from 1.
    int other = bond.Atom1 == atom ? bond.Atom2 : bond.Atom2 == atom ? bond.Atom1 : 0;
    if (other && m.Atoms[other].Element == 1) ++n;
  }
  return n;
}

class Edit : public testing::Test {
 protected:
  TMolecule m{ShippedFig()};
};

// The new atom goes 1.5 to the right of the largest x, but that edge is never taken below zero: an
// atom at -5 still gives 1.5, not -3.5.
TEST_F(Edit, UnbondedAtomGoesRightOfEverything) {
  EXPECT_EQ(AddAtom(m, 0, 6, 1), 1);
  EXPECT_DOUBLE_EQ(m.Atoms[1].X, 1.5);
  TMolecule negative{ShippedFig()};
  AddAt(negative, -5, 0, 0, 6);
  int a = AddAtom(negative, 0, 6, 1);
  EXPECT_DOUBLE_EQ(negative.Atoms[a].X, 1.5);
  EXPECT_EQ(negative.Atoms[a].AtomName, "    ");
  EXPECT_EQ(negative.Atoms[a].SeqNumber, a);
}

TEST_F(Edit, HydrogenDistancesAndAngles) {
  int c = AddAt(m, 0, 0, 0, 6);
  int h = AddAtom(m, c, 1, 15);
  EXPECT_NEAR(m.Distance(c, h), 1.09, 1e-6);
  EXPECT_EQ(m.Atoms[h].AtomType, 15);

  TMolecule amine{ShippedFig()};
  int x = AddAt(amine, -1.47, 0, 0, 6);
  int n = AddAt(amine, 0, 0, 0, 7);
  // The existing bond gives the new hydrogen a direction to be measured from, and hence the 120
  // degree angle below.
  amine.AppendBond(x, n, 0);
  int hn = AddAtom(amine, n, 1, 15);
  EXPECT_NEAR(amine.Distance(n, hn), 1.0, 1e-4);
  EXPECT_NEAR(amine.Angle(x, n, hn), 120.0, 0.01);
}

TEST_F(Edit, HeavyAtomBondLengthComesFromTheRadii) {
  int c = AddAt(m, 0, 0, 0, 6);
  int o = AddAtom(m, c, 8, 0);
  const TFigData& fig = m.Fig();
  // The length is the middle of the bonding window, the mean of the two factors times the sum of
  // both radii, so it follows the shipped data if that changes.
  double expected = (fig.BondLengthMinFactor + fig.BondLengthMaxFactor) / 2 *
                    (fig.ElementTable[6].Radius + fig.ElementTable[8].Radius);
  EXPECT_NEAR(m.Distance(c, o), expected, 1e-5);
}

TEST_F(Edit, ThreeHydrogensAreTetrahedralToTheBond) {
  // The neighbour lies off the x axis, so the placement cannot pass merely because the bond is
  // aligned with an axis.
  int x = AddAt(m, -1.54, 0.3, 0.1, 6);
  int c = AddAt(m, 0, 0, 0, 6);
  m.AppendBond(x, c, 0);
  AddHydrogens(m, c, 3);
  ASSERT_EQ(m.AtomCount, 5);
  for (int h = 3; h <= 5; ++h) {
    EXPECT_NEAR(m.Distance(c, h), 1.09, 1e-4);
    // 109.47 degrees is the tetrahedral angle, whose cosine is -1/3. The three new hydrogens must
    // keep it both to the old bond and to each other.
    EXPECT_NEAR(m.Angle(x, c, h), 109.47, 0.05);
    for (int g = h + 1; g <= 5; ++g) EXPECT_NEAR(m.Angle(h, c, g), 109.47, 0.05);
  }
}

TEST_F(Edit, TwoHydrogensOnAnSp3Centre) {
  // The two carbons make an angle of about 112.6 degrees at the centre, yet the hydrogens are
  // expected at the tetrahedral angle to each other.
  int a = AddAt(m, -1.2, -0.8, 0, 6);
  int c = AddAt(m, 0, 0, 0, 6);
  int b = AddAt(m, 1.2, -0.8, 0, 6);
  m.AppendBond(a, c, 0);
  m.AppendBond(c, b, 0);
  AddHydrogens(m, c, 2);
  ASSERT_EQ(m.AtomCount, 5);
  EXPECT_NEAR(m.Distance(c, 4), 1.09, 1e-4);
  EXPECT_NEAR(m.Angle(4, c, 5), 109.47, 0.1);
  // Atom number 0 means no atom, and the call must then add nothing.
  AddHydrogens(m, 0, 2);
  EXPECT_EQ(m.AtomCount, 5);
}

TEST_F(Edit, AdjustHydrogensFillsAndTrims) {
  m.AutoValency = true;
  int h = AddAt(m, 0, 0, 0, 1, 15);
  AdjustHydrogens(m, h);  // an unbonded hydrogen goes
  EXPECT_TRUE(IsDeleted(m.Atoms[h].Flags));

  int x = AddAt(m, 5, 0, 0, 6, 1);
  int c = AddAt(m, 6.54, 0, 0, 6, 1);
  m.AppendBond(x, c, 0);
  AdjustHydrogens(m, c);  // sp3 carbon with one bond: three hydrogens
  // Type 1 allows four bonds and one is taken by x. In the next step type 4 allows two, so of the
  // four bonds now present two hydrogens have to go.
  EXPECT_EQ(HydrogensOn(m, c), 3);

  m.Atoms[c].AtomType = 4;  // sp carbon: valency 2, so two hydrogens go
  AdjustHydrogens(m, c);
  EXPECT_EQ(HydrogensOn(m, c), 1);

  // With the switch off the call does nothing, so a lone hydrogen like the one deleted at the
  // start stays.
  m.AutoValency = false;
  int lone = AddAt(m, 9, 9, 9, 1, 15);
  AdjustHydrogens(m, lone);
  EXPECT_FALSE(IsDeleted(m.Atoms[lone].Flags));
}

// Cutting ethane's C-C bond with Auto valency on gives two methanes whose new hydrogens
// take the free corner: every H-C-H angle tetrahedral.
TEST_F(Edit, CutBondGivesTetrahedralMethanes) {
  TScriptedHost host;
  ASSERT_EQ(LoadMoleculeAtoms(m, TestDataFile("mol/ethane.mmff.mol"), host), 0);
  // The carbons need a type here, because an untyped atom gets no hydrogens when its bond is cut.
  for (int i = 1; i <= m.AtomCount; ++i) m.Atoms[i].AtomType = m.Atoms[i].Element == 6 ? 1 : 15;
  int carbons[2] = {0, 0}, cc = 0;
  for (int b = 1; b <= m.BondCount; ++b)
    if (m.Atoms[m.Bonds[b].Atom1].Element == 6 && m.Atoms[m.Bonds[b].Atom2].Element == 6) {
      cc = b;
      carbons[0] = m.Bonds[b].Atom1;
      carbons[1] = m.Bonds[b].Atom2;
    }
  ASSERT_NE(cc, 0);
  m.AutoValency = true;
  DeleteBond(m, cc);
  for (const int c : carbons) {
    const std::vector<int> h = Neighbours(m, c);
    // Three hydrogens were there before, and the fourth replaces the lost carbon.
    ASSERT_EQ(h.size(), 4u) << c;
    for (std::size_t i = 0; i < h.size(); ++i)
      for (std::size_t j = i + 1; j < h.size(); ++j) {
        EXPECT_NEAR(m.Angle(h[i], c, h[j]), 109.47, 2.5) << "carbon " << c;
        // At the ideal angle two hydrogens at 1.09 are about 1.78 apart, so 1.6 catches a new one
        // placed on top of an old one while allowing for the file's slightly uneven angles.
        EXPECT_GT(m.Distance(h[i], h[j]), 1.6) << "carbon " << c;
      }
  }
}

// A single Undelete has to restore both the atom and the bond that went with it.
TEST_F(Edit, DeleteAtomIsOneUndoableStep) {
  int a = AddAt(m, 0, 0, 0, 6);
  int b = AddAt(m, 1.5, 0, 0, 6);
  m.AppendBond(a, b, 0);
  DeleteAtom(m, b);
  EXPECT_TRUE(IsDeleted(m.Atoms[b].Flags));
  EXPECT_TRUE(IsDeleted(m.Bonds[1].Flags));
  m.Undelete();
  EXPECT_FALSE(IsDeleted(m.Atoms[b].Flags));
  EXPECT_FALSE(IsDeleted(m.Bonds[1].Flags));
}

// Ethane-like chain a-b-c with a hydrogen on a: b-c is the bond the tests move.
struct TChain {
  int A, B, C, H;
};
TChain MakeChain(TMolecule& m) {
  // The braces evaluate left to right, so A, B, C and H are numbered in that order. The bonds are
  // A-B, B-C and A-H, and tests name them by number, so their order matters as well.
  TChain t{AddAt(m, 0, 0, 0, 6), AddAt(m, 1.5, 0, 0, 6), AddAt(m, 3.0, 0, 0, 6), AddAt(m, -1.0, 0, 0, 1, 15)};
  m.AppendBond(t.A, t.B, 0);
  m.AppendBond(t.B, t.C, 0);  // bond 2
  m.AppendBond(t.A, t.H, 0);
  return t;
}

TEST_F(Edit, MakeBondOncePerPairAndShortensWithAutoValency) {
  for (bool autoValency : {false, true}) {
    TMolecule mol{ShippedFig()};
    mol.AutoValency = autoValency;
    int a = AddAt(mol, 0, 0, 0, 6);  // untyped: no hydrogens are added
    int b = AddAt(mol, 2.4, 0, 0, 6);
    // Only the first call makes a bond. The others name the same pair reversed, an atom with
    // itself, and no atom, and must all be ignored.
    MakeBond(mol, b, a);
    MakeBond(mol, a, b);
    MakeBond(mol, a, a);
    MakeBond(mol, a, 0);
    ASSERT_EQ(mol.BondCount, 1);
    EXPECT_EQ(mol.Bonds[1].Atom1, a);  // smaller number first
    EXPECT_NEAR(mol.Distance(a, b), autoValency ? 1.5 : 2.4, 1e-9);
    DeleteBond(mol, 1);
    MakeBond(mol, a, b);
    EXPECT_EQ(mol.BondCount, 2) << "a deleted bond is not reused";
    // FindBond accepts the ends in either order and still returns bond 1, the deleted record,
    // although bond 2 now joins the same pair.
    EXPECT_EQ(FindBond(mol, b, a), 1);
  }
}

TEST_F(Edit, DeleteBondMovesThePartsApartWithAutoValency) {
  m.AutoValency = true;
  int a = AddAt(m, 0, 0, 0, 6), b = AddAt(m, 1.5, 0, 0, 6);
  m.AppendBond(a, b, 0);
  DeleteBond(m, 1);
  EXPECT_TRUE(IsDeleted(m.Bonds[1].Flags));
  // Cutting moves the two atoms from 1.5 to 3.0 apart.
  EXPECT_NEAR(m.Distance(a, b), 3.0, 1e-9);
  m.Undelete();
  EXPECT_FALSE(IsDeleted(m.Bonds[1].Flags));
}

TEST_F(Edit, DeleteFlaggedAndDeleteFragmentAreUndoable) {
  TChain t = MakeChain(m);
  int lone = AddAt(m, 10, 0, 0, 8);
  m.Atoms[t.C].Flags |= afSelected;
  DeleteFlagged(m, afSelected);
  EXPECT_TRUE(IsDeleted(m.Atoms[t.C].Flags));
  EXPECT_TRUE(IsDeleted(m.Bonds[2].Flags));
  EXPECT_FALSE(IsDeleted(m.Atoms[t.B].Flags));
  // Restoring bond 2 joins C to the chain again, so that DeleteFragment from A reaches it. The
  // oxygen has no bonds and must stay.
  m.Undelete();
  EXPECT_FALSE(IsDeleted(m.Atoms[t.C].Flags));
  DeleteFragment(m, t.A);
  for (int i : {t.A, t.B, t.C, t.H}) EXPECT_TRUE(IsDeleted(m.Atoms[i].Flags));
  EXPECT_FALSE(IsDeleted(m.Atoms[lone].Flags));
  m.Undelete();
  EXPECT_EQ(m.CountFlagged(afAnyDeleted), 0);
}

// The sign picks the side that moves: a positive number moves the second atom's side of the bond,
// a negative one the first atom's. Bond 2 is 1.5 long, so a length of 2.0 takes C from 3.0 to 3.5,
// or B from 1.5 to 1.0. A change of -2.0 would give -0.5 and is refused.
TEST_F(Edit, BondLengthMovesTheSignedSide) {
  struct TCase {
    int signedBond;
    float length, delta;
    double expectB, expectC;  // x of atoms b and c afterwards
  } cases[] = {
      {2, 2.0f, 0, 1.5, 3.5},   // c's side moves
      {-2, 2.0f, 0, 1.0, 3.0},  // b's side (a, h too) moves
      {2, 0, 0.5f, 1.5, 3.5},   // lengthen by 0.5
      {2, 0, -2.0f, 1.5, 3.0},  // would be negative: nothing
  };
  for (const TCase& c : cases) {
    TMolecule mol{ShippedFig()};
    TChain t = MakeChain(mol);
    // A delta of 0 marks the cases that set an absolute length.
    if (c.delta != 0)
      ChangeBondLength(mol, c.signedBond, c.delta);
    else
      SetBondLength(mol, c.signedBond, c.length);
    EXPECT_NEAR(mol.Atoms[t.B].X, c.expectB, 1e-6) << c.signedBond << " " << c.delta;
    EXPECT_NEAR(mol.Atoms[t.C].X, c.expectC, 1e-6) << c.signedBond << " " << c.delta;
    // A and its hydrogen must travel together, or stay together, whichever side moves.
    EXPECT_NEAR(mol.Distance(t.A, t.H), 1.0, 1e-9);
    EXPECT_EQ(mol.CountFlagged(afMark), 0);
  }
}

TEST_F(Edit, RingBondKeepsItsLength) {
  int a = AddAt(m, 0, 0, 0, 6), b = AddAt(m, 1.5, 0, 0, 6), c = AddAt(m, 0.75, 1.3, 0, 6);
  m.AppendBond(a, b, 0);
  m.AppendBond(b, c, 0);
  m.AppendBond(c, a, 0);
  // In a ring both ends are also joined the other way round, so there is no separate side to move
  // and the request is ignored.
  SetBondLength(m, 1, 3.0f);
  EXPECT_NEAR(m.Distance(a, b), 1.5, 1e-9);
}

TEST_F(Edit, RotateAboutBondTurnsOnlyTheMovingSide) {
  // a-b along x; c off the axis on b's side; d on a's side.
  int a = AddAt(m, 0, 0, 0, 6), b = AddAt(m, 1.5, 0, 0, 6);
  int c = AddAt(m, 2.0, 1.0, 0, 6), d = AddAt(m, -0.5, 1.0, 0, 6);
  m.AppendBond(a, b, 0);
  m.AppendBond(b, c, 0);
  m.AppendBond(a, d, 0);
  // The arc cosine of 0 is a quarter turn, 90 degrees.
  const double quarter = std::acos(0.0);
  RotateAboutBond(m, 1, false, static_cast<float>(quarter));
  // A right-handed turn by -90 degrees about +x takes +y to -z.
  EXPECT_NEAR(m.Atoms[c].X, 2.0, 1e-6);
  EXPECT_NEAR(m.Atoms[c].Y, 0.0, 1e-6);
  EXPECT_NEAR(m.Atoms[c].Z, -1.0, 1e-6);
  EXPECT_NEAR(m.Atoms[d].Y, 1.0, 1e-12);
  // With the flag set, atoms on both sides of the bond turn, so d goes from y = 1 to z = -1 just
  // as c did in the first call.
  RotateAboutBond(m, 1, true, static_cast<float>(quarter));
  EXPECT_NEAR(m.Atoms[d].Z, -1.0, 1e-6) << "the whole fragment turns";
}

TEST_F(Edit, ChangeChiralityGivesTheMirrorImage) {
  // A tetrahedral carbon with four different substituents; the second carries a hydrogen.
  const double t = 1.0 / std::sqrt(3.0);
  int c = AddAt(m, 0, 0, 0, 6);
  int f = AddAt(m, t * 1.35, t * 1.35, t * 1.35, 9);
  int cl = AddAt(m, t * 1.77, -t * 1.77, -t * 1.77, 17);
  int br = AddAt(m, -t * 1.94, t * 1.94, -t * 1.94, 35);
  int h = AddAt(m, -t * 1.09, -t * 1.09, t * 1.09, 1, 15);
  int h2 = AddAt(m, t * 1.77 + 0.8, -t * 1.77 - 0.6, -t * 1.77, 1, 15);
  for (int s : {f, cl, br, h}) m.AppendBond(c, s, 0);
  m.AppendBond(cl, h2, 0);
  // The triple product of three substituent vectors has a sign that tells the two mirror forms
  // apart. Here it starts at about 3.57 and must end at the same size with a minus sign.
  auto volume = [&] {
    const TVec3 a = m.Position(f) - m.Position(c), b = m.Position(cl) - m.Position(c),
                d = m.Position(br) - m.Position(c);
    return Dot(a, Cross(b, d));
  };
  const double before = volume();
  const double clh = m.Distance(cl, h2);
  ChangeChirality(m, c);
  EXPECT_NEAR(volume(), -before, 1e-6);
  for (auto [s, length] : {std::pair{f, 1.35}, std::pair{cl, 1.77}, std::pair{br, 1.94}, std::pair{h, 1.09}})
    EXPECT_NEAR(m.Distance(c, s), length, 1e-9);
  // The outer hydrogen hangs on the chlorine and not on the centre, so its unchanged distance
  // shows that it moved along with its branch.
  EXPECT_NEAR(m.Distance(cl, h2), clh, 1e-9) << "a branch turns whole";
  EXPECT_EQ(m.CountFlagged(afMark), 0);
}

TEST_F(Edit, FuseAtoms) {
  // Different elements: nothing.
  int c1 = AddAt(m, 0, 0, 0, 6), n1 = AddAt(m, 5, 0, 0, 7);
  FuseAtoms(m, c1, n1);
  EXPECT_EQ(m.CountFlagged(afAnyDeleted), 0);
  EXPECT_EQ(m.Atoms[c1].X, 0);

  // Two carbons in different fragments: the first fragment moves onto the second atom,
  // the first atom's hydrogen goes and its other bond passes to the second atom.
  TMolecule mol{ShippedFig()};
  int a = AddAt(mol, 0, 0, 0, 6), h = AddAt(mol, -1, 0, 0, 1, 15), o = AddAt(mol, 0, 1.4, 0, 8);
  int b = AddAt(mol, 10, 0, 0, 6);
  mol.AppendBond(a, h, 0);
  mol.AppendBond(a, o, 0);
  FuseAtoms(mol, a, b);
  EXPECT_TRUE(IsDeleted(mol.Atoms[a].Flags));
  EXPECT_TRUE(IsDeleted(mol.Atoms[h].Flags));
  EXPECT_NEAR(mol.Atoms[o].X, 10, 1e-9);
  // The bond record is rewritten in place: bond 2 was 1-3 and is now 4-3, so the smaller-first
  // order that MakeBond gives does not hold after a fusion.
  EXPECT_EQ(mol.Bonds[2].Atom1, b);
  EXPECT_FALSE(IsDeleted(mol.Bonds[2].Flags));
  EXPECT_EQ(mol.CountFlagged(afMark), 0);
}

}  // namespace

namespace {

// L-alanine's alpha carbon (atom 2: methyl 1, amino 3, carboxyl 4, hydrogen 10) becomes
// D: the signed volume of its first three substituents changes sign, and every distance
// within each branch stays.
TEST(ChangeChiralityReal, AlanineBecomesTheOtherEnantiomer) {
  TMolecule m{ShippedFig()};
  TScriptedHost host;
  ASSERT_EQ(LoadMoleculeAtoms(m, TestDataFile("mol/alanine.mmff.mol"), host), 0);
  // These numbers follow the atom order of the molfile and change with it.
  const int ca = 2, methyl = 1, amino = 3, carboxyl = 4;
  auto volume = [&] {
    const TVec3 c = m.Position(ca);
    return Dot(m.Position(methyl) - c, Cross(m.Position(amino) - c, m.Position(carboxyl) - c));
  };
  std::vector<double> before;
  for (int i = 1; i <= m.AtomCount; ++i)
    for (int j = i + 1; j <= m.AtomCount; ++j) before.push_back(m.Distance(i, j));
  const double v = volume();
  ChangeChirality(m, ca);
  EXPECT_LT(v * volume(), 0);
  EXPECT_NEAR(std::fabs(volume()), std::fabs(v), 1e-6);
  // Bonds keep their lengths; the two turned branches (methyl and amino) stay rigid.
  auto branch = [](int a) {
    // Branch 1 is the methyl group and branch 3 the amino group, each with its hydrogens. The
    // alpha carbon, the carboxyl group and the remaining hydrogen share 0, so distances among them
    // are checked as well.
    return a == 1 || a == 7 || a == 8 || a == 9 ? 1 : a == 3 || a == 11 || a == 12 ? 3 : 0;
  };
  // This index walks the distances in the order they were stored, so it must advance for each
  // pair, including those that are not compared.
  std::size_t k = 0;
  for (int i = 1; i <= m.AtomCount; ++i)
    for (int j = i + 1; j <= m.AtomCount; ++j, ++k) {
      if (branch(i) == branch(j) || FindBond(m, i, j) != 0) {
        EXPECT_NEAR(m.Distance(i, j), before[k], 1e-6) << i << "-" << j;
      }
    }
}

}  // namespace
