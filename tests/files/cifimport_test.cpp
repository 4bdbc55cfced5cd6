// PDBx/mmCIF and gzipped files through the PDB import: names, the translation to PDB
// records, the same tables as the PDB file of the same entry, and clear failures.

#include "files/cifimport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include <fmt/core.h>

#include "base/textreader.h"
#include "files/molfile.h"
#include "files/pdbimport.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// Both checks ignore letter case and look through one ending ".gz" to the extension before it. So
// "x.cif.gz" counts as mmCIF, while "x.mol.gz" and a bare "x.gz" are refused. "cif" without a dot
// and ".gz" with nothing before it name no format either.
TEST(CifNames, WhichNamesGoThroughTheImport) {
  struct TCase {
    const char* name;
    bool imported, mmcif;
  };
  for (const TCase& c :
       {TCase{"x.pdb", true, false}, TCase{"x/1ABC.PDB", true, false}, TCase{"x.pdb.gz", true, false},
        TCase{"x.PDB.GZ", true, false}, TCase{"x.cif", true, true}, TCase{"X.CIF", true, true},
        TCase{"x.mmcif", true, true}, TCase{"x.cif.gz", true, true}, TCase{"x.MMCIF.Gz", true, true},
        TCase{"x.gz", false, false}, TCase{"x.mol.gz", false, false}, TCase{"x.cif.bak", false, false},
        TCase{"cif", false, false}, TCase{".gz", false, false}, TCase{"x.mol", false, false}}) {
    EXPECT_EQ(IsPdbFileName(c.name), c.imported) << c.name;
    EXPECT_EQ(IsMmcifFileName(c.name), c.mmcif) << c.name;
  }
  // The ".gz" and the format extension both come off before ".rem" goes on, so a compressed entry
  // and its plain copy share one remarks file. The folder part of the path is kept.
  EXPECT_EQ(RemarksFileName("d/1abc.cif.gz"), "d/1abc.rem");
  EXPECT_EQ(RemarksFileName("d/1abc.pdb.gz"), "d/1abc.rem");
  EXPECT_EQ(RemarksFileName("d/1abc.mmcif"), "d/1abc.rem");
}

// Scans a file as the import reads it.
bool ScanFile(const std::string& path, TProtin& p) {
  // Reading fills p.Entry, and Scan() without arguments then builds p.Tables from it, so the two
  // calls must stay in this order.
  std::string why;
  if (!ReadStructureFile(path, p.Entry, why)) {
    // A gtest ASSERT needs a function returning void. The reason is therefore recorded here as a
    // non-fatal failure, and the false result lets the caller's ASSERT_TRUE stop the test.
    ADD_FAILURE() << why;
    return false;
  }
  return p.Scan();
}

// Everything in a scanned import, converted into a model and written as a model file.
std::string ConvertEverything(TProtin& p, int& atoms) {
  TAtoms model{ShippedFig()};
  // Needs a p that has been scanned. The selection comes before Convert so that the text covers
  // the ligands as well as the chains. The atom count goes back through the reference and the text
  // through the return value, which lets callers compare both.
  p.SelectEverything();
  atoms = p.Convert(model);
  return FormatMolText(model, 0);
}

// An entry's mmCIF file (made from its PDB file with gemmi convert) gives the tables of
// its PDB file: chains, sequences, residues, helices, sheets, disulphides, hetero groups.
class CifTablesMatchPdb : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(CifTablesMatchPdb, Everywhere) {
  // A name starting with '/' is used as an absolute path; other names are looked up in the test
  // data folder.
  auto path = [](const char* name) { return name[0] == '/' ? std::string(name) : TestDataFile(name); };
  TProtin pdb, cif;
  ASSERT_TRUE(ScanFile(path(GetParam().first), pdb));
  ASSERT_TRUE(ScanFile(path(GetParam().second), cif));
  const TPdbTables &a = pdb.Tables, &b = cif.Tables;
  // Two empty imports would agree on everything below, so at least one chain is demanded before
  // the comparison means anything.
  ASSERT_GT(a.SeqChainCount, 0);
  EXPECT_EQ(a.SeqChainCount, b.SeqChainCount);
  EXPECT_EQ(a.IsNucleic, b.IsNucleic);
  EXPECT_EQ(a.HetAtomCount, b.HetAtomCount);
  // The count includes chains that were found but not stored, as the ten-chain entry further down
  // shows, so it is capped at the table size before it serves as an index.
  for (int k = 0; k < std::min(a.SeqChainCount, MaxPdbChains); ++k) {
    const TPdbChain &x = a.Chains[k], &y = b.Chains[k];
    EXPECT_EQ(x.ChainId, y.ChainId) << k;
    EXPECT_EQ(x.ChainAtomCount, y.ChainAtomCount) << k;
    EXPECT_EQ(x.SeqResidues.Items, y.SeqResidues.Items) << k;
    EXPECT_EQ(x.AtomResidueIds.Items, y.AtomResidueIds.Items) << k;
    // The counts are asserted, not just expected, because the loop indexes both lists with the
    // first one's size; a shorter second list would be read past its end. The same holds for
    // sheets, strands, disulphides and hetero groups.
    ASSERT_EQ(x.Helices.Count(), y.Helices.Count()) << k;
    for (std::size_t h = 0; h < x.Helices.Count(); ++h) {
      EXPECT_EQ(x.Helices.Items[h].Start, y.Helices.Items[h].Start);
      EXPECT_EQ(x.Helices.Items[h].End, y.Helices.Items[h].End);
    }
    ASSERT_EQ(x.ChainSheets.Count(), y.ChainSheets.Count()) << k;
    for (std::size_t s = 0; s < x.ChainSheets.Count(); ++s) {
      // Strands are compared by position, so the translation has to keep their order within a
      // sheet as well as their ends.
      const auto &p = x.ChainSheets.Items[s].Strands.Items, &q = y.ChainSheets.Items[s].Strands.Items;
      ASSERT_EQ(p.size(), q.size());
      for (std::size_t t = 0; t < p.size(); ++t) {
        EXPECT_EQ(p[t].Start, q[t].Start);
        EXPECT_EQ(p[t].End, q[t].End);
      }
    }
    ASSERT_EQ(x.SSBonds.Count(), y.SSBonds.Count()) << k;
    for (std::size_t s = 0; s < x.SSBonds.Count(); ++s) {
      EXPECT_EQ(x.SSBonds.Items[s].Start, y.SSBonds.Items[s].Start);
      EXPECT_EQ(x.SSBonds.Items[s].End, y.SSBonds.Items[s].End);
    }
  }
  ASSERT_EQ(a.HetGroups.Count(), b.HetGroups.Count());
  // Hetero groups are matched by id alone here. Their descriptions are checked on the small entry
  // below, where the expected names are written out.
  for (std::size_t g = 0; g < a.HetGroups.Count(); ++g)
    EXPECT_EQ(a.HetGroups.Items[g].Id, b.HetGroups.Items[g].Id);

  // And the conversion gives the same atoms.
  int atomsA = 0, atomsB = 0;
  // Comparing the whole text also covers what the tables do not show, such as coordinates and the
  // order of the atoms. The counts are compared first, so that a lost atom shows as a number
  // beside the long text difference.
  const std::string molA = ConvertEverything(pdb, atomsA), molB = ConvertEverything(cif, atomsB);
  EXPECT_GT(atomsA, 0);
  EXPECT_EQ(atomsA, atomsB);
  EXPECT_EQ(molA, molB);
}

// The first two pairs set the same PDB file against the plain and the gzipped mmCIF file, so a
// failure in the second alone points at the uncompressing. The last PDB file lies outside the test
// data folder and has to be installed on the machine running the tests.
INSTANTIATE_TEST_SUITE_P(
    Entries, CifTablesMatchPdb,
    testing::Values(std::pair{"pdb/1ubq.pdb", "cif/1ubq.cif"}, std::pair{"pdb/1ubq.pdb", "cif/1ubq.cif.gz"},
                    std::pair{"/usr/share/freesasa/test-data/1a0q.pdb", "cif/1a0q.cif.gz"}));

// An mmCIF file as the archive writes it: the molecule and component names, a helix, a
// disulphide, a chain name longer than PDB columns hold, a five-character component,
// a zinc ion, water, and a second model.
const char* const SmallEntry = R"(data_TEST
_entry.id TEST
_struct_keywords.pdbx_keywords 'TEST PROTEIN'
_pdbx_database_status.recvd_initial_deposition_date 2020-05-17
loop_
_entity.id
_entity.type
_entity.pdbx_description
1 polymer 'Test peptide'
2 non-polymer 'ZINC ION'
3 non-polymer 'Long ligand'
4 water water
loop_
_entity_poly_seq.entity_id
_entity_poly_seq.num
_entity_poly_seq.mon_id
_entity_poly_seq.hetero
1 1 CYS n
1 2 GLY n
1 3 CYS n
loop_
_chem_comp.id
_chem_comp.type
_chem_comp.name
CYS 'L-peptide linking' CYSTEINE
GLY 'peptide linking' GLYCINE
ZN non-polymer 'ZINC ION'
A1AAA non-polymer
;A ligand with a
long name
;
HOH non-polymer WATER
loop_
_struct_asym.id
_struct_asym.entity_id
A 1
B 2
C 3
D 4
_struct_conf.conf_type_id HELX_P
_struct_conf.id HELX_P1
_struct_conf.beg_label_comp_id CYS
_struct_conf.beg_auth_asym_id LONG
_struct_conf.beg_auth_seq_id 1
_struct_conf.end_label_comp_id CYS
_struct_conf.end_auth_asym_id LONG
_struct_conf.end_auth_seq_id 3
_struct_conf.pdbx_PDB_helix_class 1
_struct_conn.id disulf1
_struct_conn.conn_type_id disulf
_struct_conn.ptnr1_auth_asym_id LONG
_struct_conn.ptnr2_auth_asym_id LONG
_struct_conn.ptnr1_label_asym_id A
_struct_conn.ptnr2_label_asym_id A
_struct_conn.ptnr1_label_comp_id CYS
_struct_conn.ptnr2_label_comp_id CYS
_struct_conn.ptnr1_label_atom_id SG
_struct_conn.ptnr2_label_atom_id SG
_struct_conn.ptnr1_auth_seq_id 1
_struct_conn.ptnr2_auth_seq_id 3
_struct_conn.ptnr1_label_seq_id 1
_struct_conn.ptnr2_label_seq_id 3
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.type_symbol
_atom_site.label_atom_id
_atom_site.label_alt_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.label_entity_id
_atom_site.label_seq_id
_atom_site.pdbx_PDB_ins_code
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.occupancy
_atom_site.B_iso_or_equiv
_atom_site.pdbx_formal_charge
_atom_site.auth_seq_id
_atom_site.auth_asym_id
_atom_site.pdbx_PDB_model_num
ATOM 1 N N . CYS A 1 1 ? 0.000 0.000 0.000 1 10 ? 1 LONG 1
ATOM 2 C CA . CYS A 1 1 ? 1.458 0.000 0.000 1 10 ? 1 LONG 1
ATOM 3 C C . CYS A 1 1 ? 2.009 1.420 0.000 1 10 ? 1 LONG 1
ATOM 4 O O . CYS A 1 1 ? 1.251 2.390 0.000 1 10 ? 1 LONG 1
ATOM 5 C CB . CYS A 1 1 ? 1.988 -0.773 -1.199 1 10 ? 1 LONG 1
ATOM 6 S SG . CYS A 1 1 ? 3.780 -0.773 -1.199 1 10 ? 1 LONG 1
ATOM 7 N N . GLY A 1 2 ? 3.332 1.536 0.000 1 10 ? 2 LONG 1
ATOM 8 C CA . GLY A 1 2 ? 3.970 2.845 0.000 1 10 ? 2 LONG 1
ATOM 9 C C . GLY A 1 2 ? 5.475 2.730 0.000 1 10 ? 2 LONG 1
ATOM 10 O O . GLY A 1 2 ? 6.040 1.634 0.000 1 10 ? 2 LONG 1
ATOM 11 N N . CYS A 1 3 ? 6.153 3.877 0.000 1 10 ? 3 LONG 1
ATOM 12 C CA . CYS A 1 3 ? 7.611 3.877 0.000 1 10 ? 3 LONG 1
ATOM 13 C CB . CYS A 1 3 ? 8.141 3.104 -1.199 1 10 ? 3 LONG 1
ATOM 14 S SG . CYS A 1 3 ? 5.800 0.900 -2.500 1 10 ? 3 LONG 1
HETATM 15 ZN ZN . ZN B 2 . ? 10.000 10.000 10.000 1 10 ? 101 LONG 1
HETATM 16 C C1 . A1AAA C 3 . ? 12.000 10.000 10.000 1 10 ? 102 LONG 1
HETATM 17 N N1 . A1AAA C 3 . ? 13.400 10.000 10.000 1 10 ? 102 LONG 1
HETATM 18 O O . HOH D 4 . ? -5.000 -5.000 -5.000 1 10 ? 201 LONG 1
ATOM 19 N N . CYS A 1 1 ? 77.000 77.000 77.000 1 10 ? 1 LONG 2
)";

// Takes one entry through the whole path: mmCIF text to p.Entry, p.Entry to the tables, the tables
// to a model. The expected values are in the narrow PDB form, because that is what the tables hold
// even when the source names are longer.
TEST(CifTranslation, AnArchiveEntryFillsTheImportTables) {
  std::string why;
  TProtin p;
  // The text comes from the constant above; "small.cif" is just a name handed along with it, and
  // no such file has to exist.
  ASSERT_TRUE(MmcifToEntry(SmallEntry, "small.cif", p.Entry, why)) << why;
  ASSERT_TRUE(p.Scan());
  const TPdbTables& t = p.Tables;
  ASSERT_EQ(t.SeqChainCount, 1);
  const TPdbChain& chain = t.Chains[0];
  EXPECT_EQ(chain.ChainId, 'L');  // "LONG" does not fit the columns
  EXPECT_EQ(chain.SeqResidues.Items, (std::vector<std::string>{"CYS", "GLY", "CYS"}));
  EXPECT_EQ(chain.AtomResidueIds.Count(), 3u);
  // Six atoms of the first CYS, four of GLY and four of the last CYS. The repeated N atom of model
  // 2 would make it 15, and the HETATM rows are not counted although they carry the same chain
  // name LONG.
  EXPECT_EQ(chain.ChainAtomCount, 14);
  ASSERT_EQ(chain.Helices.Count(), 1u);
  // Trim takes off the blanks around the number, so the checks depend on the residue number and
  // not on how the id is padded.
  EXPECT_EQ(Trim(chain.Helices.Items[0].Start), "1");
  EXPECT_EQ(Trim(chain.Helices.Items[0].End), "3");
  ASSERT_EQ(chain.SSBonds.Count(), 1u);
  EXPECT_EQ(Trim(chain.SSBonds.Items[0].Start), "1");
  EXPECT_EQ(Trim(chain.SSBonds.Items[0].End), "3");
  ASSERT_EQ(t.HetGroups.Count(), 2u);  // water is no hetero group
  // A two-letter component is right-aligned in the three columns, so the leading blank belongs to
  // the id and a lookup for "ZN" would miss it.
  EXPECT_EQ(t.HetGroups.Items[0].Id, " ZN");
  EXPECT_EQ(Trim(t.HetGroups.Items[0].Description), "ZINC ION");
  EXPECT_EQ(t.HetGroups.Items[1].Id, "A1A");  // cut to the three columns
  // The name is a text field spread over two lines in the entry; the line break has to arrive as a
  // single blank, since a PDB record cannot hold it.
  EXPECT_EQ(Trim(t.HetGroups.Items[1].Description), "A ligand with a long name");
  EXPECT_NE(p.Remarks().find("MOLECULE: Test peptide;"), std::string::npos) << p.Remarks();
  EXPECT_NE(p.Remarks().find("TEST PROTEIN"), std::string::npos) << p.Remarks();
  // The compound text must use the shortened chain name. With "LONG" here it would no longer refer
  // to the chain stored as 'L'.
  EXPECT_NE(t.CompoundLine.find("CHAIN: L;"), std::string::npos) << t.CompoundLine;

  // The first model only, every coordinate read, the ligands after the chain.
  int atoms = 0;
  const std::string mol = ConvertEverything(p, atoms);
  // 14 chain atoms, one zinc and two ligand atoms. The water is left out although everything was
  // selected, and so is the atom of the second model.
  EXPECT_EQ(atoms, 17);
  EXPECT_EQ(p.SkippedRecords, 0);
  // 77.000 occurs in the second model alone, and as the start of "77.00000" it would also be found
  // in the five-decimal form of the model file. 13.4 is the x of the ligand's N1, so finding it
  // shows that the hetero atoms were written too.
  EXPECT_EQ(mol.find("77.000"), std::string::npos) << mol;
  EXPECT_NE(mol.find("13.40000"), std::string::npos) << mol;
}

// Helix ends numbered beyond every residue number an atom can have (and past gemmi's PDB
// columns) match no residue; the rest of the entry reads as before.
TEST(CifTranslation, HelixNumbersBeyondAnyResidueMatchNone) {
  // A large negative number, one close to the top of a 32-bit integer, and one just a digit wider
  // than the four columns of a PDB residue number.
  for (const char* number : {"-500000", "2000000000", "99999"}) {
    std::string text = SmallEntry;
    const std::string from = "_struct_conf.end_auth_seq_id 3";
    // Each round edits a fresh copy of the entry. Should the searched line ever change in the
    // constant, find returns npos and replace throws, so the test cannot go on quietly with an
    // unedited text.
    text.replace(text.find(from), from.size(), std::string("_struct_conf.end_auth_seq_id ") + number);
    TProtin p;
    std::string why;
    ASSERT_TRUE(MmcifToEntry(text, "x.cif", p.Entry, why)) << why;
    ASSERT_TRUE(p.Scan());
    const TPdbChain& chain = p.Tables.Chains[0];
    ASSERT_EQ(chain.Helices.Count(), 1u) << number;
    EXPECT_EQ(Trim(chain.Helices.Items[0].Start), "1");
    const TResidueId end = chain.Helices.Items[0].End;
    // The helix itself stays in the table with its good start. Its end must not be cut or wrapped
    // into the number of a real residue, because the helix would then cover the wrong stretch of
    // the chain.
    for (const TResidueId& id : chain.AtomResidueIds.Items) EXPECT_NE(id, end) << number;
    EXPECT_EQ(chain.ChainAtomCount, 14);
  }
}

// Entries beyond the tables: more chains than the import holds are cut as for a PDB file,
// and the import says so once.
TEST(CifTranslation, ChainsBeyondTheTablesAreLeftOutWithAMessage) {
  // All ten chains are copies of one entity with a single glycine. The atom table has no author
  // chain names, insertion codes, formal charges or model numbers, so the test also shows that the
  // import does without these columns.
  std::string cif =
      "data_BIG\nloop_\n_entity.id\n_entity.type\n1 polymer\n"
      "loop_\n_entity_poly_seq.entity_id\n_entity_poly_seq.num\n_entity_poly_seq.mon_id\n1 1 GLY\n"
      "loop_\n_struct_asym.id\n_struct_asym.entity_id\n";
  const std::string names = "ABCDEFGHIJ";
  for (char c : names) cif += fmt::format("{} 1\n", c);
  cif +=
      "loop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n_atom_site.label_atom_id\n"
      "_atom_site.label_alt_id\n_atom_site.label_comp_id\n_atom_site.label_asym_id\n_atom_site.label_entity_"
      "id\n"
      "_atom_site.label_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
      "_atom_site.occupancy\n_atom_site.B_iso_or_equiv\n_atom_site.auth_seq_id\n";
  int id = 0;
  // One CA atom per chain, 4 apart along x, running from 0 for chain A to 36 for chain J, so no
  // two chains coincide.
  for (std::size_t k = 0; k < names.size(); ++k)
    cif += fmt::format("ATOM {} C CA . GLY {} 1 1 {}.0 0.0 0.0 1 10 1\n", ++id, names[k], 4 * k);
  const std::string file = WriteTempFile("big.cif", cif);
  TProtin p;
  p.PdbFileName = file;
  // This test goes through the complete ImportPdb with a real file; turning the remarks off keeps
  // it from leaving a second file beside it.
  p.WriteRemarks = false;
  TScriptedHost host;
  TAtoms model{ShippedFig()};
  ASSERT_TRUE(p.ImportPdb(model, host));
  // The count tells how many chains the entry has, not how many are stored: 10 found less 3 in
  // Overflow leaves the 7 named in the message. Code that walks Chains has to cap the count first.
  EXPECT_EQ(p.Tables.SeqChainCount, 10);
  EXPECT_EQ(p.Tables.Overflow.Chains, 3);
  ASSERT_EQ(host.Messages.size(), 1u);
  // Leaving chains out is a warning and ImportPdb still returns true; the model gets the chains
  // that fit.
  EXPECT_EQ(host.Messages[0].Icon, TMsgIcon::Warning);
  EXPECT_NE(host.Messages[0].Text.find("3 chain(s) beyond the first 7"), std::string::npos)
      << host.Messages[0].Text;
}

// Broken files end the import with one error naming the file and the reason; no remarks
// file is written and nothing crashes.
TEST(CifFailures, BrokenFilesEndWithAClearMessage) {
  const std::string whole = ReadWholeFile(TestDataFile("cif/1ubq.cif"));
  const std::string gz = ReadWholeFile(TestDataFile("cif/1ubq.cif.gz"));
  ASSERT_FALSE(whole.empty());
  // The cuts and the damage below use fixed offsets up to 260, so the file must be comfortably
  // longer than that.
  ASSERT_GT(gz.size(), 1000u);
  std::string damaged = gz;
  // XOR with a value other than zero changes each of the sixty bytes, whatever they held. The
  // first 200 bytes stay as they were, so the data still begins as gzip and the error comes up
  // inside the compressed part.
  for (std::size_t k = 200; k < 260; ++k) damaged[k] = static_cast<char>(damaged[k] ^ 0x5a);
  struct TCase {
    const char* name;
    std::string text;
    const char* reason;
  };
  // The cases fail at different stages: uncompressing, parsing, finding a data block, finding
  // coordinates. PDB records in "notcif.cif" are refused because the name decides the format. The
  // small-molecule file is valid CIF, but its tags are spelled "_atom_site_" and not
  // "_atom_site.", so it has no atom table for this import. "cut.pdb.gz" holds the start of an
  // mmCIF file, which does not matter since uncompressing fails first.
  const TCase cases[] = {
      {"empty.cif", "", "holds no data block"},
      {"blank.cif", "\n   \n# a comment\n", "holds no data block"},
      {"notcif.cif", "HEADER    NOT A CIF\nATOM      1  CA  GLY A   1       1.000   2.000   3.000\n",
       "could not be read as mmCIF"},
      // Cut inside a quoted value of the atom table.
      {"cut.cif", whole.substr(0, whole.find("_atom_site.pdbx_PDB_model_num") + 2000) + " 'unfinished",
       "could not be read as mmCIF"},
      {"small-molecule.cif",
       "data_caffeine\n_cell.length_a 14.8\nloop_\n_atom_site_label\n_atom_site_fract_x\nC1 0.1\nN1 0.2\n",
       "holds no atom coordinates"},
      {"cut.cif.gz", gz.substr(0, gz.size() / 2), "cut short"},
      {"damaged.cif.gz", damaged, "could not be uncompressed"},
      {"cut.pdb.gz", gz.substr(0, 100), "cut short"},
  };
  for (const TCase& c : cases) {
    const std::string file = WriteTempFile(c.name, c.text);
    TProtin p;
    p.PdbFileName = file;
    // WriteRemarks keeps its default here, since the absence of the remarks file is checked at the
    // end of the loop.
    TScriptedHost host;
    TAtoms model{ShippedFig()};
    EXPECT_FALSE(p.ImportPdb(model, host)) << c.name;
    EXPECT_TRUE(p.Failed) << c.name;
    ASSERT_EQ(host.Messages.size(), 1u) << c.name;
    const std::string& text = host.Messages[0].Text;
    EXPECT_EQ(host.Messages[0].Icon, TMsgIcon::Error) << c.name;
    // Searching backwards from position 0 can match at the very start only, so this tests how the
    // message begins. The title ends in '\r', the line break used in the message text.
    EXPECT_EQ(text.rfind("Error converting pdb file\r", 0), 0u) << text;
    EXPECT_NE(text.find(file), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.name << ": " << text;
    EXPECT_FALSE(std::filesystem::exists(RemarksFileName(file))) << c.name;
  }
}

// Values of the atom table that the PDB records in between cannot carry are refused by
// atom, column and value (they were cut into neighbouring columns or overflowed gemmi's
// integers); a missing column is named. Values that fit read as they are.
TEST(CifFailures, ValuesBeyondTheRecordsAreRefusedByName) {
  const std::string whole = ReadWholeFile(TestDataFile("cif/1ubq.cif"));
  const std::string row = "1 N N . MET Apoly A 1 ? 27.34 24.43 2.614 1 9.67 ? 1 A 1\n";
  // The edits below replace this exact row, so a changed data file must stop the test here.
  ASSERT_NE(whole.find(row), std::string::npos);
  struct TCase {
    std::string from, to;
    std::vector<std::string> said;  // empty: the file reads
  };
  // Eight columns with three decimals hold "-999.999" to "9999.999", both eight characters long;
  // -1000 and 10000 are the nearest whole numbers outside. A residue number has four columns,
  // which -1000 exceeds by one. Each searched text includes a neighbouring value, so that for
  // instance "9.67 ? 1 A" hits the author residue number and not another 1 in the row.
  const TCase cases[] = {
      {"27.34 24.43", "1e20 24.43", {"atom 1", "_atom_site.Cartn_x = 1e20", "-999.999 to 9999.999"}},
      {"27.34 24.43", "12345678901 24.43", {"atom 1", "_atom_site.Cartn_x = 12345678901"}},
      {"24.43 2.614", "24.43 -1000", {"atom 1", "_atom_site.Cartn_z = -1000"}},
      {"24.43 2.614", "10000 2.614", {"atom 1", "_atom_site.Cartn_y = 10000"}},
      {"24.43 2.614", "? 2.614", {"atom 1", "_atom_site.Cartn_y without a value"}},
      {"9.67 ? 1 A", "9.67 ? 99999999999 A", {"atom 1", "_atom_site.auth_seq_id = 99999999999"}},
      {"9.67 ? 1 A", "9.67 ? -1000 A", {"atom 1", "_atom_site.auth_seq_id = -1000"}},
      {"9.67 ? 1 A", "9.67 99999999999 1 A", {"atom 1", "_atom_site.pdbx_formal_charge = 99999999999"}},
      {"A 1 ? 27.34", "A 99999999999 ? 27.34", {"atom 1", "_atom_site.label_seq_id = 99999999999"}},
      {"_atom_site.type_symbol\n", "_atom_site.type_sym\n", {"_atom_site.type_symbol", "column"}},
      {"_atom_site.id\n", "_atom_site.number\n", {"_atom_site.id", "column"}},
      {"_atom_site.label_asym_id\n", "_atom_site.asym\n", {"_atom_site.label_asym_id", "column"}},
      {"_atom_site.auth_seq_id\n", "_atom_site.seq\n", {"_atom_site.auth_seq_id", "column"}},
      // The largest values the columns hold, and an id longer than any integer.
      {"27.34 24.43 2.614", "-999.999 9999.999 2.614", {}},
      {"1 N N . MET", "123456789012345 N N . MET", {}},
  };
  TProtin original;
  ASSERT_TRUE(ScanFile(TestDataFile("cif/1ubq.cif"), original));
  for (const TCase& c : cases) {
    std::string text = whole, edited = row;
    // Text starting with '_' is a column name in the table's header; its line break keeps it from
    // matching a longer name. Other edits are made on the row first, because a pair of numbers
    // might also occur elsewhere in the file while the whole row pins the first atom.
    if (c.from[0] == '_') {
      text.replace(text.find(c.from), c.from.size(), c.to);
    } else {
      edited.replace(edited.find(c.from), c.from.size(), c.to);
      text.replace(text.find(row), row.size(), edited);
    }
    std::string why;
    TProtin p;
    const bool read = MmcifToEntry(text, "x.cif", p.Entry, why);
    EXPECT_EQ(read, c.said.empty()) << c.to << ": " << why;
    for (const std::string& words : c.said) EXPECT_NE(why.find(words), std::string::npos) << why;
    // A refused text leaves nothing to scan. The second condition covers a text that was read
    // although it should have been refused, which the check above has already reported.
    if (!read || !c.said.empty()) continue;
    ASSERT_TRUE(p.Scan());
    // An unchanged count shows that the edited atom was kept and not dropped on the way through
    // the records.
    EXPECT_EQ(p.Tables.Chains[0].ChainAtomCount, original.Tables.Chains[0].ChainAtomCount) << c.to;
    const TPdbAtom& first = p.Entry.Atoms.at(0);
    // Two cases get this far. The one with the widest coordinates is recognised by its text; the
    // one with the long atom id keeps the row's own 27.34 and 24.43. The values are compared
    // exactly, so a detour through single precision would fail here.
    const bool extremes = c.to.substr(0, 8) == "-999.999";
    EXPECT_EQ(first.X, extremes ? -999.999 : 27.34) << c.to;
    EXPECT_EQ(first.Y, extremes ? 9999.999 : 24.43) << c.to;
  }
}

// The gzipped names must report the missing file as well, and not an error about uncompressing
// nothing.
TEST(CifFailures, MissingFilesSayNotFound) {
  for (const char* name :
       {"/nonexistent-vexa/x.cif", "/nonexistent-vexa/x.cif.gz", "/nonexistent-vexa/x.pdb.gz"}) {
    TPdbEntry entry;
    std::string why;
    EXPECT_FALSE(ReadStructureFile(name, entry, why));
    EXPECT_NE(why.find(name), std::string::npos) << why;
    EXPECT_NE(why.find("file not found"), std::string::npos) << why;
  }
}

// A gzipped PDB file reads as the PDB file itself, and a ".gz" file that is not
// compressed reads as it is.
TEST(CifGzip, GzippedPdbReadsAsThePlainFile) {
  const std::string plain = ReadWholeFile(TestDataFile("pdb/tiny.pdb"));
  TProtin expected;
  // This Scan takes the text directly, so the expected model owes nothing to the file reading
  // under test.
  ASSERT_TRUE(expected.Scan(plain));
  int expectedAtoms = 0;
  const std::string expectedMol = ConvertEverything(expected, expectedAtoms);
  ASSERT_GT(expectedAtoms, 0);
  // The second file is plain text under a ".gz" name: whether to uncompress has to be decided from
  // the content, not from the name.
  for (const std::string& path : {TestDataFile("pdb/tiny.pdb.gz"), WriteTempFile("plain.pdb.gz", plain)}) {
    TProtin p;
    ASSERT_TRUE(ScanFile(path, p)) << path;
    int atoms = 0;
    EXPECT_EQ(ConvertEverything(p, atoms), expectedMol) << path;
  }
}

// One gzip member holding text.
std::string GzipMember(const std::string& text) {
  // The zeroed structure leaves the allocator pointers null, which deflateInit2 takes as a request
  // for zlib's own; they must be set before that call.
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
  // format.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the most the output can need, so a single deflate call with Z_FINISH
  // reaches the end of the stream and no loop is required.
  std::string out(deflateBound(&z, text.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // The buffer was sized for the worst case. Without the cut, zero bytes would stand between this
  // member and the next one joined to it.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Text beyond the size limit is refused, also when a member ends exactly at the limit and
// more members follow (the rest was dropped and the cut text read as the whole).
TEST(CifGzip, TextBeyondTheLimitIsRefusedWhereverAMemberEnds) {
  constexpr std::size_t Limit = 1000;
  struct TCase {
    std::vector<std::size_t> members;  // their uncompressed sizes
    bool fits;
  };
  // 500 + 500 reaches the limit exactly and is accepted. With 1000 + 10 the first member fills the
  // limit, so the reader has to notice that more follows. 600 + 600 crosses the limit inside the
  // second member, and 1001 inside a single one.
  for (const TCase& c : {TCase{{1000}, true}, TCase{{500, 500}, true}, TCase{{1000, 10}, false},
                         TCase{{1000, 1000, 1000}, false}, TCase{{1001}, false}, TCase{{600, 600}, false}}) {
    std::string data, plain;
    for (std::size_t size : c.members) {
      const std::string text(size, static_cast<char>('a' + data.size() % 26));
      // Gzip members placed one after another form a valid file whose text is the joined text of
      // the members, which is what plain collects.
      data += GzipMember(text);
      plain += text;
    }
    std::string out, why;
    const bool read = Gunzip(data, "x.cif.gz", out, why, Limit);
    EXPECT_EQ(read, c.fits) << plain.size() << ": " << why;
    if (read)
      EXPECT_EQ(out, plain);
    else
      EXPECT_NE(why.find("x.cif.gz uncompresses to more than"), std::string::npos) << why;
  }
}

}  // namespace
