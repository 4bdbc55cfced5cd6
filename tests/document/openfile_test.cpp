// Opening files as the program does: a PDB entry comes with its residues' atom types, and
// its mmCIF file (plain or gzipped) or gzipped PDB file gives the model of its PDB file,
// atom for atom and bond for bond.

#include <gtest/gtest.h>

#include <string>

#include "document/openfile.h"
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

}  // namespace
