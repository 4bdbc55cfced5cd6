#include "files/pdbimport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include <fmt/core.h>

#include "base/ioerror.h"
#include "files/molfile.h"
#include "model/molecule.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// One ATOM or HETATM record in PDB columns.
// seq is a residue number with an optional insertion code ("52A").
std::string Atom(int serial, const std::string& name, const std::string& residue, char chain,
                 const std::string& seq, double x = 1, double y = 2, double z = 3,
                 const std::string& element = "", const std::string& type = "ATOM") {
  std::string number = seq, insertion = " ";
  if (!seq.empty() && std::isalpha(static_cast<unsigned char>(seq.back()))) {
    number = seq.substr(0, seq.size() - 1);
    insertion = seq.substr(seq.size() - 1);
  }
  return fmt::format("{:<6}{:>5} {:<4} {:>3} {}{:>4}{}   {:8.3f}{:8.3f}{:8.3f}  1.00  0.00          {:>2}\n",
                     type, serial, name, residue, chain, number, insertion, x, y, z, element);
}

std::string Seqres(int line, char chain, int count, const std::vector<std::string>& names) {
  std::string s = fmt::format("SEQRES {:>3} {} {:>4}  ", line, chain, count);
  for (const auto& n : names) s += n + " ";
  return s + "\n";
}

// A few residue atoms' types, as the energy layer would give them, and none for others.
int TestTyping(std::string_view name, char, bool) {
  return name == " N  " ? 9 : name == " OG " ? 10 : name == " CA " || name == " CB " ? 1 : 0;
}

// An entry scanned and converted whole into a model of its own.
struct TConverted {
  TProtin import;
  TAtoms model{ShippedFig()};
  int atoms = 0;
  explicit TConverted(const std::string& pdb) {
    import.TypeOf = TestTyping;
    EXPECT_TRUE(import.Scan(pdb));
    import.SelectEverything();
    atoms = import.Convert(model);
  }
  std::vector<int> SeqNumbers() const {
    std::vector<int> numbers;
    for (int i = 1; i <= model.AtomCount; ++i) numbers.push_back(model.Atoms[i].SeqNumber);
    return numbers;
  }
};

TEST(PdbScan, CollectsChainsStructureAndHeteroGroups) {
  std::string pdb =
      "HEADER    PROTEIN                                 01-JAN-00   1ABC              \n"
      "COMPND    MOL_ID: 1; A TEST PROTEIN                                            \n" +
      Seqres(1, 'A', 3, {"ALA", "GLY", "SER"}) + Seqres(1, 'B', 2, {"LYS", "HIS"}) +
      "HET     ZN  A 301       1                                                       \n"
      "HET    HEM  B 302      43     HEME                                              \n"
      "HELIX    1   1 ALA A    1  GLY A    2  1                                   2    \n"
      "SHEET    1   A 2 LYS B   1  HIS B   2  0                                        \n"
      "SHEET    2   A 2 ALA B   1  SER B   1 -1                                        \n"
      "SSBOND   1 CYS B    1    CYS B    2                                             \n" +
      Atom(1, " N", "ALA", 'A', "1") + Atom(2, " CA", "ALA", 'A', "1") + Atom(3, " CA", "GLY", 'A', "2") +
      "TER       4      GLY A   2\n" + Atom(5, " CA", "LYS", 'B', "1") + Atom(6, " CA", "  A", 'B', "2") +
      "TER       7        A B   2\n" + Atom(8, "ZN", " ZN", 'A', "301", 0, 0, 0, "ZN", "HETATM") +
      Atom(9, " O", "HOH", 'A', "401", 0, 0, 0, "O", "HETATM");
  TProtin p;
  ASSERT_TRUE(p.Scan(pdb));
  const TPdbTables& t = p.Tables;
  EXPECT_EQ(t.SeqChainCount, 2);
  EXPECT_EQ(t.Chains[0].ChainId, 'A');
  EXPECT_EQ(t.Chains[0].SeqResidues.Items, (std::vector<std::string>{"ALA", "GLY", "SER"}));
  EXPECT_EQ(t.Chains[1].ChainId, 'B');
  EXPECT_EQ(t.Chains[0].ChainAtomCount, 3);
  EXPECT_EQ(t.Chains[0].AtomResidueIds.Items, (std::vector<std::string>{"  1 ", "  2 "}));
  EXPECT_EQ(t.Chains[1].ChainAtomCount, 2);
  ASSERT_EQ(t.Chains[0].Helices.Count(), 1u);
  EXPECT_EQ(t.Chains[0].Helices.Items[0].Start, "  1 ");  // columns 23-26
  EXPECT_EQ(t.Chains[0].Helices.Items[0].End, "  2 ");
  ASSERT_EQ(t.Chains[1].ChainSheets.Count(), 1u);
  EXPECT_EQ(t.Chains[1].ChainSheets.Items[0].Strands.Count(), 2u);
  EXPECT_EQ(t.Chains[1].SSBonds.Count(), 1u);
  EXPECT_EQ(t.Chains[0].SSBonds.Count(), 0u);
  ASSERT_EQ(t.HetGroups.Count(), 2u);
  EXPECT_EQ(t.HetGroups.Items[1].Id, "HEM");
  EXPECT_EQ(t.HetGroups.Items[1].Description.substr(0, 4), "HEME");
  EXPECT_EQ(t.HetAtomCount, 1);  // water is not counted
  EXPECT_TRUE(t.IsNucleic);      // "  A" in an ATOM record
  EXPECT_EQ(t.CompoundLine.substr(0, 9), "MOL_ID: 1");
  EXPECT_NE(p.Remarks().find("PROTEIN"), std::string::npos);
}

TEST(PdbScan, OneSeqresChainTakesEveryStructureRecord) {
  std::string pdb = Seqres(1, 'A', 2, {"ALA", "GLY"}) +
                    "HELIX    1   1 ALA X    1  GLY X    2  1                                   2    \n"
                    "SSBOND   1 CYS Q    1    CYS Q    2                                             \n";
  TProtin p;
  ASSERT_TRUE(p.Scan(pdb));
  EXPECT_EQ(p.Tables.Chains[0].Helices.Count(), 1u);
  EXPECT_EQ(p.Tables.Chains[0].SSBonds.Count(), 1u);
}

TEST(PdbScan, SingleSeqresNameIsRepeatedToItsCount) {
  TProtin p;
  ASSERT_TRUE(p.Scan(Seqres(1, 'A', 20, {"GLY"})));
  EXPECT_EQ(p.Tables.Chains[0].SeqResidues.Count(), 20u);
  EXPECT_EQ(p.Tables.Chains[0].SeqResidues.Items[19], "GLY");
}

TEST(PdbConvert, WithoutSeqresEveryAtomRecordIsWritten) {
  std::string pdb = Atom(1, " N", "ALA", 'A', "1") + Atom(2, " CA", "ALA", 'A', "1") + "TER\n" +
                    Atom(3, " CA", "GLY", 'B', "7") + Atom(4, " CA", "GLY", 'B', "7") +
                    Atom(5, " CA", "SER", 'B', "7A");
  const TConverted c(pdb);
  ASSERT_EQ(c.atoms, 5);
  ASSERT_EQ(c.model.AtomCount, 5);
  // A repeated residue identifier keeps the number; an insertion code starts a residue.
  const std::vector<std::pair<char, int>> residues = {{'A', 1}, {'A', 1}, {'G', 2}, {'G', 2}, {'S', 3}};
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(c.model.Atoms[i].ResidueCode, residues[i - 1].first) << i;
    EXPECT_EQ(c.model.Atoms[i].ResidueNumber, residues[i - 1].second) << i;
  }
}

// What each record becomes in the model; a residue outside the one-letter table (MSE,
// water) is no residue of the model's, and its atoms keep the type the rules give.
TEST(PdbConvert, AtomsInTheModel) {
  std::string pdb = Seqres(1, 'A', 3, {"ALA", "MSE", "SER"}) + "HET    HOH  A 101       1\n" +
                    Atom(1, " N", "ALA", 'A', "1", 11.5, -2.25, 3) +
                    Atom(2, " CA", "ALA", 'A', "1", -123.456, 0, 1000) + Atom(3, " CB", "MSE", 'A', "2") +
                    Atom(4, " OG", "SER", 'A', "3") + "TER\n" +
                    Atom(5, " O", "HOH", 'A', "101", 0, 0, 0, "O", "HETATM") +
                    Atom(6, "FE", "HEM", 'A', "102", 0, 0, 0, "FE", "HETATM");
  const TConverted c(pdb);
  struct TExpected {
    int element;
    const char* name;
    char residueCode;
    int residueNumber, type;
  };
  const std::vector<TExpected> expected = {{7, "    ", 'A', 1, 9}, {6, "A   ", 'A', 1, 1},
                                           {6, "B   ", ' ', 0, 1}, {8, "G   ", 'S', 3, 10},
                                           {8, "    ", ' ', 0, 0}, {26, "    ", ' ', 0, 0}};
  ASSERT_EQ(c.model.AtomCount, 6);
  for (int i = 1; i <= 6; ++i) {
    const TAtomRec& a = c.model.Atoms[i];
    const TExpected& e = expected[i - 1];
    EXPECT_EQ(a.SeqNumber, i);
    EXPECT_EQ(a.Element, e.element) << i;
    EXPECT_EQ(a.AtomName, e.name) << i;
    EXPECT_EQ(a.ResidueCode, e.residueCode) << i;
    EXPECT_EQ(a.ResidueNumber, e.residueNumber) << i;
    EXPECT_EQ(a.AtomType, e.type) << i;
    EXPECT_EQ(a.Charge, 0.0) << i;
  }
  EXPECT_EQ(c.model.Atoms[1].X, 11.5);
  EXPECT_EQ(c.model.Atoms[1].Y, -2.25);
  EXPECT_EQ(c.model.Atoms[2].X, static_cast<float>(-123.456));  // single precision, as model files keep
  EXPECT_EQ(c.model.BondCount, 0);
  // The box of the new atoms, which placing a new or merged model needs.
  EXPECT_EQ(c.model.MinX, static_cast<float>(-123.456));
  EXPECT_EQ(c.model.MaxX, 11.5);
  EXPECT_EQ(c.model.MaxZ, 1000.0);
}

// A conversion appends to the atoms already in the store, numbering its own from 1.
TEST(PdbConvert, AppendsToAStoreThatHoldsAtoms) {
  const std::string pdb = Atom(7, " CA", "GLY", 'A', "1", 5, 5, 5);
  TProtin p;
  ASSERT_TRUE(p.Scan(pdb));
  p.SelectEverything();
  TAtoms store{ShippedFig()};
  store.SetPosition(store.AppendAtom(), {-1, -1, -1});
  EXPECT_EQ(p.Convert(store), 1);
  ASSERT_EQ(store.AtomCount, 2);
  EXPECT_EQ(store.Atoms[2].SeqNumber, 7);
  EXPECT_EQ(store.Atoms[2].DrawIndex, 2);
  EXPECT_EQ(store.Atoms[1].X, -1.0);
  EXPECT_EQ(store.MinX, 5.0);  // the box is the new atoms' alone
}

TEST(PdbConvert, WaterOnlyWhenAHetRecordNamesIt) {
  std::string atoms = Atom(1, " CA", "GLY", 'A', "1") + "TER\n" +
                      Atom(2, " O", "HOH", 'A', "101", 0, 0, 0, "O", "HETATM") +
                      Atom(3, " C1", "LIG", 'A', "201", 0, 0, 0, "C", "HETATM");
  // A ligand without a HET record still comes along; water does not.
  EXPECT_EQ(TConverted(atoms).atoms, 2);
  EXPECT_EQ(TConverted("HET    HOH  A 101       1\n" + atoms).atoms, 3);
}

TEST(PdbConvert, ChainFilterBySegmentAndBackbone) {
  std::string pdb = Seqres(1, 'A', 3, {"ALA", "GLY", "PHE"}) + Atom(1, " N", "ALA", 'A', "1") +
                    Atom(2, " CA", "ALA", 'A', "1") + Atom(3, " N", "GLY", 'A', "2") +
                    Atom(4, " CA", "GLY", 'A', "2") + Atom(5, " O", "GLY", 'A', "2") +
                    Atom(6, " CB", "GLY", 'A', "2") + Atom(7, " N", "PHE", 'A', "3") +
                    Atom(8, " CB", "PHE", 'A', "3") + Atom(9, " CG", "PHE", 'A', "3") + "TER\n";
  TProtin p;
  ASSERT_TRUE(p.Scan(pdb));
  p.SelectEverything();
  TPdbChain& chain = p.Tables.Chains[0];
  chain.Segments = {};
  chain.Segments.Add({2, 3});
  chain.ChainMode = cmBackbone;
  chain.ResidueTypeSet = 1u << ResidueCodePosition("PHE");
  TAtoms model{ShippedFig()};
  // Residue 1 is outside the segment; in residue 2 the carbonyl O and CB are not backbone;
  // PHE is taken whole.
  ASSERT_EQ(p.Convert(model), 5);
  std::vector<int> serials;
  for (int i = 1; i <= model.AtomCount; ++i) serials.push_back(model.Atoms[i].SeqNumber);
  EXPECT_EQ(serials, (std::vector<int>{3, 4, 7, 8, 9}));

  chain.Segments = {};  // no segment: the chain contributes nothing
  TAtoms none{ShippedFig()};
  EXPECT_EQ(p.Convert(none), 0);
  EXPECT_EQ(none.AtomCount, 0);
}

TEST(PdbConvert, OnlyTheFirstModelOfAnEnsemble) {
  std::string model = Atom(1, " CA", "GLY", 'A', "1") + Atom(2, " CA", "ALA", 'A', "2") + "TER\n" +
                      Atom(3, " C1", "LIG", 'A', "9", 0, 0, 0, "C", "HETATM");
  // The second MODEL record ends the first model also where ENDMDL is missing.
  for (const char* end : {"ENDMDL\n", ""}) {
    std::string pdb = "MODEL        1\n" + model + end + "MODEL        2\n" + model + "ENDMDL\nEND\n";
    const TConverted c(pdb);
    EXPECT_EQ(c.atoms, 3) << end;
    EXPECT_EQ(c.import.Tables.Chains[1].ChainAtomCount, 0) << end;
    std::string unterminated = "MODEL        1\n" + Atom(1, " CA", "GLY", 'A', "1") + end +
                               "MODEL        2\n" + Atom(1, " CA", "GLY", 'A', "1");
    EXPECT_EQ(TConverted(unterminated).atoms, 1) << end;
  }
}

// A SEQRES chain identifier of any byte, a NUL among them, starts a chain.
TEST(PdbScan, AnySeqresChainIdentifierStartsAChain) {
  for (char id : {'\0', '\x01', '\xff', 'A'}) {
    std::string pdb = Seqres(1, id, 13, {"ALA", "GLY", "ALA", "GLY"}) + Seqres(2, id, 13, {"SER"}) +
                      Atom(1, " CA", "ALA", 'A', "1") + "TER\n";
    const TConverted c(pdb);
    EXPECT_EQ(c.import.Tables.SeqChainCount, 1) << int(id);
    EXPECT_EQ(c.import.Tables.Chains[0].SeqResidues.Count(), 5u) << int(id);
    EXPECT_EQ(c.atoms, 1) << int(id);
  }
}

TEST(PdbConvert, SerialsThatDoNotFitAreReplacedByThePlaceInTheFile) {
  std::string pdb =
      Atom(99999, " CA", "GLY", 'A', "1") + "ATOM  A0000  CA  GLY A   2       1.000   2.000   3.000\n";
  EXPECT_EQ(TConverted(pdb).SeqNumbers(), (std::vector<int>{1, 2}));
}

// A record with an unreadable coordinate is left out and counted; the others come in.
TEST(PdbConvert, UnreadableCoordinatesSkipTheirRecordOnly) {
  // Not a number, and a number no structure has (the model file could not keep it).
  for (std::string y : {"   x.000", "  53E147", "        "}) {
    std::string pdb = Atom(1, " N", "GLY", 'A', "1") + "ATOM      2  CA  GLY A   1       1.000" + y +
                      "   3.000\n" + Atom(3, " C", "GLY", 'A', "1");
    const TConverted c(pdb);
    EXPECT_EQ(c.atoms, 2) << y;
    EXPECT_EQ(c.import.SkippedRecords, 1) << y;
    EXPECT_EQ(c.SeqNumbers(), (std::vector<int>{1, 3})) << y;
  }
}

struct TNameCase {
  const char* name;
  std::string record;
  const char* elementPart;
  const char* nameRest;
};

class PdbAtomNames : public testing::TestWithParam<TNameCase> {};

TEST_P(PdbAtomNames, ElementPartAndNameRest) {
  TPdbAtomName n = SplitAtomName(PdbAtomFromRecord(GetParam().record));
  EXPECT_EQ(n.ElementPart, GetParam().elementPart);
  EXPECT_EQ(n.NameRest, GetParam().nameRest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PdbAtomNames,
    testing::Values(
        TNameCase{"alpha_carbon", Atom(1, " CA", "ALA", 'A', "1"), " C", "A "},
        TNameCase{"calcium", Atom(1, "CA", " CA", 'A', "1", 0, 0, 0, "", "HETATM"), "Ca", "  "},
        TNameCase{"iron", Atom(1, "FE", "HEM", 'A', "1", 0, 0, 0, "FE", "HETATM"), "Fe", "  "},
        TNameCase{"digit_first", Atom(1, "1HG2", "VAL", 'A', "1"), " H", "G2"},
        TNameCase{"hg21_without_element", Atom(1, "HG21", "VAL", 'A', "1"), " H", "G2"},
        // Simulation packages: names from column 13, no element column.
        TNameCase{"amber_alpha_carbon", Atom(1, "CA", "ALA", 'A', "1"), " C", "A "},
        TNameCase{"amber_delta_carbon", Atom(1, "CD1", "LEU", 'A', "1"), " C", "D1"},
        TNameCase{"amber_hydrogen", Atom(1, "HG11", "VAL", 'A', "1"), " H", "G1"},
        TNameCase{"amber_histidine", Atom(1, "CD2", "HIE", 'A', "1"), " C", "D2"},
        TNameCase{"amber_water", Atom(1, "O", "WAT", 'A', "1"), " O", "  "},
        TNameCase{"nucleotide", Atom(1, "C1'", " DA", 'A', "1"), " C", "1'"},
        TNameCase{"zinc_ion", Atom(1, "ZN", " ZN", 'A', "1", 0, 0, 0, "", "HETATM"), "Zn", "  "},
        TNameCase{"ligand_carbon", Atom(1, "C1", "LIG", 'A', "1", 0, 0, 0, "", "HETATM"), " C", "1 "},
        TNameCase{"ligand_chlorine", Atom(1, "CL1", "LIG", 'A', "1", 0, 0, 0, "", "HETATM"), "Cl", "1 "},
        TNameCase{"hg21_with_element", Atom(1, "HG21", "VAL", 'A', "1", 0, 0, 0, "H"), " H", "G2"},
        TNameCase{"mercury_with_element", Atom(1, "HG", " HG", 'A', "1", 0, 0, 0, "HG", "HETATM"), "Hg",
                  "  "},
        TNameCase{"short_line", "ATOM      1  C", " C", "  "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdbResidues, CodeTable) {
  EXPECT_EQ(ResidueCode("TRP"), 'W');
  EXPECT_EQ(ResidueCode("UNK"), 'U');
  EXPECT_EQ(ResidueCode("MSE"), '#');
  EXPECT_EQ(ResidueCodePosition("ASP"), 0);
  EXPECT_EQ(ResidueCodePosition("UNK"), 20);
  EXPECT_TRUE(IsNucleicResidue("  G"));
  EXPECT_FALSE(IsNucleicResidue("GLY"));
  EXPECT_EQ(RemarksFileName("/data/1abc.pdb"), "/data/1abc.rem");
  EXPECT_EQ(RemarksFileName("/data.d/1abc"), "/data.d/1abc.rem");
  EXPECT_TRUE(IsPdbFileName("x/1ABC.PDB"));
  EXPECT_FALSE(IsPdbFileName("pdb"));
}

// The counts of SEQRES and SHEET records: a record naming one residue stands for a chain
// of that many; a count that cannot be read refuses the file, as the rest of the record
// would be guessed; a negative one counts as none.
TEST(PdbScan, RecordCounts) {
  struct TCase {
    std::string records;
    bool scans;
    std::size_t residues;  // of chain 1, when it scans
  };
  const TCase cases[] = {
      {"SEQRES   1 A   -5  GLY\n", true, 1},
      {"SEQRES   1 A    x  GLY\n", false, 0},
      {"SEQRES   1 A    x  GLY ALA\n", true, 2},  // the count is not needed
      {"SEQRES   1 A    1  GLY\nSHEET    1   A x LYS A   1  HIS A   2  0\n", false, 0},
  };
  for (const TCase& c : cases) {
    TProtin p;
    EXPECT_EQ(p.Scan(c.records), c.scans) << c.records;
    if (c.scans) {
      EXPECT_EQ(p.Tables.Chains[0].SeqResidues.Count(), c.residues) << c.records;
    }
  }
}

// Files built to pass each limit of the tables: the rest is dropped, the import goes on,
// and the overflow is counted for one message.
TEST(PdbCapacity, EveryLimitHolds) {
  std::string pdb;
  for (int k = 0; k < 9; ++k) pdb += Seqres(1, static_cast<char>('A' + k), 1, {"GLY"});
  std::vector<std::string> many(13, "ALA");
  for (int line = 1; line <= 70; ++line) pdb += Seqres(line + 1, 'I', 910, many);  // 910 residues in chain 9
  for (int k = 0; k < 30; ++k)
    pdb +=
        fmt::format("HELIX  {:>3} {:>3} ALA A {:>4}  ALA A {:>4}  1                                  2    \n",
                    k, k, k, k);
  for (int k = 0; k < 20; ++k)
    pdb += "SSBOND   1 CYS A    1    CYS A    2                                             \n";
  for (int k = 0; k < 18; ++k)
    pdb += "SHEET    1   A 1 LYS A   1  HIS A   2  0                                        \n";
  pdb += "SHEET    1   B 7 LYS A   1  HIS A   2  0                                        \n";
  for (int k = 0; k < 6; ++k)
    pdb += "SHEET    2   B 7 LYS A   1  HIS A   2  0                                        \n";
  for (int k = 0; k < 25; ++k) pdb += fmt::format("HET    H{:02d}  A 301       1\n", k);
  for (int r = 1; r <= 850; ++r) pdb += Atom(r, " CA", "ALA", 'A', std::to_string(r));
  pdb += "TER\n";
  for (int k = 0; k < 9; ++k) pdb += Atom(900 + k, " CA", "GLY", 'A', "1") + "TER\n";
  TProtin p;
  ASSERT_TRUE(p.Scan(pdb));
  const TPdbTables& t = p.Tables;
  EXPECT_EQ(t.SeqChainCount, 9);
  EXPECT_EQ(t.Overflow.Chains, 2);
  EXPECT_EQ(t.Chains[0].AtomResidueIds.Count(), 800u);
  EXPECT_EQ(t.Overflow.AtomResidueIds, 50);
  EXPECT_EQ(t.Chains[0].Helices.Count(), 24u);
  EXPECT_EQ(t.Overflow.Helices, 6);
  EXPECT_EQ(t.Chains[0].SSBonds.Count(), 15u);
  EXPECT_EQ(t.Chains[0].ChainSheets.Count(), 15u);
  EXPECT_EQ(t.Overflow.Sheets, 4);
  EXPECT_EQ(t.Overflow.Strands, 2);
  EXPECT_EQ(t.HetGroups.Count(), 20u);
  EXPECT_EQ(t.Overflow.HetGroups, 5);
  EXPECT_TRUE(t.Overflow.Any());
  EXPECT_NE(t.Overflow.Describe().find("2 chain(s) beyond the first 7"), std::string::npos);

  TProtin big;
  std::string seq;
  for (int line = 1; line <= 70; ++line) seq += Seqres(line, 'A', 910, many);
  ASSERT_TRUE(big.Scan(seq));
  EXPECT_EQ(big.Tables.Chains[0].SeqResidues.Count(), 800u);
  EXPECT_EQ(big.Tables.Overflow.SeqResidues, 910 - 800);
  big.SelectEverything();
  big.Tables.Chains[0].Segments = {};
  for (int k = 0; k < 70; ++k) big.Tables.Chains[0].Segments.Add({k, k});
  EXPECT_EQ(big.Tables.Chains[0].Segments.Count(), 60u);
}

class PdbImport : public testing::Test {
 protected:
  // Imports path and loads the result; the atom count, or -1 on failure.
  int ImportAndLoad(const std::string& path, TMolecule& model, bool remarks = false) {
    TProtin p;
    p.PdbFileName = path;
    p.WriteRemarks = remarks;
    if (!p.ImportPdb(model, host)) return -1;
    return model.AtomCount;
  }
  TScriptedHost host;
};

TEST_F(PdbImport, MissingFileEndsWithTheMessage) {
  TProtin p;
  p.PdbFileName = "/nonexistent-vexa/x.pdb";
  TAtoms model{ShippedFig()};
  EXPECT_FALSE(p.ImportPdb(model, host));
  EXPECT_TRUE(p.Failed);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text.rfind("Error converting pdb file\r", 0), 0u);
  EXPECT_NE(host.Messages[0].Text.find("/nonexistent-vexa/x.pdb"), std::string::npos);
  EXPECT_NE(host.Messages[0].Text.find("file not found"), std::string::npos);
}

// Files with no atom records at all are refused with a message that says so, and leave
// no remarks file behind.
TEST_F(PdbImport, FilesWithoutAtomRecordsAreRefused) {
  const char utf16Text[] =
      "A\0T\0O\0M\0 \0 \0 \0 \0 \0"
      "1\0\n\0";
  const std::string utf16(utf16Text, sizeof utf16Text - 1);
  for (const std::string& text : {std::string(),
                                  std::string("\x7f"
                                              "ELF\x02\x01\x01\0\0\0",
                                              10),
                                  utf16, std::string("HEADER    NOTHING HERE\nEND\n")}) {
    const std::string pdb = WriteTempFile("garbage.pdb", text);
    TProtin p;
    p.PdbFileName = pdb;
    TScriptedHost h;
    TAtoms model{ShippedFig()};
    EXPECT_FALSE(p.ImportPdb(model, h));
    EXPECT_EQ(model.AtomCount, 0);
    EXPECT_TRUE(p.Failed);
    ASSERT_EQ(h.Messages.size(), 1u);
    EXPECT_NE(h.Messages[0].Text.find("No atom records"), std::string::npos) << h.Messages[0].Text;
    EXPECT_FALSE(std::filesystem::exists(RemarksFileName(pdb)));
  }
}

TEST_F(PdbImport, SkippedRecordsAreCountedInAWarning) {
  const std::string pdb =
      WriteTempFile("broken.pdb", Atom(1, " N", "GLY", 'A', "1") +
                                      "ATOM      2  CA  GLY A   1       1.000   x.000   3.000\n" +
                                      Atom(3, " C", "GLY", 'A', "1"));
  TMolecule model{ShippedFig()};
  EXPECT_EQ(ImportAndLoad(pdb, model), 2);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Icon, TMsgIcon::Warning);
  EXPECT_NE(host.Messages[0].Text.find("1 atom record(s)"), std::string::npos);
}

// A link planted where the remarks go is never written through; commands that only
// report write no remarks at all.
TEST_F(PdbImport, RemarksNeverFollowALinkAndCanBeLeftOut) {
  const std::string folder = MakeTempFolder();
  const std::string pdb = folder + "x.pdb", victim = folder + "victim.txt";
  std::ofstream(pdb) << "REMARK   1 HELLO\n" << Atom(1, " CA", "GLY", 'A', "1");
  std::ofstream(victim) << "precious";
  std::filesystem::create_symlink(victim, folder + "x.rem");
  TMolecule model{ShippedFig()};
  EXPECT_EQ(ImportAndLoad(pdb, model, true), 1);
  EXPECT_EQ(ReadWholeFile(victim), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "x.rem"));
  EXPECT_NE(host.StatusText.find("remarks were not written"), std::string::npos);

  std::filesystem::remove(folder + "x.rem");
  TMolecule quiet{ShippedFig()};
  EXPECT_EQ(ImportAndLoad(pdb, quiet, false), 1);
  EXPECT_FALSE(std::filesystem::exists(folder + "x.rem"));
  EXPECT_EQ(ImportAndLoad(pdb, quiet, true), 2);
  EXPECT_EQ(ReadWholeFile(folder + "x.rem"), " HELLO\n");
}

// Files written by simulation packages: names from column 13 and no element columns.
// Standard residues get their elements from the names; a zinc ion stays zinc.
TEST_F(PdbImport, NamesWithoutElementColumnsGiveNoMetals) {
  TMolecule m{ShippedFig()};
  ASSERT_EQ(ImportAndLoad(TestDataFile("pdb/amber_style.pdb"), m), 108);
  TMolecule reference{ShippedFig()};
  ASSERT_EQ(ImportAndLoad(TestDataFile("pdb/pept.pdb"), reference), 107);
  for (int i = 1; i <= 107; ++i) {
    EXPECT_EQ(m.Atoms[i].Element, reference.Atoms[i].Element) << i;
    EXPECT_EQ(m.Atoms[i].AtomType, reference.Atoms[i].AtomType) << i;
  }
  EXPECT_EQ(m.Atoms[108].Element, 30);
}

TEST_F(PdbImport, TheModelStaysInMemoryAndTheRemarksGoBesideThePdb) {
  std::string pdb =
      WriteTempFile("small.pdb", "REMARK   1 HELLO\n" + Atom(1, " CA", "GLY", 'A', "1") + "TER\n");
  TProtin p;
  p.PdbFileName = pdb;
  TMolecule m{ShippedFig()};
  ASSERT_TRUE(p.ImportPdb(m, host));
  EXPECT_EQ(p.OutputName, "");
  EXPECT_EQ(m.AtomCount, 1);
  EXPECT_EQ(ReadWholeFile(RemarksFileName(pdb)), " HELLO\n");  // columns 11-70
  EXPECT_EQ(FileNamesIn(std::filesystem::path(pdb).parent_path()),
            (std::set<std::string>{"small.pdb", "small.rem"}));
}

TEST_F(PdbImport, UnwritableRemarksDoNotStopTheImport) {
  std::string pdb = WriteTempFile("blocked.pdb", Atom(1, " CA", "GLY", 'A', "1"));
  std::filesystem::create_directory(RemarksFileName(pdb));  // a folder where the file would go
  TMolecule model{ShippedFig()};
  EXPECT_EQ(ImportAndLoad(pdb, model, true), 1);
  EXPECT_NE(host.StatusText.find("remarks were not written"), std::string::npos);
}

// Real entries: each converts, with the atoms the chain rules accept plus the selected
// hetero atoms (counted independently of this code, first model only).
struct TRealFile {
  const char* name;
  int atoms;
};

class PdbRealFiles : public PdbImport, public testing::WithParamInterface<TRealFile> {};

TEST_P(PdbRealFiles, ConvertWithTheExpectedAtoms) {
  std::string path = GetParam().name[0] == '/' ? GetParam().name : TestDataFile(GetParam().name);
  TMolecule model{ShippedFig()};
  EXPECT_EQ(ImportAndLoad(path, model), GetParam().atoms);
  for (const auto& m : host.Messages) EXPECT_NE(m.Icon, TMsgIcon::Error) << m.Text;
  for (int i = 1; i <= model.AtomCount; ++i) EXPECT_NE(model.Atoms[i].Element, 100) << i;
}

INSTANTIATE_TEST_SUITE_P(Entries, PdbRealFiles,
                         testing::Values(TRealFile{"/usr/share/freesasa/test-data/1ubq.pdb", 602},
                                         TRealFile{"/usr/share/freesasa/test-data/1a0q.pdb", 3209},
                                         TRealFile{"/usr/share/freesasa/test-data/1d3z.pdb", 1231},
                                         TRealFile{"/usr/share/freesasa/test-data/2jo4.pdb", 1144},
                                         TRealFile{"pdb/pept.pdb", 107}, TRealFile{"pdb/tiny.pdb", 36}),
                         [](const auto& info) {
                           std::string n = std::filesystem::path(info.param.name).stem().string();
                           return "e" + n;
                         });

// Ubiquitin, checked by hand: 76 residues from MET 1 to GLY 76, no hydrogens, no water.
TEST_F(PdbImport, UbiquitinResidueNumbering) {
  TMolecule m{ShippedFig()};
  ASSERT_EQ(ImportAndLoad("/usr/share/freesasa/test-data/1ubq.pdb", m), 602);
  EXPECT_EQ(m.Atoms[1].Element, 7);
  EXPECT_EQ(m.Atoms[1].ResidueCode, 'M');
  EXPECT_EQ(m.Atoms[1].ResidueNumber, 1);
  EXPECT_EQ(m.Atoms[2].AtomName, "A   ");  // the alpha carbon
  EXPECT_EQ(m.Atoms[602].ResidueCode, 'G');
  EXPECT_EQ(m.Atoms[602].ResidueNumber, 76);
  EXPECT_EQ(m.Atoms[602].SeqNumber, 602);
}

// The Fab fragment, checked by hand: chain L has atoms for 211 residues (L2 to L213, one
// absent), numbered 1 to 211; chain H restarts at 1; then the zinc ions and the hapten.
TEST_F(PdbImport, FabChainsRestartTheirNumbering) {
  TMolecule m{ShippedFig()};
  ASSERT_EQ(ImportAndLoad("/usr/share/freesasa/test-data/1a0q.pdb", m), 3209);
  int firstOfH = 0;
  for (int i = 2; i <= m.AtomCount && !firstOfH; ++i)
    if (m.Atoms[i].ResidueNumber == 1 && m.Atoms[i - 1].ResidueNumber > 1) firstOfH = i;
  ASSERT_GT(firstOfH, 0);
  EXPECT_EQ(m.Atoms[firstOfH - 1].ResidueNumber, 211);
  int zinc = 0;
  for (int i = 1; i <= m.AtomCount; ++i) zinc += m.Atoms[i].Element == 30;
  EXPECT_EQ(zinc, 3);
}

}  // namespace
