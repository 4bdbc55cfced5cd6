/*
 * Checks how a file name picks the format of a model, and that models keep their contents when
 * written as SD, XYZ or Vexa model text. Most tests build a small TAtoms in memory, format it into
 * a string, compare chosen parts of it and load it into a second, empty TAtoms. Atoms and bonds in
 * TAtoms count from 1, while the test arrays and the split lines count from 0. The saving test
 * alone goes through real files, and TScriptedHost collects the messages the code would show.
 */
#include "files/modelformat.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/ioerror.h"
#include "base/textreader.h"
#include "files/cifimport.h"
#include "files/molfile.h"
#include "files/sdfile.h"
#include "files/xyzfile.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// The last extension decides, in any letter case, after a ".gz" is taken off. A name without an
// extension counts as a Vexa model. A dot in a folder name has no say, so "dir.sdf/a.foo" is
// unknown.
TEST(ModelFormat, ChosenByTheExtension) {
  const std::pair<const char*, TModelFormat> cases[] = {{"a.mol", TModelFormat::Vexa},
                                                        {"dir.x/A.MOL", TModelFormat::Vexa},
                                                        {"gly.ami", TModelFormat::Vexa},
                                                        {"part.frg", TModelFormat::Vexa},
                                                        {"noextension", TModelFormat::Vexa},
                                                        {"a.sdf", TModelFormat::Sd},
                                                        {"a.SD", TModelFormat::Sd},
                                                        {"a.sdf.gz", TModelFormat::Sd},
                                                        {"a.pdb", TModelFormat::Pdb},
                                                        {"a.PDB", TModelFormat::Pdb},
                                                        {"a.cif.gz", TModelFormat::Mmcif},
                                                        {"a.mmcif", TModelFormat::Mmcif},
                                                        {"a.xyz", TModelFormat::Xyz},
                                                        {"a.Xyz.GZ", TModelFormat::Xyz},
                                                        {"a.foo", TModelFormat::Unknown},
                                                        {"a.mol.bak", TModelFormat::Unknown},
                                                        {"dir.sdf/a.foo", TModelFormat::Unknown}};
  for (auto [name, format] : cases) EXPECT_EQ(ModelFormatOf(name), format) << name;
}

// Acetate with partial charges, its types asking for one C=O.
struct TAcetate {
  TAtoms atoms{ShippedFig()};
  TAcetate() {
    const double xyz[4][3] = {{-1.5, 0.1, 0}, {0, 0, 0}, {0.62, 1.1, 0}, {0.62, -1.1, 0.25}};
    const int elements[4] = {6, 6, 8, 8}, types[4] = {1, 2, 24, 24};
    // The charges add up to -0.2 + 0.7 - 0.75 - 0.75 = -1, the charge of the whole ion, which the
    // SD file has to show as one formal charge.
    const double charges[4] = {-0.2, 0.7, -0.75, -0.75};
    for (int k = 0; k < 4; ++k) {
      const int i = AddTestAtom(atoms, xyz[k][0], xyz[k][1], xyz[k][2], elements[k]);
      atoms.Atoms[i].AtomType = static_cast<std::int8_t>(types[k]);
      atoms.Atoms[i].Charge = charges[k];
    }
    // None of the bonds is marked as double here, and both oxygens have the same type. The writer
    // has to find the double bond itself.
    atoms.AppendBond(1, 2, 0);
    atoms.AppendBond(2, 3, 0);
    atoms.AppendBond(2, 4, 0);
  }
};

TEST(SdFile, ARecordOtherProgramsRead) {
  TAcetate m;
  const std::string text = FormatSdText(m.atoms, 0, "acetate");
  std::vector<std::string> lines;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find('\n', pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  ASSERT_GE(lines.size(), 16u);
  EXPECT_EQ(lines[0], "acetate");
  EXPECT_EQ(lines[1].substr(20, 2), "3D");
  EXPECT_EQ(lines[3], "  4  3  0  0  0  0  0  0  0  0999 V2000");
  EXPECT_EQ(lines[4].substr(0, 34), "   -1.5000    0.1000    0.0000 C  ");
  EXPECT_EQ(lines[8], "  1  2  1  0");
  // Of the two equal oxygens the first, atom 3, gets the double bond. Atom 4 keeps a single bond
  // and therefore carries the -1 in the charge line.
  EXPECT_EQ(lines[9], "  2  3  2  0");
  EXPECT_EQ(lines[10], "  2  4  1  0");
  EXPECT_EQ(lines[11], "M  CHG  1   4  -1");
  EXPECT_EQ(lines[12], "M  END");
  // The V2000 charge line holds whole charges only, so the partial ones travel as a data item: the
  // number of atoms, then an atom number and its charge on each line.
  EXPECT_EQ(lines[13], ">  <PARTIAL_CHARGES>");
  EXPECT_EQ(lines[14], "4");
  EXPECT_EQ(lines[15], "1 -0.2000");
  EXPECT_EQ(lines.back(), "$$$$");

  // Vexa's own MDL import reads it back as it was.
  TScriptedHost host;
  TAtoms back{ShippedFig()};
  // No file name is passed, so the loader has to recognise the format from the text.
  ASSERT_EQ(LoadModelText(back, text, host), ioOK);
  ASSERT_EQ(back.AtomCount, 4);
  ASSERT_EQ(back.BondCount, 3);
  EXPECT_EQ(back.Bonds[2].Order, 2);
  // The charge read back is the formal one from the "M  CHG" line, not the partial -0.75 the atom
  // started with.
  EXPECT_EQ(back.Atoms[4].Charge, -1);
  EXPECT_FLOAT_EQ(back.Atoms[4].Z, 0.25f);
}

// An SD record read keeps its title and data items, and an SD file written from it carries
// them again; partial charges are written afresh from the atoms, never copied.
// A single molfile is the SD record up to its "M  END", without data items or "$$$$".
TEST(SdFile, ASingleMolfile) {
  TAcetate m;
  const std::string molfile = FormatMolfileText(m.atoms, 0, "acetate");
  // "M  END" and its line break are 7 characters; with a shorter text the subtraction below would
  // wrap around to a huge position.
  ASSERT_GE(molfile.size(), 7u);
  EXPECT_EQ(molfile.substr(molfile.size() - 7), "M  END\n");
  EXPECT_EQ(FormatSdText(m.atoms, 0, "acetate").substr(0, molfile.size()), molfile);
}

TEST(SdFile, TitleAndDataItemsComeThrough) {
  // The data headers come in two spellings, one with a record number and one with a single blank,
  // and one value has two lines. The last item is a stored partial charge that must not survive
  // rewriting.
  const std::string record =
      "water 7\n  other\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n"
      ">  <ID>  (1)\n42\n\n> <NOTE>\nfirst line\nsecond line\n\n>  <PARTIAL_CHARGES>\n1\n1 0.5\n\n$$$$\n";
  TScriptedHost host;
  TAtoms atoms{ShippedFig()};
  ASSERT_EQ(LoadModelText(atoms, record + record, host), ioOK);
  EXPECT_EQ(atoms.Title, "water 7");
  // The text holds the record twice; three items and not six show that one record was loaded.
  ASSERT_EQ(atoms.DataItems.size(), 3u);
  EXPECT_EQ(atoms.DataItems[0], (std::pair<std::string, std::string>{"ID", "42"}));
  EXPECT_EQ(atoms.DataItems[1].second, "first line\nsecond line");
  // The title kept from the file wins over the one passed in.
  const std::string text = FormatSdText(atoms, 0, "ignored");
  EXPECT_EQ(text.substr(0, 8), "water 7\n");
  // The searched text runs unbroken from the end of the connection table to "$$$$", so it also
  // proves that the old partial charges are gone. Both headers come out in one spelling, without
  // the record number.
  EXPECT_NE(text.find("M  END\n>  <ID>\n42\n\n>  <NOTE>\nfirst line\nsecond line\n\n$$$$\n"),
            std::string::npos)
      << text;
}

// Beyond 999 atoms the V2000 counts overflow: the connection table is V3000.
TEST(SdFile, LargeModelsAreWrittenInV3000) {
  TAtoms chain{ShippedFig()};
  // 1000 is the first count that needs four digits, one more than a V2000 count has room for. Atom
  // k + 1 stands at 1.5 * k, which puts the last one at 1498.5, and bonds to its predecessor.
  for (int k = 0; k < 1000; ++k) {
    chain.Atoms[AddTestAtom(chain, 1.5 * k, 0, 0)].AtomType = 1;
    if (k > 0) chain.AppendBond(k, k + 1, 0);
  }
  const std::string text = FormatSdText(chain, 0, "chain");
  // The old counts line stays in place with zeros, and the real numbers follow in the "M  V30
  // COUNTS" line.
  EXPECT_NE(text.find("  0  0  0     0  0            999 V3000\n"), std::string::npos);
  EXPECT_NE(text.find("M  V30 COUNTS 1000 999 0 0 0\n"), std::string::npos);
  EXPECT_NE(text.find("M  V30 1000 C 1498.5000 0.0000 0.0000 0\n"), std::string::npos);
  EXPECT_NE(text.find("M  V30 999 1 999 1000\nM  V30 END BOND\n"), std::string::npos);
}

TEST(XyzFile, WrittenAndReadBack) {
  TAcetate m;
  m.atoms.Atoms[1].Flags = afHidden;  // left out by the mask
  const std::string text = FormatXyzText(m.atoms, afHidden, "acetate");
  EXPECT_EQ(text.substr(0, 12), "3\nacetate\nC ");
  TTextReader r(text);
  TAtoms back{ShippedFig()};
  ASSERT_EQ(ReadXyz(back, r), ioOK);
  ASSERT_EQ(back.AtomCount, 3);
  // With atom 1 hidden the others move up by one: atom 2 here was atom 3, an oxygen, and atom 3
  // was atom 4 with its z of 0.25.
  EXPECT_EQ(back.Atoms[2].Element, 8);
  EXPECT_FLOAT_EQ(back.Atoms[3].Z, 0.25f);
  // The format has no bonds and the reader does not guess them from distances, but it does bring
  // MaxZ up to date.
  EXPECT_EQ(back.BondCount, 0);
  EXPECT_EQ(back.MaxZ, 0.25);
}

TEST(XyzFile, ElementsByNumberOrSymbolAndBrokenFiles) {
  // Mixes an empty title, an atomic number, a lower-case symbol and a tab as separator. An unknown
  // symbol becomes element 100 and does not end the reading.
  TTextReader r("3\n\n8 0 0 0\ncl\t1.5 0 0\nXx 3 0 0\n");
  TAtoms atoms{ShippedFig()};
  ASSERT_EQ(ReadXyz(atoms, r), ioOK);
  EXPECT_EQ(atoms.Atoms[1].Element, 8);
  EXPECT_EQ(atoms.Atoms[2].Element, 17);
  EXPECT_EQ(atoms.Atoms[3].Element, 100);  // unknown
  // Too few atom lines count as reading past the end, while an empty text already fails at its
  // atom count. 1e300 is a valid number for a double and is refused all the same.
  const std::pair<const char*, int> broken[] = {{"", ioInvalidNumber},
                                                {"two\n\nC 0 0 0\n", ioInvalidNumber},
                                                {"2\ntitle\nC 0 0 0\n", ioReadPastEnd},
                                                {"1\ntitle\nC 0 x 0\n", ioInvalidNumber},
                                                {"1\ntitle\nC 0 0\n", ioInvalidNumber},
                                                {"1\ntitle\nC 0 0 1e300\n", ioInvalidNumber}};
  for (auto [text, error] : broken) {
    TTextReader b(text);
    TAtoms none{ShippedFig()};
    EXPECT_EQ(ReadXyz(none, b), error) << text;
    // In the case with two announced atoms the first line is good, so this shows that a failed
    // read leaves no partial model behind.
    EXPECT_EQ(none.AtomCount, 0) << text;
  }
}

// A name whose extension names no format is refused before anything is written; ".gz"
// compresses what the rest of the name asks for.
TEST(ModelFormat, SavingChoosesTheFormatByName) {
  TAcetate m;
  const std::string folder = MakeTempFolder();
  TScriptedHost host;
  EXPECT_FALSE(SaveModelFile(m.atoms, folder + "a.foo", 0, host));
  EXPECT_FALSE(std::filesystem::exists(folder + "a.foo"));
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_NE(host.Messages[0].Text.find("Vexa cannot write " + folder + "a.foo: unknown format"),
            std::string::npos);

  ASSERT_TRUE(SaveModelFile(m.atoms, folder + "a.xyz.gz", 0, host));
  std::string plain, why;
  ASSERT_TRUE(Gunzip(ReadWholeFile(folder + "a.xyz.gz"), "a.xyz.gz", plain, why)) << why;
  // The title is "a" because both extensions are taken off the name; the SD file below gets its
  // title the same way.
  EXPECT_EQ(plain, FormatXyzText(m.atoms, 0, "a"));
  ASSERT_TRUE(SaveModelFile(m.atoms, folder + "a.sdf", 0, host));
  EXPECT_EQ(ReadWholeFile(folder + "a.sdf").substr(0, 2), "a\n");
}

// The model file keeps where each atom stood in a PDB entry: chain (blank too), residue,
// number and insertion code, name, hetero group; atoms without a label stay without.
TEST(ModelFile, PdbLabelsComeBack) {
  TAtoms atoms{ShippedFig()};
  using namespace std::string_view_literals;
  // Between them the labels cover a four-character name, a blank chain, an insertion code, a
  // negative residue number and a hetero group. The coordinates are equal on purpose of no check
  // here, so the labels alone tell the atoms apart.
  const TPdbLabel labels[] = {{"CA"sv, "ALA"sv, "A"sv, ' ', false, 12},
                              {"HG21"sv, "THR"sv, ""sv, 'B', false, -3},
                              {"O1"sv, "UNK"sv, "E"sv, ' ', true, 1}};
  for (const TPdbLabel& label : labels) atoms.Atoms[AddTestAtom(atoms, 1, 2, 3)].Label = label;
  AddTestAtom(atoms, 0, 0, 0);
  TAtoms back{ShippedFig()};
  TScriptedHost host;
  ASSERT_EQ(LoadModelText(back, FormatMolText(atoms, 0), host), 0);
  ASSERT_EQ(back.AtomCount, 4);
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(back.Atoms[i].Label == labels[i - 1]) << i;
  EXPECT_TRUE(back.Atoms[4].Label.Empty());
}

}  // namespace
