/*
 * Checks the atom and bond store on small hand-built molecules: growing and clearing it, sweeping
 * flags, copying flagged parts into another store, ordering atoms by depth, and measuring geometry
 * and bond orders. Atoms and bonds are numbered from 1, so slot 1 is the first record. A builder
 * appends atoms with chosen coordinates, flags and types, while a counting subclass records the
 * capacity calls made through virtual dispatch. Each test builds its own stores, so no state
 * passes between tests.
 */
#include "model/atoms.h"

#include <gtest/gtest.h>

#include <random>

#include "support/modeldata.h"

namespace {

// A store with atoms at the given coordinates and bonds between consecutive pairs.
struct TStoreBuilder {
  TAtoms store{ShippedFig()};
  // Appends first and then fills the new record, returning its number. The type is narrowed to a
  // signed byte because the bond order cases also use negative types.
  int Atom(double x, double y, double z, std::uint8_t flags = 0, int type = 0) {
    int i = store.AppendAtom();
    store.Atoms[i].X = x;
    store.Atoms[i].Y = y;
    store.Atoms[i].Z = z;
    store.Atoms[i].Flags = flags;
    store.Atoms[i].AtomType = static_cast<std::int8_t>(type);
    return i;
  }
};

// Counts the virtual capacity calls, as a derived document would see them.
class TCountingAtoms : public TAtoms {
 public:
  TCountingAtoms() : TAtoms(ShippedFig()) {}
  // LastAtomCapacity starts at -1 so that a recorded request for 0 can be told from no request at
  // all.
  int AtomCalls = 0, BondCalls = 0, LastAtomCapacity = -1;
  // Forwards to the base after counting, so the store really resizes and stays usable during the
  // test.
  void SetAtomCapacity(int n) override {
    ++AtomCalls;
    LastAtomCapacity = n;
    TAtoms::SetAtomCapacity(n);
  }
  void SetBondCapacity(int n) override {
    ++BondCalls;
    TAtoms::SetBondCapacity(n);
  }
};

// With no records a sweep must neither touch slot 1 nor allocate, hence the check that the
// capacity is still 0.
TEST(AtomStore, EmptyStoreSweepsDoNothing) {
  TAtoms store{ShippedFig()};
  EXPECT_EQ(store.CountFlagged(afSelected), 0);
  store.SetFlags(afMark);
  store.ClearFlags(afMark);
  EXPECT_EQ(store.AtomCount, 0);
  EXPECT_EQ(store.AtomCapacity, 0);
}

TEST(AtomStore, AppendedAtomsAreNumberedFromOneAndCapacityKeepsRecords) {
  TStoreBuilder b;
  int first = b.Atom(1, 2, 3);
  int second = b.Atom(4, 5, 6);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // A new atom's draw slot names the atom itself, so the draw order starts as the order of
  // appending.
  EXPECT_EQ(b.store.Atoms[2].DrawIndex, 2);
  EXPECT_EQ(b.store.Atoms[2].AtomName, "    ");
  b.store.SetAtomCapacity(10);
  EXPECT_EQ(b.store.AtomCapacity, 10);
  EXPECT_DOUBLE_EQ(b.store.Atoms[2].Y, 5.0);  // kept across the resize
  EXPECT_DOUBLE_EQ(b.store.Atoms[7].X, 0.0);  // new records are zeroed
}

TEST(AtomStore, ClearReleasesThroughTheVirtualSlots) {
  TCountingAtoms store;
  store.AppendAtom();
  // One atom is enough here: the bond joins atom 1 to itself just to make the bond count non-zero.
  store.AppendBond(1, 1, 0);
  // Discards any calls made while appending, so the counts below belong to Clear alone.
  store.AtomCalls = store.BondCalls = 0;
  store.Clear();
  EXPECT_EQ(store.AtomCalls, 1);
  EXPECT_EQ(store.BondCalls, 1);
  // Clear must ask for capacity 0 through the override; a derived class that tracks its storage
  // would otherwise miss the release.
  EXPECT_EQ(store.LastAtomCapacity, 0);
  EXPECT_EQ(store.AtomCount, 0);
  EXPECT_EQ(store.BondCount, 0);
  EXPECT_TRUE(store.Atoms.empty());
}

TEST(AtomStore, FlagSweepsIncludeDeletedItems) {
  TStoreBuilder b;
  b.Atom(0, 0, 0, afDeleted);
  b.Atom(0, 0, 0, 0);
  b.store.AppendBond(1, 2, 0);
  b.store.SetFlags(afMark | afSelected);
  EXPECT_EQ(b.store.Atoms[1].Flags, afDeleted | afMark | afSelected);
  EXPECT_EQ(b.store.Bonds[1].Flags, afMark | afSelected);
  // Both atoms count, the deleted one included, but not the bond, although it carries afSelected
  // too.
  EXPECT_EQ(b.store.CountFlagged(afSelected), 2);
  b.store.ClearFlags(afMark);
  EXPECT_EQ(b.store.Atoms[1].Flags, afDeleted | afSelected);
  EXPECT_EQ(b.store.Bonds[1].Flags, afSelected);
  EXPECT_EQ(b.store.CountFlagged(afMark), 0);
}

TEST(CopyFlaggedTo, CopiesFlaggedAtomsAndTheBondsBetweenThem) {
  TStoreBuilder b;
  b.Atom(1, 0, 0, afSelected);
  b.Atom(2, 0, 0, 0);
  b.Atom(3, 0, 0, afSelected | afLocked);
  b.Atom(4, 0, 0, afSelected);
  b.store.AppendBond(1, 2, 0);  // to an uncopied atom: left out
  b.store.AppendBond(3, 1, 2);
  b.store.AppendBond(3, 4, 1);
  b.store.Bonds[3].Flags = afDeleted;  // a bond's own flags are not tested

  // The destination already holds one atom, so copied numbers must shift: source atoms 1, 3 and 4
  // become 2, 3 and 4.
  TStoreBuilder d;
  d.Atom(9, 9, 9);
  b.store.CopyFlaggedTo(d.store, afSelected);

  ASSERT_EQ(d.store.AtomCount, 4);
  EXPECT_DOUBLE_EQ(d.store.Atoms[2].X, 1);
  EXPECT_DOUBLE_EQ(d.store.Atoms[3].X, 3);
  EXPECT_DOUBLE_EQ(d.store.Atoms[4].X, 4);
  // The whole flag byte is copied, not just the bits in the mask.
  EXPECT_EQ(d.store.Atoms[3].Flags, afSelected | afLocked);
  EXPECT_EQ(d.store.Atoms[4].DrawIndex, 4);
  ASSERT_EQ(d.store.BondCount, 2);
  // Source bond 3-1 becomes 3-2: its ends are renumbered but keep their direction, and the forced
  // order 2 comes along.
  EXPECT_EQ(d.store.Bonds[1].Atom1, 3);
  EXPECT_EQ(d.store.Bonds[1].Atom2, 2);
  EXPECT_EQ(d.store.Bonds[1].Order, 2);
  EXPECT_EQ(d.store.Bonds[2].Atom1, 3);
  EXPECT_EQ(d.store.Bonds[2].Atom2, 4);
  EXPECT_EQ(d.store.Bonds[2].Flags, afDeleted);
}

// Each atom matches one bit of the two-bit mask, so both are copied. The bond is dropped because
// afSelected on one end and afMark on the other have no bit in common, whatever the bond's own
// flags say.
TEST(CopyFlaggedTo, BondNeedsACommonMaskBitOnBothAtoms) {
  TStoreBuilder b;
  b.Atom(0, 0, 0, afSelected);
  b.Atom(1, 0, 0, afMark);
  b.store.AppendBond(1, 2, 0);
  b.store.Bonds[1].Flags = afSelected | afMark;
  TAtoms dest{ShippedFig()};
  b.store.CopyFlaggedTo(dest, afSelected | afMark);
  EXPECT_EQ(dest.AtomCount, 2);
  EXPECT_EQ(dest.BondCount, 0);  // no single bit is shared by both atoms
}

TEST(CopyFlaggedTo, MaskNoAtomCarriesCopiesNothing) {
  TStoreBuilder b;
  b.Atom(0, 0, 0, 0);
  b.Atom(1, 0, 0, 0);
  b.store.AppendBond(1, 2, 0);
  b.store.Bonds[1].Flags = afSelected;
  TCountingAtoms dest;
  b.store.CopyFlaggedTo(dest, afSelected);
  EXPECT_EQ(dest.AtomCount, 0);
  EXPECT_EQ(dest.BondCount, 0);
  // Finding nothing to copy must leave the destination's atom capacity alone, without even a
  // resize to the same size.
  EXPECT_EQ(dest.AtomCalls, 0);
}

TEST(CopyFlaggedTo, PasteMaskBringsClipboardAtomsStillSelected) {
  TStoreBuilder clip;
  clip.Atom(0, 0, 0, afSelected);
  clip.Atom(1, 0, 0, afSelected | afDeletedEarlier);
  TAtoms model{ShippedFig()};
  // A single matching bit is enough to copy an atom. Leaving the afAnyDeleted bits out of the mask
  // therefore does not exclude atoms that carry them.
  clip.store.CopyFlaggedTo(model, 0xFF & ~afAnyDeleted);
  EXPECT_EQ(model.AtomCount, 2);  // the low bits still match on the second atom
  EXPECT_EQ(model.CountFlagged(afSelected), 2);
}

TEST(SortDrawOrder, SortsByDepthAndKeepsAPermutation) {
  TStoreBuilder b;
  // A fixed seed repeats the same depths on each run, so a failure can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> z(-50, 50);
  for (int i = 0; i < 2000; ++i) b.Atom(0, 0, (i % 10 == 0) ? 1.5 : z(rng));  // with ties
  b.store.SortDrawOrder(1, b.store.AtomCount);
  // Counts how often each atom appears in the draw slots; element 0 is unused because atoms start
  // at 1.
  std::vector<int> seen(b.store.AtomCount + 1, 0);
  for (int k = 1; k <= b.store.AtomCount; ++k) {
    int atom = b.store.Atoms[k].DrawIndex;
    ASSERT_GE(atom, 1);
    ASSERT_LE(atom, b.store.AtomCount);
    ++seen[atom];
    if (k > 1) {
      // Depth may stay equal between neighbours, so the 200 atoms at 1.5 can come in any order
      // among themselves.
      EXPECT_LE(b.store.Atoms[b.store.Atoms[k - 1].DrawIndex].Z, b.store.Atoms[atom].Z);
    }
  }
  for (int i = 1; i <= b.store.AtomCount; ++i) EXPECT_EQ(seen[i], 1);
}

// Slots 2 to 4 hold atoms with depths 4, 3 and 2, which sort to atoms 4, 3, 2. Slots 1 and 5 keep
// their atoms although 5.0 and 1.0 are out of order overall, and both limits are inclusive.
TEST(SortDrawOrder, SortsOnlyTheGivenSlots) {
  TStoreBuilder b;
  for (double z : {5.0, 4.0, 3.0, 2.0, 1.0}) b.Atom(0, 0, z);
  b.store.SortDrawOrder(2, 4);
  std::vector<int> order;
  for (int k = 1; k <= 5; ++k) order.push_back(b.store.Atoms[k].DrawIndex);
  EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 2, 5}));
}

TEST(Geometry, DistanceAndBondLength) {
  TStoreBuilder b;
  b.Atom(0, 0, 0);
  b.Atom(3, 4, 0);
  b.store.AppendBond(1, 2, 0);
  EXPECT_DOUBLE_EQ(b.store.Distance(1, 2), 5.0);
  EXPECT_DOUBLE_EQ(b.store.BondLength(1), 5.0);
  // The tiny floor keeps a division by the distance of coinciding atoms finite.
  EXPECT_NEAR(b.store.Distance(1, 1), 1.0e-10, 1e-15);  // never exactly zero
}

// One angle at atom j; exact asks for equality instead of a tolerance of 1e-9.
struct TAngleCase {
  const char* name;
  double ix, iy, kx, ky;  // i and k in the xy plane, j at the origin
  double expected;
  bool exact;
};

class AngleTest : public testing::TestWithParam<TAngleCase> {};

TEST_P(AngleTest, AtTheMiddleAtom) {
  const TAngleCase& c = GetParam();
  TStoreBuilder b;
  b.Atom(c.ix, c.iy, 0);
  b.Atom(0, 0, 0);
  b.Atom(c.kx, c.ky, 0);
  double angle = b.store.Angle(1, 2, 3);
  if (c.exact)
    EXPECT_EQ(angle, c.expected);
  else
    EXPECT_NEAR(angle, c.expected, 1e-9);
}

// The arms differ in length in the first three cases, so the angle must not depend on length. The
// tetrahedral arm has length 1 and cosine -1/3; the sixty-degree arm has cosine 0.5.
INSTANTIATE_TEST_SUITE_P(Cases, AngleTest,
                         testing::Values(TAngleCase{"right", 1, 0, 0, 2, 90.0, true},
                                         TAngleCase{"collinear", 1, 0, -1.5, 0, 180.0, true},
                                         TAngleCase{"folded_back", 1, 0, 2, 0, 0.0, true},
                                         TAngleCase{"tetrahedral", 1, 0, -1.0 / 3.0, std::sqrt(8.0) / 3.0,
                                                    109.47122063449069, false},
                                         TAngleCase{"sixty", 1, 0, 0.5, std::sqrt(0.75), 60.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Geometry, TorsionSignAndPlanarCases) {
  TStoreBuilder b;
  b.Atom(1, 1, 0);  // a
  b.Atom(0, 0, 0);  // b
  b.Atom(0, 0, 1);  // c... see below for each arrangement
  b.Atom(1, 1, 1);  // d
  // b-c along z; a and d on the same side: cis.
  EXPECT_NEAR(b.store.Torsion(1, 2, 3, 4), 0.0, 1e-6);
  // Moves d to the far side of the b-c axis. Half a turn is the same either way round, so only the
  // magnitude is checked.
  b.store.Atoms[4].X = -1;
  b.store.Atoms[4].Y = -1;
  EXPECT_NEAR(std::fabs(b.store.Torsion(1, 2, 3, 4)), 180.0, 1e-6);
  // A quarter turn one way and the other way have opposite signs.
  b.store.Atoms[4].X = -1;
  b.store.Atoms[4].Y = 1;
  double plus = b.store.Torsion(1, 2, 3, 4);
  b.store.Atoms[4].X = 1;
  b.store.Atoms[4].Y = -1;
  double minus = b.store.Torsion(1, 2, 3, 4);
  EXPECT_NEAR(std::fabs(plus), 90.0, 1e-6);
  // Comparing the two turns with each other fixes that the sign flips, not which turn is positive.
  EXPECT_NEAR(plus, -minus, 1e-9);
}

TEST(Geometry, TorsionHandedness) {
  // The sign is that of (p x q) . (b - c): looking from b towards c, d a quarter turn
  // clockwise from a gives -90, the mirror image +90.
  TStoreBuilder b;
  b.Atom(1, 0, 0);
  b.Atom(0, 0, 0);
  b.Atom(0, 0, 1);
  b.Atom(0, 1, 1);
  EXPECT_NEAR(b.store.Torsion(1, 2, 3, 4), -90.0, 1e-6);
  b.store.Atoms[4].Y = -1;
  EXPECT_NEAR(b.store.Torsion(1, 2, 3, 4), 90.0, 1e-6);
}

// A forced order of 0 leaves the choice to the two atom types; 1 to 3 override them.
struct TOrderCase {
  int type1, type2, forced, expected;
};

class EffectiveBondOrderTest : public testing::TestWithParam<TOrderCase> {};

TEST_P(EffectiveBondOrderTest, FromTypesAndForcedOrder) {
  const TOrderCase& c = GetParam();
  TStoreBuilder b;
  b.Atom(0, 0, 0, 0, c.type1);
  b.Atom(1, 0, 0, 0, c.type2);
  b.store.AppendBond(1, 2, c.forced);
  EXPECT_EQ(b.store.EffectiveBondOrder(1), c.expected)
      << "types " << c.type1 << ", " << c.type2 << " forced " << c.forced;
}

// The sign of a type matters: 2 with 2 gives a double bond, but 2 with -2 a single one. The pair
// -4 and 1 is tried both ways round because the order of the atoms must not matter.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveBondOrderTest,
    testing::Values(TOrderCase{2, 2, 0, 2}, TOrderCase{2, -2, 0, 1}, TOrderCase{-8, -11, 0, 2},
                    TOrderCase{4, 23, 0, 3}, TOrderCase{7, 4, 0, 3}, TOrderCase{-4, 1, 0, 2},
                    TOrderCase{1, -4, 0, 2}, TOrderCase{0, 2, 0, 1}, TOrderCase{1, 1, 0, 1},
                    TOrderCase{2, 4, 0, 1}, TOrderCase{13, 2, 0, 2}, TOrderCase{2, 2, 1, 1},
                    TOrderCase{1, 1, 2, 2}, TOrderCase{1, 1, 3, 3}),
    [](const auto& info) {
      // Test names may not contain a minus sign, so -8 and -11 unforced become m8_m11_forced0.
      auto name = [](int t) { return t < 0 ? "m" + std::to_string(-t) : std::to_string(t); };
      return name(info.param.type1) + "_" + name(info.param.type2) + "_forced" +
             std::to_string(info.param.forced);
    });

}  // namespace
