// Peptides built from the shipped residue templates: the backbone angles of every
// structure, the geometry of the joins, the shape of a helix, chirality and clashes.

#include "edit/peptide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "edit/edit.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

const char* const AllTwenty = "AEQDNLGKSVRTPIMFYCWH";

// A peptide built from a one-letter sequence, with the model numbers of each residue's
// N, C, O, CA and H.
struct TBuilt {
  TMolecule M{ShippedFig()};
  std::vector<std::array<int, 5>> Residues;
  std::vector<int> Codes;
  TBuilt(const std::string& sequence, float phi, float psi) {
    TScriptedHost host;
    TPeptideBuildState state;
    for (const char letter : sequence) {
      const int code = ResidueCodeOfLetter(letter);
      EXPECT_NE(code, 0) << letter;
      EXPECT_TRUE(BuildResidues(M, {code}, state, phi, psi, HomeDataFile(""), host)) << letter;
      Residues.push_back(state.Last);
      Codes.push_back(code);
    }
  }
  int Atom(std::size_t residue, TBackboneRole role) const { return Residues[residue][role]; }
};

std::string Repeat(char letter, int n) { return std::string(static_cast<std::size_t>(n), letter); }

double AngleDifference(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

// The dihedral angle a-b-c-d in the IUPAC sense (as RDKit and gemmi measure it): the
// angle from bond a-b to bond c-d seen along b->c, clockwise positive.
double Dihedral(const TMolecule& m, int a, int b, int c, int d) {
  const TVec3 b1 = m.Position(b) - m.Position(a), b2 = m.Position(c) - m.Position(b),
              b3 = m.Position(d) - m.Position(c);
  const TVec3 n1 = Cross(b1, b2), n2 = Cross(b2, b3);
  return std::atan2(std::sqrt(Dot(b2, b2)) * Dot(b1, n2), Dot(n1, n2)) * 180 / M_PI;
}

struct TStructureCase {
  const char* Name;
  int Structure;  // index into the predefined types
  std::string Sequence;
};

class PeptideAngles : public testing::TestWithParam<TStructureCase> {};

// Every phi and psi is the structure's, every peptide bond trans. Proline's phi is held by
// its ring and is not the segment's.
TEST_P(PeptideAngles, AreTheStructures) {
  const TStructureType& type = PredefinedStructures()[std::size_t(GetParam().Structure)];
  const TBuilt p(GetParam().Sequence, type.Phi, type.Psi);
  const TMolecule& m = p.M;
  for (std::size_t r = 0; r < p.Residues.size(); ++r) {
    if (r > 0) {
      const double omega =
          m.Torsion(p.Atom(r - 1, brCA), p.Atom(r - 1, brC), p.Atom(r, brN), p.Atom(r, brCA));
      EXPECT_GE(std::abs(omega), 175.0) << "omega before residue " << r + 1;
      EXPECT_NEAR(m.Distance(p.Atom(r - 1, brC), p.Atom(r, brN)), 1.33, 1e-4)
          << "C-N before residue " << r + 1;
      EXPECT_NEAR(m.Distance(p.Atom(r - 1, brCA), p.Atom(r, brCA)), 3.80, 0.05)
          << "CA-CA before residue " << r + 1;
      if (p.Codes[r] != ResidueCodeOfLetter('P')) {
        const double phi = Dihedral(m, p.Atom(r - 1, brC), p.Atom(r, brN), p.Atom(r, brCA), p.Atom(r, brC));
        EXPECT_LE(AngleDifference(phi, type.Phi), 1.0) << "phi of residue " << r + 1;
      }
    }
    if (r + 1 < p.Residues.size()) {
      const double psi = Dihedral(m, p.Atom(r, brN), p.Atom(r, brCA), p.Atom(r, brC), p.Atom(r + 1, brN));
      EXPECT_LE(AngleDifference(psi, type.Psi), 1.0) << "psi of residue " << r + 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Structures, PeptideAngles,
                         testing::Values(TStructureCase{"alpha", 0, Repeat('A', 20)},
                                         TStructureCase{"three_ten", 1, Repeat('A', 20)},
                                         TStructureCase{"antiparallel", 2, Repeat('A', 20)},
                                         TStructureCase{"parallel", 3, Repeat('A', 20)},
                                         TStructureCase{"pi", 4, Repeat('A', 20)},
                                         TStructureCase{"all_twenty_alpha", 0, AllTwenty},
                                         TStructureCase{"all_twenty_sheet", 2, AllTwenty}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Inside each residue the template's geometry stays; at each join the new N sits 1.33
// angstrom from the last C in the plane of its O, C and CA, the C in the plane of the N's
// H, N and CA, with CA-C-N and C-N-CA at 120 degrees (Engh and Huber: 117.2 and 121.7).
TEST(Peptide, JoinsKeepTheTemplatesAndPlaceTheBond) {
  const TBuilt p(AllTwenty, -57, -47);
  const TMolecule& m = p.M;
  TScriptedHost host;
  for (std::size_t r = 0; r < p.Residues.size(); ++r) {
    TMolecule alone{ShippedFig()};
    TPeptideBuildState state;
    ASSERT_TRUE(BuildResidues(alone, {p.Codes[r]}, state, -57, -47, HomeDataFile(""), host));
    const int offset = p.Atom(r, brN) - 1;
    for (int b = 1; b <= alone.BondCount; ++b) {
      const int i = alone.Bonds[b].Atom1, j = alone.Bonds[b].Atom2;
      EXPECT_NEAR(m.Distance(i + offset, j + offset), alone.Distance(i, j), 1e-4) << "residue " << r + 1;
    }
    if (r == 0) continue;
    const int c = p.Atom(r - 1, brC), o = p.Atom(r - 1, brO), ca0 = p.Atom(r - 1, brCA);
    const int n = p.Atom(r, brN), ca = p.Atom(r, brCA), h = p.Atom(r, brH);
    EXPECT_NEAR(m.Distance(c, n), 1.33, 1e-4);
    EXPECT_NEAR(m.Angle(ca0, c, n), 120.0, 0.01);
    EXPECT_NEAR(m.Angle(c, n, ca), 120.0, 0.01);
    EXPECT_NEAR(m.Angle(o, c, n) + m.Angle(ca0, c, n) + m.Angle(o, c, ca0), 360.0, 0.01);
    EXPECT_NEAR(m.Angle(c, n, ca) + m.Angle(c, n, h) + m.Angle(h, n, ca), 360.0, 0.01);
  }
}

// An all-alanine alpha helix: right-handed, its rise per residue, residues per turn and
// CA-CA spacing.
TEST(Peptide, AlphaHelixHasItsShape) {
  const TBuilt p(Repeat('A', 20), -57, -47);
  const TMolecule& m = p.M;
  std::vector<TVec3> ca;
  for (std::size_t r = 0; r < p.Residues.size(); ++r) ca.push_back(m.Position(p.Atom(r, brCA)));
  // The helix axis: the mean of the bisectors of consecutive CA-CA-CA angles points at it
  // from each CA; the axis runs along the sum of the local axes.
  TVec3 axis;
  for (std::size_t i = 1; i + 2 < ca.size(); ++i) {
    const TVec3 b1 = (ca[i - 1] - ca[i]) + (ca[i + 1] - ca[i]);
    const TVec3 b2 = (ca[i] - ca[i + 1]) + (ca[i + 2] - ca[i + 1]);
    axis += Normalised(Cross(b1, b2), 1e-20);
  }
  axis = Normalised(axis, 1e-20);
  // The local axes point the way a right-handed helix advances.
  const double rise = Dot(ca.back() - ca.front(), axis) / double(ca.size() - 1);
  EXPECT_NEAR(rise, 1.5, 0.1);
  // Turn per residue about the axis, from the CA positions projected on a plane.
  double turn = 0;
  for (std::size_t i = 1; i + 2 < ca.size(); ++i) {
    const TVec3 b1 = (ca[i - 1] - ca[i]) + (ca[i + 1] - ca[i]);
    const TVec3 b2 = (ca[i] - ca[i + 1]) + (ca[i + 2] - ca[i + 1]);
    const TVec3 u1 = Normalised(b1 - axis * Dot(b1, axis), 1e-20),
                u2 = Normalised(b2 - axis * Dot(b2, axis), 1e-20);
    turn += std::acos(std::clamp(Dot(u1, u2), -1.0, 1.0));
  }
  turn /= double(ca.size() - 3);
  EXPECT_NEAR(2 * M_PI / turn, 3.6, 0.1);
  for (std::size_t i = 1; i < ca.size(); ++i) {
    const TVec3 d = ca[i] - ca[i - 1];
    EXPECT_NEAR(std::sqrt(Dot(d, d)), 3.80, 0.05) << i;
  }
}

// Every residue is L (S at CA, R for cysteine): a positive signed volume
// (N - CA) . ((C - CA) x (CB - CA)).
TEST(Peptide, EveryResidueIsL) {
  const TBuilt p(AllTwenty, -139, 135);
  const TMolecule& m = p.M;
  for (std::size_t r = 0; r < p.Residues.size(); ++r) {
    if (p.Codes[r] == ResidueCodeOfLetter('G')) continue;
    const int ca = p.Atom(r, brCA);
    int cb = 0;
    for (int b = 1; b <= m.BondCount; ++b) {
      const int other = m.Bonds[b].Atom1 == ca   ? m.Bonds[b].Atom2
                        : m.Bonds[b].Atom2 == ca ? m.Bonds[b].Atom1
                                                 : 0;
      if (other != 0 && m.Atoms[other].Element == 6 && other != p.Atom(r, brC)) cb = other;
    }
    ASSERT_NE(cb, 0) << "residue " << r + 1;
    const TVec3 c = m.Position(ca);
    const double volume =
        Dot(m.Position(p.Atom(r, brN)) - c, Cross(m.Position(p.Atom(r, brC)) - c, m.Position(cb) - c));
    EXPECT_GT(volume, 1.5) << ResidueKind(p.Codes[r]).Three << " " << r + 1;
  }
}

// Atoms three or more bonds apart stay 2.0 angstrom apart, heavy atoms four or more bonds
// apart 2.7, in a helix and a strand of alanines. (Heavy atoms three bonds apart are set
// by the torsion between them: the helix's psi puts O and CB of a residue 2.72 angstrom
// apart; its phi puts a residue's C 2.77 angstrom from the carbonyl O before it, four
// bonds away across the 1.33 angstrom peptide bond. Longer side chains keep the one rotamer of their
// template, which can meet a neighbour's, and a proline's ring in a helix meets the carbonyl four residues
// back: a mixed sequence is built as asked, clashes and all, for the minimiser to settle.)
TEST(Peptide, NoClashesInHelixOrStrand) {
  for (const int structure : {0, 2}) {
    const TStructureType& type = PredefinedStructures()[std::size_t(structure)];
    const TBuilt p(Repeat('A', 20), type.Phi, type.Psi);
    const TMolecule& m = p.M;
    std::vector<std::vector<int>> near(std::size_t(m.AtomCount) + 1);
    for (int b = 1; b <= m.BondCount; ++b) {
      near[std::size_t(m.Bonds[b].Atom1)].push_back(m.Bonds[b].Atom2);
      near[std::size_t(m.Bonds[b].Atom2)].push_back(m.Bonds[b].Atom1);
    }
    for (int i = 1; i <= m.AtomCount; ++i) {
      // Bond counts from i, up to three.
      std::vector<int> bonds(std::size_t(m.AtomCount) + 1, 99);
      bonds[std::size_t(i)] = 0;
      std::vector<int> front = {i};
      for (int k = 1; k <= 3; ++k) {
        std::vector<int> next;
        for (int a : front)
          for (int b : near[std::size_t(a)])
            if (bonds[std::size_t(b)] == 99) bonds[std::size_t(b)] = k, next.push_back(b);
        front = next;
      }
      for (int j = i + 1; j <= m.AtomCount; ++j) {
        const int apart = bonds[std::size_t(j)];
        if (apart < 3) continue;
        const bool heavy = m.Atoms[i].Element != 1 && m.Atoms[j].Element != 1;
        EXPECT_GE(m.Distance(i, j), heavy && apart > 3 ? 2.7 : 2.0)
            << type.Caption << ": atoms " << i << " and " << j << " (residues " << m.Atoms[i].ResidueNumber
            << ", " << m.Atoms[j].ResidueNumber << ")";
      }
    }
  }
}

// An empty segment adds nothing: the next segment's first residue joins the last one
// before it. A code outside 1..20 ends the build; a missing template says so.
TEST(Peptide, SegmentsCodesAndMissingTemplates) {
  TMolecule joined{ShippedFig()}, straight{ShippedFig()};
  TScriptedHost host;
  ASSERT_TRUE(
      BuildPeptide(joined, {{-57, -47, {1, 1}}, {-139, 135, {}}, {-57, -47, {1}}}, HomeDataFile(""), host));
  ASSERT_TRUE(BuildPeptide(straight, {{-57, -47, {1, 1, 1}}}, HomeDataFile(""), host));
  ASSERT_EQ(joined.AtomCount, straight.AtomCount);
  for (int i = 1; i <= joined.AtomCount; ++i)
    EXPECT_NEAR(joined.Distance(i, 1), straight.Distance(i, 1), 1e-6) << i;
  EXPECT_EQ(joined.Atoms[joined.AtomCount].ResidueNumber, 3);

  TMolecule stopped{ShippedFig()};
  TPeptideBuildState state;
  EXPECT_TRUE(BuildResidues(stopped, {1, 21, 1}, state, -57, -47, HomeDataFile(""), host));
  EXPECT_EQ(state.ResidueNumber, 1);

  TMolecule missing{ShippedFig()};
  TPeptideBuildState none;
  EXPECT_FALSE(BuildResidues(missing, {1}, none, -57, -47, "/nonexistent-vexa/", host));
  EXPECT_EQ(missing.AtomCount, 0);
  EXPECT_FALSE(host.Messages.empty());
}

// Replacing every residue of a built peptide in turn keeps the backbone where it was, and
// the chain bonded through the new residues.
TEST(Peptide, ReplacingResiduesKeepsTheBackbone) {
  TBuilt p("ACDEFGHIKLMNQRSTVWYA", -57, -47);
  TMolecule& m = p.M;
  TScriptedHost host;
  for (std::size_t r = 0; r < p.Residues.size(); ++r) {
    const std::array<int, 5> old = p.Residues[r];
    const std::array<TVec3, 3> where = {m.Position(old[brN]), m.Position(old[brCA]), m.Position(old[brC])};
    const int code = p.Codes[r] % ResidueKinds + 1;  // another residue
    if (code == ResidueCodeOfLetter('P') || p.Codes[r] == ResidueCodeOfLetter('P')) continue;
    const int before = m.AtomCount;
    const int first = ReplaceResidue(m, old[brN], code, HomeDataFile(""), host);
    ASSERT_NE(first, 0) << "residue " << r + 1;
    // The new residue took the old one's place: it and everything after it moved up.
    const int added = m.AtomCount - before;
    EXPECT_EQ(first, old[brN]);
    EXPECT_TRUE(IsDeleted(m.Atoms[old[brCA] + added].Flags));
    for (std::size_t later = r + 1; later < p.Residues.size(); ++later)
      for (int& atom : p.Residues[later]) atom += added;
    const int roles[3] = {brN, brCA, brC};
    for (int k = 0; k < 3; ++k) {
      const TVec3 d = m.Position(first + roles[k]) - where[std::size_t(k)];
      EXPECT_LT(std::sqrt(Dot(d, d)), 0.05) << "residue " << r + 1 << " role " << roles[k];
    }
    EXPECT_EQ(m.Atoms[first].ResidueNumber, int(r) + 1);
    if (r > 0) {
      EXPECT_NE(FindLiveBond(m, p.Residues[r - 1][brC], first + brN), 0) << r + 1;
    }
    p.Residues[r] = {first + brN, first + brC, first + brO, first + brCA, first + brH};
  }
  // Still one chain from the first N to the last C.
  m.ClearFlags(afMark);
  m.MarkFragment(p.Residues.front()[brN], afMark);
  EXPECT_TRUE(m.Atoms[p.Residues.back()[brC]].Flags & afMark);
  EXPECT_EQ(ReplaceResidue(m, 0, 1, HomeDataFile(""), host), 0);
}

// A replaced residue keeps its place in the order of the atoms: the live atoms stay in
// residue order, bonds and all.
TEST(Peptide, ReplacedResidueKeepsItsPlace) {
  TBuilt p("ACDEFGHIK", -57, -47);
  TMolecule& m = p.M;
  TScriptedHost host;
  const std::array<int, 5> phe = p.Residues[4], gly = p.Residues[5];
  const TVec3 glyN = m.Position(gly[brN]);
  const int first = ReplaceResidue(m, phe[brCA], ResidueCodeOfLetter('V'), HomeDataFile(""), host);
  ASSERT_EQ(first, phe[brN]);
  int residue = 0;
  for (int i = 1; i <= m.AtomCount; ++i) {
    if (IsDeleted(m.Atoms[i].Flags)) continue;
    EXPECT_GE(m.Atoms[i].ResidueNumber, residue) << "atom " << i;
    residue = m.Atoms[i].ResidueNumber;
  }
  EXPECT_EQ(m.Atoms[first].ResidueNumber, 5);
  // The bonds followed their atoms: the glycine after it is where it was, bonded to V's C.
  int glyNow = 0;
  for (int i = first; i <= m.AtomCount && glyNow == 0; ++i)
    if (!IsDeleted(m.Atoms[i].Flags) && m.Atoms[i].ResidueNumber == 6) glyNow = i;
  ASSERT_NE(glyNow, 0);
  EXPECT_LT(std::sqrt(Dot(m.Position(glyNow) - glyN, m.Position(glyNow) - glyN)), 1e-9);
  EXPECT_NE(FindLiveBond(m, first + brC, glyNow), 0);
  EXPECT_NE(FindLiveBond(m, p.Residues[3][brC], first + brN), 0);
}

TEST(Peptide, OneLetterCodes) {
  for (int code = 1; code <= ResidueKinds; ++code) {
    EXPECT_EQ(ResidueCodeOfLetter(ResidueKind(code).One), code);
    EXPECT_EQ(ResidueCodeOfLetter(char(std::tolower(ResidueKind(code).One))), code);
  }
  EXPECT_EQ(ResidueCodeOfLetter('B'), 0);
  EXPECT_EQ(ResidueCodeOfLetter('X'), 0);
}

}  // namespace
