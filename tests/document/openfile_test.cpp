// Opening files as the program does: a PDB entry comes with its residues' atom types, and
// its mmCIF file (plain or gzipped) or gzipped PDB file gives the model of its PDB file,
// atom for atom and bond for bond.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include <fmt/core.h>

#include "base/textreader.h"
#include "document/openfile.h"
#include "edit/peptide.h"
#include "files/cifimport.h"
#include "files/pdbentry.h"
#include "model/molecule.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

TEST(OpenFile, APdbEntryHasItsResiduesTyped) {
  TMolecule model{ShippedFig()};
  TScriptedHost host;
  TOpenOptions how;
  how.WriteRemarks = false;
  ASSERT_EQ(OpenModelFile(model, TestDataFile("pdb/1ubq.pdb"), host, how), orOpened);
  // Methionine 1: N, CA, C, O, CB, CG, SD, CE.
  const int expected[] = {9, 1, 2, 11, 1, 1, 13, 1};
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(model.Atoms[i].AtomType, expected[i - 1]) << "atom " << i;
  EXPECT_GT(model.BondCount, model.AtomCount / 2);  // bonds found from the coordinates
}

std::string Path(const char* name) { return name[0] == '/' ? std::string(name) : TestDataFile(name); }

struct TPair {
  const char* pdb;
  const char* other;
};

class OpenLikeThePdbFile : public testing::TestWithParam<TPair> {};

TEST_P(OpenLikeThePdbFile, AtomForAtom) {
  TOpenOptions how;
  how.Place = false;
  how.WriteRemarks = false;
  TScriptedHost host;
  TMolecule a{ShippedFig()}, b{ShippedFig()};
  TOpenOutcome outcome;
  ASSERT_EQ(OpenModelFile(a, Path(GetParam().pdb), host, how), orOpened);
  ASSERT_EQ(OpenModelFile(b, Path(GetParam().other), host, how, &outcome), orOpened);
  for (const auto& m : host.Messages) EXPECT_NE(m.Icon, TMsgIcon::Error) << m.Text;
  EXPECT_TRUE(outcome.ForeignFormat);  // saving asks for a name
  ASSERT_GT(a.AtomCount, 0);
  ASSERT_EQ(a.AtomCount, b.AtomCount);
  for (int i = 1; i <= a.AtomCount; ++i) {
    const TAtomRec &x = a.Atoms[i], &y = b.Atoms[i];
    EXPECT_EQ(x.Element, y.Element) << i;
    EXPECT_EQ(x.AtomName, y.AtomName) << i;
    EXPECT_EQ(x.AtomType, y.AtomType) << i;
    EXPECT_EQ(x.ResidueCode, y.ResidueCode) << i;
    EXPECT_EQ(x.ResidueNumber, y.ResidueNumber) << i;
    EXPECT_EQ(x.X, y.X) << i;
    EXPECT_EQ(x.Y, y.Y) << i;
    EXPECT_EQ(x.Z, y.Z) << i;
  }
  ASSERT_GT(a.BondCount, 0);
  ASSERT_EQ(a.BondCount, b.BondCount);
  for (int k = 1; k <= a.BondCount; ++k) {
    EXPECT_EQ(a.Bonds[k].Atom1, b.Bonds[k].Atom1) << k;
    EXPECT_EQ(a.Bonds[k].Atom2, b.Bonds[k].Atom2) << k;
    EXPECT_EQ(a.Bonds[k].Order, b.Bonds[k].Order) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, OpenLikeThePdbFile,
                         testing::Values(TPair{"pdb/1ubq.pdb", "cif/1ubq.cif"},
                                         TPair{"pdb/1ubq.pdb", "cif/1ubq.cif.gz"},
                                         TPair{"/usr/share/freesasa/test-data/1a0q.pdb", "cif/1a0q.cif.gz"},
                                         TPair{"pdb/tiny.pdb", "pdb/tiny.pdb.gz"}));

// A broken mmCIF file is an import failure, reported once; the model stays empty.
TEST(OpenCif, ABrokenFileLeavesTheModelEmpty) {
  const std::string file = WriteTempFile("broken.cif", "data_x\nloop_\n_atom_site.id\n'unfinished");
  TScriptedHost host;
  TMolecule m{ShippedFig()};
  EXPECT_EQ(OpenModelFile(m, file, host), orImportFailed);
  EXPECT_EQ(m.AtomCount, 0);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_NE(host.Messages[0].Text.find("could not be read as mmCIF"), std::string::npos)
      << host.Messages[0].Text;
  EXPECT_EQ(CountModelRecords(file), 1);
}

// An SD file states bond orders, which follow from the atom types: untyped atoms (from an
// MDL file, say) are typed for the file, the model's own types kept; a model without bonds
// saves too. The model itself is not changed.
TEST(SaveModelAs, SdFilesTypeACopyOfTheUntypedAtoms) {
  const std::string folder = MakeTempFolder();
  TScriptedHost host;
  // H-C#C-H with no types: the triple bond comes from the typing.
  TMolecule ethyne{ShippedFig()};
  ethyne.Title = "ethyne";
  ethyne.DataItems = {{"ID", "7"}};
  const double x[4] = {-1.66, -0.6, 0.6, 1.66};
  for (int k = 0; k < 4; ++k) AddTestAtom(ethyne, x[k], 0, 0, k == 0 || k == 3 ? 1 : 6);
  for (int k = 1; k <= 3; ++k) ethyne.AppendBond(k, k + 1, 0);
  ASSERT_TRUE(SaveModelAs(ethyne, folder + "ethyne.sdf", host));
  const std::string written = ReadWholeFile(folder + "ethyne.sdf");
  EXPECT_NE(written.find("\n  2  3  3  0\n"), std::string::npos);
  EXPECT_EQ(written.substr(0, 7), "ethyne\n");  // the record's title and data items come along
  EXPECT_NE(written.find(">  <ID>\n7\n"), std::string::npos);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ethyne.Atoms[i].AtomType, 0) << i;

  TMolecule ion{ShippedFig()};
  AddTestAtom(ion, 0, 0, 0, 11);
  ASSERT_TRUE(SaveModelAs(ion, folder + "ion.sdf", host));
  EXPECT_NE(ReadWholeFile(folder + "ion.sdf").find("  1  0  0"), std::string::npos);
  EXPECT_TRUE(host.Messages.empty());
}

// A protein entry written to PDB and mmCIF keeps each atom's name, residue, number,
// chain, element and place, and reads back as the same atoms.
TEST(SaveModelAs, AProteinEntryKeepsItsAtomsLabels) {
  const std::string folder = MakeTempFolder();
  TScriptedHost host;
  TOpenOptions how;
  how.Place = false;
  how.WriteRemarks = false;
  TMolecule model{ShippedFig()};
  ASSERT_EQ(OpenModelFile(model, TestDataFile("pdb/1a0q.pdb"), host, how), orOpened);
  TPdbEntry source;
  ASSERT_TRUE(ReadPdbEntry(ReadWholeFile(TestDataFile("pdb/1a0q.pdb")), source));
  for (const char* name : {"out.pdb", "out.cif"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveModelAs(model, folder + name, host));
    TPdbEntry entry;
    std::string why;
    const std::string text = ReadWholeFile(folder + name);
    ASSERT_TRUE(name[4] == 'p' ? ReadPdbEntry(text, entry) : MmcifToEntry(text, name, entry, why)) << why;
    ASSERT_EQ(static_cast<int>(entry.Atoms.size()), model.AtomCount);
    std::size_t from = 0;  // the source atom of each model atom, in file order (waters are left out)
    for (int i = 1; i <= model.AtomCount; ++i) {
      const TPdbAtom& a = entry.Atoms[static_cast<std::size_t>(i - 1)];
      while (from < source.Atoms.size() && source.Atoms[from].Serial != model.Atoms[i].SeqNumber) ++from;
      ASSERT_LT(from, source.Atoms.size()) << i;
      const TPdbAtom& s = source.Atoms[from];
      EXPECT_EQ(a.Name, s.Name) << i;
      EXPECT_EQ(a.ResidueName, s.ResidueName) << i;
      EXPECT_EQ(a.ChainName, s.ChainName) << i;
      EXPECT_EQ(a.SequenceNumber, s.SequenceNumber) << i;
      EXPECT_EQ(a.InsertionCode, s.InsertionCode) << i;
      EXPECT_EQ(a.Hetero, s.Hetero) << i;
      EXPECT_EQ(a.Element, s.Element) << i;
      EXPECT_NEAR(a.X, s.X, 5e-4) << i;
      EXPECT_NEAR(a.Z, s.Z, 5e-4) << i;
    }
  }
}

// A built peptide is one chain of its residues with their backbone names; a molecule
// without residues is a hetero group of its own with its bonds as CONECT records.
TEST(SaveModelAs, BuiltResiduesAndPlainMoleculesInPdbFiles) {
  const std::string folder = MakeTempFolder();
  TScriptedHost host;
  TMolecule model{ShippedFig()};
  TPeptideSegment segment{-57, -47, {}};
  char bad = 0;
  ASSERT_TRUE(SequenceCodes("ACD", segment.Codes, bad));
  ASSERT_TRUE(BuildPeptide(model, {segment}, HomeDataFile(""), host));
  const int peptideAtoms = model.AtomCount;
  const int water = AddTestAtom(model, 20, 0, 0, 8);
  model.AppendBond(water, AddTestAtom(model, 20.96, 0, 0, 1), 0);
  model.AppendBond(water, AddTestAtom(model, 19.76, 0.93, 0, 1), 0);
  ASSERT_TRUE(SaveModelAs(model, folder + "p.pdb", host));
  const std::string text = ReadWholeFile(folder + "p.pdb");
  TPdbEntry entry;
  ASSERT_TRUE(ReadPdbEntry(text, entry));
  ASSERT_EQ(static_cast<int>(entry.Atoms.size()), model.AtomCount);
  std::map<int, std::vector<std::string>> names;
  for (std::size_t k = 0; k < static_cast<std::size_t>(peptideAtoms); ++k) {
    const TPdbAtom& a = entry.Atoms[k];
    EXPECT_EQ(a.ChainName, "A");
    EXPECT_FALSE(a.Hetero);
    EXPECT_EQ(a.ResidueName, std::string(a.SequenceNumber == 1   ? "ALA"
                                         : a.SequenceNumber == 2 ? "CYS"
                                                                 : "ASP"));
    names[a.SequenceNumber].push_back(std::string(Trim(a.Name)));
  }
  ASSERT_EQ(names.size(), 3u);
  for (auto& [residue, list] : names)
    for (const char* backbone : {"N", "CA", "C", "O"})
      EXPECT_EQ(std::count(list.begin(), list.end(), backbone), 1) << residue << " " << backbone;
  const TPdbAtom& o = entry.Atoms[static_cast<std::size_t>(peptideAtoms)];
  EXPECT_TRUE(o.Hetero);
  EXPECT_EQ(o.ResidueName, "UNL");
  EXPECT_EQ(o.ChainName, "B");
  EXPECT_EQ(o.Name, " O1 ");
  EXPECT_EQ(entry.Atoms.back().Name, " H2 ");
  const int serial = peptideAtoms + 1;
  EXPECT_NE(text.find(fmt::format("CONECT{:5}{:5}{:5}", serial, serial + 1, serial + 2)), std::string::npos);
  EXPECT_NE(text.find(fmt::format("CONECT{:5}{:5} ", serial + 1, serial)), std::string::npos);
  EXPECT_EQ(text.find(fmt::format("CONECT{:5}", 1)), std::string::npos);  // none for the peptide
}

// Names of a hetero group are element and count in four columns: a molecule with more
// atoms of one element goes on in a second residue.
TEST(SaveModelAs, LongMoleculesKeepTheirNamesInFourColumns) {
  const std::string folder = MakeTempFolder();
  TScriptedHost host;
  TMolecule chain{ShippedFig()};
  for (int k = 0; k < 1001; ++k) {
    AddTestAtom(chain, 1.5 * k, 0, 0, 6);
    if (k > 0) chain.AppendBond(k, k + 1, 0);
  }
  ASSERT_TRUE(SaveModelAs(chain, folder + "chain.pdb", host));
  TPdbEntry entry;
  ASSERT_TRUE(ReadPdbEntry(ReadWholeFile(folder + "chain.pdb"), entry));
  ASSERT_EQ(entry.Atoms.size(), 1001u);
  EXPECT_EQ(entry.Atoms[998].Name, "C999");
  EXPECT_EQ(entry.Atoms[998].SequenceNumber, 1);
  EXPECT_EQ(entry.Atoms[999].Name, " C1 ");
  EXPECT_EQ(entry.Atoms[1000].SequenceNumber, 2);
}

}  // namespace
