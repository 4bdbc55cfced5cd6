/*
 * Tests the search that makes bonds from interatomic distances, the check that offers to delete
 * bonds of unlikely length, and the filling of open valencies with hydrogens. The smaller tests
 * build a model by hand, give a host scripted answers, run one operation and read back bonds,
 * flags, questions and the closing message. Answers are taken in the order the questions come, so
 * a test that runs several operations on one host refills the answers and clears the records in
 * between. The larger tests hold the fast search against an all-pairs loop, against the bonds of
 * molfiles and against contacts in protein entries.
 */
#include "edit/connectivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "document/openfile.h"
#include "edit/edit.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// Type 0 leaves the atom untyped. Atoms are numbered from 1 in the order they are added, and the
// tests below rely on that when they name atoms by literal numbers.
int AddAt(TMolecule& m, double x, double y, double z, int element, int type = 0) {
  const int i = AddTestAtom(m, x, y, z, element);
  m.Atoms[i].AtomType = static_cast<std::int8_t>(type);
  return i;
}

// Appends the atoms and bonds of from to an empty model.
void CopyInto(const TMolecule& from, TMolecule& to) {
  // Since the target starts empty, atom i lands at number i again, so the atom numbers inside the
  // copied bond records stay valid. The zeros given to AppendBond are placeholders that the
  // assignment of the whole record overwrites, flags included.
  for (int i = 1; i <= from.AtomCount; ++i) to.Atoms[to.AppendAtom()] = from.Atoms[i];
  for (int b = 1; b <= from.BondCount; ++b) to.Bonds[to.AppendBond(0, 0, 0)] = from.Bonds[b];
}

// Carbon-carbon distances that sit at the edges of the bonding window.
double CarbonSum() { return 2 * ShippedFig().ElementTable[6].Radius; }

// Each test gets a fresh model and host, so answers and messages never leak from one test to the
// next, only between runs within a test.
class Connectivity : public testing::Test {
 protected:
  TMolecule m{ShippedFig()};
  TScriptedHost host;
  void SetUp() override { host.MessageFile = HomeDataFile("VEXA.MSG"); }
  // Looks at the last message only, so a message left by an earlier run would also satisfy it.
  // Tests that run twice clear Messages first.
  bool Finished() const {
    return !host.Messages.empty() && host.Messages.back().Text == "The check has finished.\r";
  }
};

// The expected texts are all twelve characters long: "Atom", the number right-aligned in four
// places, the element in two, and as much of the atom name as still fits.
TEST_F(Connectivity, AtomDescriptions) {
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, 0, 0, 0, 7);
  m.Atoms[2].AtomName = "CA  ";
  EXPECT_EQ(AtomDescription(m, 1), "Atom   1 C  ");
  EXPECT_EQ(AtomDescription(m, 2), "Atom   2 NCA");
  // Five digits push the end of the name out.
  while (m.AtomCount < 12345) AddAt(m, 0, 0, 0, 8);
  // "Atom12345" takes nine characters and " O" two more, which leaves room for just the first
  // letter of OXT.
  m.Atoms[12345].AtomName = "OXT ";
  EXPECT_EQ(AtomDescription(m, 12345), "Atom12345 OO");
}

// Atoms 1-2 and 2-3 are 1.54 apart, while 1-3 is the diagonal of about 2.18 and lies outside the
// window. That is why exactly two questions are expected, and two bonds in the silent run.
TEST_F(Connectivity, ConnectivityMakesBondsSilentlyAndCheckRadiiAsks) {
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, 1.54, 0, 0, 6);
  AddAt(m, 1.54, 1.54, 0, 6);
  host.Answers = {TAnswer::Yes, TAnswer::No};
  TMolecule asked{ShippedFig()};
  // The asking run works on a copy, so that m still has no bonds when the automatic run starts.
  CopyInto(m, asked);
  ASSERT_TRUE(FindBonds(asked, false, host));
  ASSERT_EQ(host.Questions.size(), 2u);
  EXPECT_EQ(host.Questions[0], "Atom   1 C  \rAtom   2 C  \rD=   1.54 A. Make bond?");
  EXPECT_EQ(asked.BondCount, 1);
  EXPECT_TRUE(Finished());

  host.Questions.clear();
  ASSERT_TRUE(FindBonds(m, true, host));
  EXPECT_TRUE(host.Questions.empty());
  ASSERT_EQ(m.BondCount, 2);
  EXPECT_EQ(m.Bonds[1].Atom1, 1);
  EXPECT_EQ(m.Bonds[1].Atom2, 2);
  EXPECT_EQ(m.Bonds[2].Atom1, 2);
  EXPECT_EQ(m.Bonds[2].Atom2, 3);
  // A second run finds them all bonded.
  ASSERT_TRUE(FindBonds(m, true, host));
  EXPECT_EQ(m.BondCount, 2);
}

// Cancel at the first pair ends the whole run: the pair 2-3 is also at bonding distance, yet it is
// neither asked about nor bonded, and the result is false.
TEST_F(Connectivity, CancelStopsWithoutTheClosingMessage) {
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, 1.5, 0, 0, 6);
  AddAt(m, 3.0, 0, 0, 6);
  host.Answers = {TAnswer::Cancel};
  EXPECT_FALSE(FindBonds(m, false, host));
  EXPECT_EQ(m.BondCount, 0);
  EXPECT_TRUE(host.Messages.empty());
}

// Two equal elements at 0.50 may be fused, so that question offers it. A carbon and a hydrogen at
// 0.40 cannot, so the text only reports them. The automatic mode suppresses the bond questions but
// not these.
TEST_F(Connectivity, AtomsTooCloseAreReportedInBothModes) {
  for (bool automatic : {false, true}) {
    TMolecule close{ShippedFig()};
    AddAt(close, 0, 0, 0, 6);
    AddAt(close, 0.5, 0, 0, 6);
    AddAt(close, 5, 0, 0, 6);
    AddAt(close, 5.4, 0, 0, 1);
    host.Questions.clear();
    // Refilled on each pass because the run uses up both answers. Yes to the second question only
    // acknowledges it, so no bond results.
    host.Answers = {TAnswer::No, TAnswer::Yes};
    ASSERT_TRUE(FindBonds(close, automatic, host));
    ASSERT_EQ(host.Questions.size(), 2u);
    EXPECT_EQ(host.Questions[0], "Atom   1 C  \rAtom   2 C  \rD =   0.50 A. Atoms too close. Fuse?");
    EXPECT_EQ(host.Questions[1], "Atom   3 C  \rAtom   4 H  \rD =   0.40 A. Atoms too close");
    EXPECT_EQ(close.BondCount, 0);
  }
  // Yes fuses the first atom into the second.
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, 0.5, 0, 0, 6);
  host.Answers = {TAnswer::Yes};
  ASSERT_TRUE(FindBonds(m, true, host));
  EXPECT_TRUE(m.Atoms[1].Flags & afDeleted);
  EXPECT_FALSE(IsDeleted(m.Atoms[2].Flags));
  // Cancel in the OK/Cancel box stops the run.
  TMolecule mixed{ShippedFig()};
  AddAt(mixed, 0, 0, 0, 6);
  AddAt(mixed, 0.3, 0, 0, 1);
  // The completed runs above left their closing messages in the shared host, and they would hide
  // whether this cancelled run adds one.
  host.Messages.clear();
  host.Answers = {TAnswer::Cancel};
  EXPECT_FALSE(FindBonds(mixed, true, host));
  EXPECT_TRUE(host.Messages.empty());
}

// The hidden bond 1-2 counts as present, so no second one is made. The deleted bond between 3 and
// 4 does not, so a new record is appended as bond 3, with the smaller atom number first although
// the deleted one was stored as 4-3.
TEST_F(Connectivity, HiddenBondsCountDeletedOnesDoNot) {
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, 1.5, 0, 0, 6);
  AddAt(m, 10, 0, 0, 6);
  AddAt(m, 11.5, 0, 0, 6);
  m.Bonds[m.AppendBond(1, 2, 0)].Flags = afHidden;
  m.Bonds[m.AppendBond(4, 3, 0)].Flags = afDeleted;
  ASSERT_TRUE(FindBonds(m, true, host));
  ASSERT_EQ(m.BondCount, 3);
  EXPECT_EQ(m.Bonds[3].Atom1, 3);
  EXPECT_EQ(m.Bonds[3].Atom2, 4);
}

TEST_F(Connectivity, SkippedAtomsAndTheWindowEdges) {
  const double s = CarbonSum();
  const double upper = ShippedFig().BondLengthMaxFactor * s;
  // With a wide window, a space-diagonal pair at a bonding distance whose axis sum reaches
  // 1.5 (ri + rj) still gets no bond, though one a little nearer does.
  TFigData wide = ShippedFig();
  wide.BondLengthMaxFactor = 1.0f;
  TMolecule diagonal{wide};
  // Each axis difference is s/2, so the axis sum is 1.5 s while the distance is only about 0.87 s,
  // inside the widened window of 1.0 s. With x shortened to 0.99 of that, the sum falls to about
  // 1.495 s and the second pair is bonded.
  const double diag = 1.5 * s / 3;
  ASSERT_LT(std::sqrt(3.0) * diag, wide.BondLengthMaxFactor * s);
  AddAt(diagonal, 0, 0, 0, 6);
  AddAt(diagonal, diag, diag, diag, 6);
  AddAt(diagonal, 10, 0, 0, 6);
  AddAt(diagonal, 10 + diag * 0.99, diag, diag, 6);
  ASSERT_TRUE(FindBonds(diagonal, true, host));
  ASSERT_EQ(diagonal.BondCount, 1);
  EXPECT_EQ(diagonal.Bonds[1].Atom1, 3);

  // Exactly at the upper factor: no bond.
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, upper, 0, 0, 6);
  // A hidden atom and an excluded one get no bonds.
  AddAt(m, 40, 0, 0, 6);
  // Atoms 4 and 5 both sit 1.5 from atom 3, a distance at which plain carbons are bonded, so only
  // their flags can keep the bond count at zero.
  AddAt(m, 41.5, 0, 0, 6);
  AddAt(m, 40, 1.5, 0, 6);
  m.Atoms[4].Flags |= afHidden;
  m.Atoms[5].Flags |= afExcluded;
  ASSERT_TRUE(FindBonds(m, true, host));
  EXPECT_EQ(m.BondCount, 0);
}

// The upper limit is treated differently here: a bond exactly at it passes, whereas FindBonds
// makes no bond at that same distance.
TEST_F(Connectivity, CheckBondLengths) {
  const double s = CarbonSum();
  const double upper = ShippedFig().BondLengthMaxFactor * s;
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, 1.54, 0, 0, 6);
  AddAt(m, 1.54 + upper, 0, 0, 6);  // ratio exactly the upper factor: passes
  AddAt(m, 10, 0, 0, 6);
  AddAt(m, 13, 0, 0, 6);
  AddAt(m, 20, 0, 0, 6);
  AddAt(m, 24, 0, 0, 6);
  m.AppendBond(1, 2, 0);
  m.AppendBond(2, 3, 0);
  m.AppendBond(4, 5, 0);
  m.AppendBond(6, 7, 0);
  // This repeats the 4.00 pair of bond 4, so checking it would raise a third question.
  m.Bonds[m.AppendBond(6, 7, 0)].Flags = afHidden;  // not checked
  host.Answers = {TAnswer::Yes, TAnswer::No};
  ASSERT_TRUE(CheckBondLengths(m, host));
  ASSERT_EQ(host.Questions.size(), 2u);
  EXPECT_EQ(host.Questions[0],
            "Bond length outside limits.\rAtom   4 C  \rAtom   5 C  \rD=   3.00 A. Delete bond?");
  // The answers go to the bonds in number order: Yes deletes bond 3 (3.00) and No keeps bond 4
  // (4.00).
  EXPECT_TRUE(m.Bonds[3].Flags & afDeleted);
  EXPECT_FALSE(m.Bonds[4].Flags & afDeleted);
  EXPECT_TRUE(Finished());
  // Besides showing that the deletion can be undone, this puts bond 3 back so that the next run
  // meets it again and can be cancelled there.
  m.Undelete();
  EXPECT_FALSE(m.Bonds[3].Flags & afDeleted);

  host.Answers = {TAnswer::Cancel};
  host.Messages.clear();
  EXPECT_FALSE(CheckBondLengths(m, host));
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(Connectivity, EmptyModelStillFinishes) {
  EXPECT_TRUE(FindBonds(m, true, host));
  EXPECT_TRUE(Finished());
  // Without this, the closing message of FindBonds would satisfy the second Finished().
  host.Messages.clear();
  EXPECT_TRUE(CheckBondLengths(m, host));
  EXPECT_TRUE(Finished());
  FillValencies(m, host);
  EXPECT_EQ(host.StatusText, "Fill Valencies finished");
}

// The last argument is the first atom to consider. The pair 1-2 is at bonding distance and
// contains atom 2, but gets no bond because its other end is numbered below the start.
TEST_F(Connectivity, FirstAtomLeavesEarlierAtomsAlone) {
  AddAt(m, 0, 0, 0, 6);
  AddAt(m, 1.5, 0, 0, 6);
  AddAt(m, 3.0, 0, 0, 6);
  ASSERT_TRUE(FindBonds(m, true, host, 2));
  ASSERT_EQ(m.BondCount, 1);
  EXPECT_EQ(m.Bonds[1].Atom1, 2);
}

// The fast search must make the bonds of the all-pairs loop, in its order, and ask the
// same questions in the same order.
void ExpectSameAsAllPairs(const TMolecule& start, bool automatic, const std::deque<TAnswer>& answers) {
  // Each search changes its own copy and draws from its own host. If the two searches asked in a
  // different order, the same answer would meet a different pair and the results would drift
  // apart.
  TMolecule fast{ShippedFig()}, slow{ShippedFig()};
  CopyInto(start, fast);
  CopyInto(start, slow);
  TScriptedHost fastHost, slowHost;
  fastHost.Answers = slowHost.Answers = answers;
  const bool fastDone = FindBonds(fast, automatic, fastHost);
  const bool slowDone = FindBondsAllPairs(slow, automatic, slowHost);
  EXPECT_EQ(fastDone, slowDone);
  EXPECT_EQ(fastHost.Questions, slowHost.Questions);
  // The counts must agree before the loop, because it uses one index for both models.
  ASSERT_EQ(fast.BondCount, slow.BondCount);
  for (int b = 1; b <= fast.BondCount; ++b) {
    ASSERT_EQ(fast.Bonds[b].Atom1, slow.Bonds[b].Atom1) << "bond " << b;
    ASSERT_EQ(fast.Bonds[b].Atom2, slow.Bonds[b].Atom2) << "bond " << b;
    ASSERT_EQ(fast.Bonds[b].Flags, slow.Bonds[b].Flags) << "bond " << b;
  }
  for (int i = 1; i <= fast.AtomCount; ++i) {
    ASSERT_EQ(fast.Atoms[i].Flags, slow.Atoms[i].Flags) << "atom " << i;
    const TVec3 a = fast.Position(i), b = slow.Position(i);
    // The comparison is exact, as both searches should do the same fusing moves in the same order.
    // NaN is unequal to itself, so a position that is NaN in both models needs its own case.
    ASSERT_TRUE((std::isnan(a.X) && std::isnan(b.X)) || (a.X == b.X && a.Y == b.Y && a.Z == b.Z))
        << "atom " << i;
  }
}

TEST(FindBondsGrid, RandomCloudsMatchTheAllPairsLoop) {
  // The fixed seed repeats the same clouds on each run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  const int elements[] = {1, 6, 7, 8, 16, 30, 37};
  for (int cloud = 0; cloud < 12; ++cloud) {
    TMolecule m{ShippedFig()};
    const int n = 50 + cloud * 40;
    // The clouds run from 50 atoms in a cube of edge 6 to 490 in one of edge 28, roughly 0.23 down
    // to 0.02 atoms per unit of volume.
    const double side = 3 + cloud;  // from crowded to sparse
    std::uniform_real_distribution<double> coordinate(-side, side);
    std::uniform_int_distribution<int> pick(0, 6);
    for (int k = 0; k < n; ++k)
      AddTestAtom(m, coordinate(random), coordinate(random), coordinate(random), elements[pick(random)]);
    // Some atoms that are skipped, far away or not finite, and a few bonds already there.
    m.Atoms[3].Flags |= afHidden;
    m.Atoms[5].Flags |= afDeleted;
    // These positions strain a search that sorts atoms by place: 1e300 becomes infinite when
    // squared, NaN fails every ordered comparison, and -1e12 is finite but beyond a 32-bit
    // integer.
    m.SetPosition(7, {1.0e300, 0, 0});
    m.SetPosition(8, {NAN, 0, 0});
    m.SetPosition(9, {-1.0e12, 4, 4});
    // One live bond must not be made again, and one deleted bond must not stop its pair from being
    // bonded.
    m.AppendBond(1, 2, 0);
    m.Bonds[m.AppendBond(10, 11, 0)].Flags = afDeleted;
    SCOPED_TRACE(cloud);
    ExpectSameAsAllPairs(m, true, {});
    // Asking, with answers that fuse, refuse and make bonds in turn.
    std::deque<TAnswer> answers;
    // The pattern is Yes, No, Yes, repeated, so both answers reach bond questions and fuse
    // questions as the run goes on.
    for (int k = 0; k < 400; ++k) answers.push_back(k % 3 == 1 ? TAnswer::No : TAnswer::Yes);
    ExpectSameAsAllPairs(m, false, answers);
  }
}

// Bonds of a molfile as unordered atom pairs.
std::set<std::pair<int, int>> BondPairs(const TMolecule& m) {
  // The smaller atom number goes first, so a bond stored as 5-2 and one stored as 2-5 give the
  // same pair, and callers must look pairs up in that order. Hidden bonds are included.
  std::set<std::pair<int, int>> pairs;
  for (int b = 1; b <= m.BondCount; ++b)
    if (!IsDeleted(m.Bonds[b].Flags))
      pairs.insert(
          {std::min(m.Bonds[b].Atom1, m.Bonds[b].Atom2), std::max(m.Bonds[b].Atom1, m.Bonds[b].Atom2)});
  return pairs;
}

// Each name stands for a test data file mol/NAME.mmff.mol, so a new entry needs a file of that
// form.
const char* const ReferenceMolecules[] = {"acetate",
                                          "acetic_acid",
                                          "acetylene",
                                          "ala_dipeptide",
                                          "alanine",
                                          "benzene",
                                          "butadiene",
                                          "caffeine",
                                          "carbon_dioxide",
                                          "chlorobenzene",
                                          "cyclohexane",
                                          "dimethyl_methylphosphonate",
                                          "ethane",
                                          "glycine_zwitterion",
                                          "imidazole",
                                          "methylamine",
                                          "n_methylacetamide",
                                          "propanoate",
                                          "pyridine",
                                          "pyrrole",
                                          "styrene",
                                          "thiazole"};

TEST(FindBondsMolecules, CoordinatesGiveTheMolfileBonds) {
  for (const char* name : ReferenceMolecules) {
    SCOPED_TRACE(name);
    TMolecule file{ShippedFig()};
    TScriptedHost host;
    ASSERT_EQ(LoadMoleculeAtoms(file, TestDataFile(std::string("mol/") + name + ".mmff.mol"), host), 0);
    TMolecule found{ShippedFig()};
    // Only the atoms are copied, under the same numbers. The bonds found therefore come from the
    // coordinates alone and can be compared pair by pair with those of the file.
    for (int i = 1; i <= file.AtomCount; ++i) found.Atoms[found.AppendAtom()] = file.Atoms[i];
    ASSERT_TRUE(FindBonds(found, true, host));
    EXPECT_TRUE(host.Questions.empty());
    EXPECT_EQ(BondPairs(found), BondPairs(file));
  }
}

class FillValenciesTest : public Connectivity {};

// An atom of stored type 0 is filled by a default type for its element, which for carbon means
// four bonds. That default is used for the count only and is not written back.
TEST_F(FillValenciesTest, UntypedCarbonGetsFourHydrogens) {
  AddAt(m, 0, 0, 0, 6, 0);
  FillValencies(m, host);
  EXPECT_EQ(m.AtomCount, 5);
  for (int h = 2; h <= 5; ++h) {
    EXPECT_EQ(m.Atoms[h].Element, 1);
    EXPECT_EQ(m.Atoms[h].AtomType, 15);
    EXPECT_NEAR(m.Distance(1, h), 1.09, 1e-4);
  }
  EXPECT_EQ(m.Atoms[1].AtomType, 0);  // the stored type stays
  EXPECT_EQ(host.StatusText, "Fill Valencies finished");
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(FillValenciesTest, OverValentAtomsLoseOnlyLoneHydrogens) {
  // A carbon of type 1 (four bonds) with three carbons and three hydrogens: two too many.
  const int c = AddAt(m, 0, 0, 0, 6, 1);
  int heavy[3], hydrogens[3];
  for (int k = 0; k < 3; ++k) {
    // Steps of 2.1 radians, about 120 degrees, spread the three carbons around the centre.
    heavy[k] = AddAt(m, 1.5 * std::cos(k * 2.1), 1.5 * std::sin(k * 2.1), 0, 6, 1);
    m.AppendBond(c, heavy[k], 0);
    hydrogens[k] = AddAt(m, 0, 0, 1.0 + k, 1, 15);
    // The hydrogen is stored as the first atom here, while the carbons are stored second, so the
    // centre has to be recognised at either end of a bond.
    m.AppendBond(hydrogens[k], c, 0);
  }
  // The first hydrogen is also bonded elsewhere, so it must stay.
  m.AppendBond(hydrogens[0], heavy[0], 0);
  // Only the centre is visited; its neighbours' bonds still count.
  for (int k = 0; k < 3; ++k) {
    // Left unexcluded, the outer carbons of type 1 have fewer than four bonds and would be given
    // hydrogens of their own.
    m.Atoms[heavy[k]].Flags |= afExcluded;
    m.Atoms[hydrogens[k]].Flags |= afExcluded;
  }
  FillValencies(m, host);
  EXPECT_FALSE(IsDeleted(m.Atoms[hydrogens[0]].Flags));
  // The centre has six bonds and room for four. The hydrogen with a second bond is passed over, so
  // the other two make up the whole excess.
  EXPECT_TRUE(IsDeleted(m.Atoms[hydrogens[1]].Flags));
  EXPECT_TRUE(IsDeleted(m.Atoms[hydrogens[2]].Flags));
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(IsDeleted(m.Atoms[heavy[k]].Flags));
}

TEST_F(FillValenciesTest, MissingCountsPickTheHydrogenOperations) {
  // Untyped elements by their default types: N (type 8), O (11), Cl (17), S (12), Xe (15).
  struct TCase {
    int Element, Neighbours;
  };
  for (const TCase c : {TCase{7, 1}, TCase{8, 0}, TCase{17, 0}, TCase{16, 1}, TCase{54, 0}}) {
    TMolecule one{ShippedFig()};
    const int a = AddAt(one, 0, 0, 0, c.Element);
    for (int k = 0; k < c.Neighbours; ++k) {
      const int n = AddAt(one, 1.5, 0, 0, 6, 1);
      one.AppendBond(a, n, 0);
      // Excluding the neighbour keeps it from gaining hydrogens, which would be counted as the
      // centre's.
      one.Atoms[n].Flags |= afExcluded;
    }
    const int type = c.Element == 7    ? 8
                     : c.Element == 8  ? 11
                     : c.Element == 17 ? 17
                     : c.Element == 16 ? 12
                                       : 15;
    // The valency is read from the shipped table instead of being written here. It is widened to
    // int before the subtraction, and a type with no free place gives zero.
    const int expected = std::max(0, int(ShippedFig().AtomTypeTable[type].Valency) - c.Neighbours);
    FillValencies(one, host);
    SCOPED_TRACE(c.Element);
    EXPECT_EQ(one.AtomCount - 1 - c.Neighbours, expected);
  }
}

}  // namespace

namespace {

// Covalent radii (Cordero et al. 2008), angstrom: an independent view of which atoms of a
// protein are bonded.
double CovalentRadius(int element) {
  switch (element) {
    case 6:
      return 0.76;
    case 7:
      return 0.71;
    case 8:
      return 0.66;
    case 16:
      return 1.05;
    case 30:
      return 1.22;
    // Elements without a case count as 1.0, so such an atom next to a carbon is a contact below
    // 1.0 + 0.76 + 0.4 = 2.16.
    default:
      return 1.0;
  }
}

// Only atoms whose name field is four blanks qualify, which tells the C and N of the main chain
// from side-chain atoms of the same element that carry a name.
bool IsBackbone(const TMolecule& m, int i, int element) {
  return m.Atoms[i].Element == element && m.Atoms[i].AtomName == "    ";
}

// The PDB entries of Debian's freesasa test data.
class ProteinEntries : public testing::TestWithParam<const char*> {
 protected:
  // The flag lets one test start without a bond search and the other test the bonds made on
  // opening.
  void Open(TMolecule& m, bool findBonds) {
    TSilentHost host;
    TOpenOptions options;
    options.WriteRemarks = false;
    options.Place = false;
    options.FindBonds = findBonds;
    ASSERT_EQ(OpenModelFile(m, GetParam(), host, options), orOpened);
  }
};

TEST_P(ProteinEntries, FastSearchMatchesTheAllPairsLoop) {
  TMolecule m{ShippedFig()};
  Open(m, false);
  ExpectSameAsAllPairs(m, true, {});
}

// Connectivity on an opened PDB entry makes one bond per covalent contact (within 1 %), joins
// consecutive residues by their peptide bonds and cysteines by their disulphides.
TEST_P(ProteinEntries, OneBondPerCovalentContact) {
  TMolecule m{ShippedFig()};
  Open(m, true);
  // Heavy atoms only: 2jo4 holds hydrogens 0.3 angstrom from their carbons.
  auto heavy = [&](int i) { return m.Atoms[i].Element != 1; };
  const std::set<std::pair<int, int>> all = BondPairs(m);
  std::set<std::pair<int, int>> found, contacts;
  for (const auto& pair : all)
    if (heavy(pair.first) && heavy(pair.second)) found.insert(pair);
  // Two atoms touch when they are nearer than the sum of their radii plus 0.4, for instance 1.87
  // for carbon and nitrogen.
  for (int i = 1; i <= m.AtomCount; ++i)
    for (int j = i + 1; j <= m.AtomCount; ++j)
      if (heavy(i) && heavy(j) &&
          m.Distance(i, j) < CovalentRadius(m.Atoms[i].Element) + CovalentRadius(m.Atoms[j].Element) + 0.4)
        contacts.insert({i, j});
  int shared = 0;
  for (const auto& pair : found) shared += contacts.count(pair) != 0;
  EXPECT_NEAR(double(found.size()), double(contacts.size()), 0.01 * contacts.size());
  // Equal totals could still hide different pairs, so the overlap is checked too: with 1000
  // contacts, 990 to 1010 bonds may be found and at least 990 must be shared.
  EXPECT_GE(shared, 0.99 * contacts.size());

  // Peptide bonds: the backbone C of each residue to the N of the next, where they touch.
  int peptides = 0, disulphides = 0;
  for (int c = 1; c <= m.AtomCount; ++c) {
    if (!IsBackbone(m, c, 6)) continue;
    // Starting at c + 1 keeps the pair in the smaller-first order used by the set. A gap in the
    // chain is skipped, because the nitrogen must also lie within 1.5.
    for (int n = c + 1; n <= m.AtomCount; ++n)
      if (IsBackbone(m, n, 7) && m.Atoms[n].ResidueNumber == m.Atoms[c].ResidueNumber + 1 &&
          m.Distance(c, n) < 1.5) {
        EXPECT_TRUE(found.count({c, n})) << c << "-" << n;
        ++peptides;
        break;
      }
  }
  for (int s = 1; s <= m.AtomCount; ++s)
    for (int t = s + 1; t <= m.AtomCount; ++t)
      if (m.Atoms[s].Element == 16 && m.Atoms[t].Element == 16 && m.Atoms[s].ResidueCode == 'C' &&
          m.Atoms[t].ResidueCode == 'C' && m.Distance(s, t) < 2.3) {
        EXPECT_TRUE(found.count({s, t})) << s << "-" << t;
        ++disulphides;
      }
  // The expectations inside the loops pass trivially if nothing matches, so these counts prove
  // that bonds were really examined.
  EXPECT_GT(peptides, 70);
  EXPECT_EQ(disulphides, std::string(GetParam()).find("1a0q") != std::string::npos ? 4 : 0);
}

// The file stem serves as the test name, since a full path contains slashes and dots that
// GoogleTest does not accept there.
INSTANTIATE_TEST_SUITE_P(Freesasa, ProteinEntries,
                         testing::Values("/usr/share/freesasa/test-data/1ubq.pdb",
                                         "/usr/share/freesasa/test-data/1a0q.pdb",
                                         "/usr/share/freesasa/test-data/1d3z.pdb",
                                         "/usr/share/freesasa/test-data/2jo4.pdb"),
                         [](const auto& info) { return std::filesystem::path(info.param).stem().string(); });

}  // namespace
