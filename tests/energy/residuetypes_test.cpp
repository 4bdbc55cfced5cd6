// The types of protein and nucleic-acid atoms from their PDB names.

#include "energy/residuetypes.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: an atom name padded with spaces to four characters, a one-letter residue
// code and the type expected for the two together.
struct TTypeCase {
  const char* name;
  char code;
  int type;
};

class ResidueAtomTypes : public testing::TestWithParam<TTypeCase> {};

TEST_P(ResidueAtomTypes, ProteinRulesByName) {
  // False selects the protein rules, where the residue code matters: the name " CD1" gives 2 with
  // 'W', 3 with 'Y' and 1 with 'I'.
  EXPECT_EQ(ResidueAtomType(GetParam().name, GetParam().code, false), GetParam().type)
      << "'" << GetParam().name << "' " << GetParam().code;
}

// Names recur under several codes to pin the rules that depend on the residue. The last rows are
// the fallbacks: a hydrogen gives 0, " CB " still gives 1 under the code '#', and "Zn  " gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ResidueAtomTypes,
    testing::Values(TTypeCase{" N  ", 'A', 9}, TTypeCase{" CA ", 'G', 1}, TTypeCase{" CB ", 'A', 1},
                    TTypeCase{" C  ", 'A', 2}, TTypeCase{" O  ", 'A', 11}, TTypeCase{" CG ", 'N', 2},
                    TTypeCase{" CG ", 'F', 3}, TTypeCase{" CG ", 'L', 1}, TTypeCase{" CD ", 'E', 2},
                    TTypeCase{" CD ", 'K', 1}, TTypeCase{" CD1", 'W', 2}, TTypeCase{" CD1", 'Y', 3},
                    TTypeCase{" CD1", 'I', 1}, TTypeCase{" CD2", 'L', 1}, TTypeCase{" CD2", 'H', 2},
                    TTypeCase{" CD2", 'F', 3}, TTypeCase{" CE1", 'H', 2}, TTypeCase{" CE1", 'F', 3},
                    TTypeCase{" CZ ", 'R', 2}, TTypeCase{" CZ ", 'F', 3}, TTypeCase{" CE ", 'K', 1},
                    TTypeCase{" CG1", 'V', 1}, TTypeCase{" CG2", 'T', 1}, TTypeCase{" CH2", 'W', 3},
                    TTypeCase{" OD1", 'D', 11}, TTypeCase{" OE1", 'E', 11}, TTypeCase{" OG ", 'S', 10},
                    TTypeCase{" NE1", 'H', 8}, TTypeCase{" NH1", 'R', 8}, TTypeCase{" NE1", 'W', 9},
                    TTypeCase{" NZ ", 'K', 9}, TTypeCase{" SD ", 'M', 13}, TTypeCase{" H  ", 'A', 0},
                    TTypeCase{" CB ", '#', 1}, TTypeCase{"Zn  ", '#', 0}));

// With true as the last argument and the same code '#' in each call, only the name can tell these
// atoms apart.
TEST(ResidueAtomTypes, NucleicRulesByElementAlone) {
  EXPECT_EQ(ResidueAtomType(" C5'", '#', true), 1);
  EXPECT_EQ(ResidueAtomType(" OP1", '#', true), 11);
  EXPECT_EQ(ResidueAtomType(" N1 ", '#', true), 9);
  EXPECT_EQ(ResidueAtomType(" P  ", '#', true), 14);
  EXPECT_EQ(ResidueAtomType(" H1'", '#', true), 0);
}

}  // namespace
