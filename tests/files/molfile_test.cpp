/*
 * Checks how models pass between a store of atoms and bonds and its text forms: FormatMolText and
 * SaveModelFile write the fixed-column format, LoadModelText and LoadModelFile read it back or
 * fall back to MDL molfiles and SD files. Tests build a store or a text, push it through one or
 * both directions and compare the result, exactly where the text can hold the value and within
 * rounding elsewhere. The scripted host is the second source of evidence: an MDL import also
 * returns ioOK but leaves a warning, so an empty message list shows that the native format was
 * recognised. Atoms and bonds are numbered from 1 throughout.
 */
#include "files/molfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cmath>
#include <filesystem>
#include <set>

#include <fmt/core.h>

#include "base/ioerror.h"
#include "base/msgconst.h"
#include "base/textreader.h"
#include "model/atoms.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// An atom line has the number in four columns, the symbol right-justified in two, the name in four
// and three coordinates, then a blank and four-column partner numbers. Records follow: ;P residue
// code and number, ;T type, ;C charge, ;B pairs of partner and order. The one double bond stands
// on both lines, as "2 2" for atom 1 and "1 2" for atom 2.
const char* const WorkedExample =
    "                                         1.000   1.000   1.000\r\n"
    "                       90.000  90.000  90.000\r\n"
    "   2\r\n"
    "\r\n"
    "   1 C  C1   0.00000   0.00000   0.00000    2             ;P G   1 ;T  2 ;C  0.250 ;B   2   2\r\n"
    "   2 O  O1   1.22000   0.00000   0.00000    1             ;P G   1 ;T 11 ;C -0.250 ;B   1   2\r\n";

// The header of a .mol file with n atoms.
std::string MolHeader(int n) {
  // A cell of unit lengths and right angles leaves coordinates as they are, so atom lines added to
  // this header are read as plain Cartesian positions.
  return "                                         1.000   1.000   1.000\r\n"
         "                       90.000  90.000  90.000\r\n" +
         std::to_string(n) + "\r\n\r\n";
}

// GoogleTest builds a new fixture for each test and each parameter, so store and host start empty
// every time. Within one test they accumulate.
class MolFile : public testing::Test {
 protected:
  void SetUp() override { host.MessageFile = HomeDataFile("VEXA.MSG"); }
  // Reads text into store as LoadModelFile would; true when it was Vexa's own format.
  bool ReadsAsMol(const std::string& text) {
    // The error code alone can't tell the formats apart, hence the look at the messages. A message
    // left by an earlier read in the same test makes later calls return false too.
    int error = LoadModelText(store, text, host);
    return error == ioOK && host.Messages.empty();
  }
  TAtoms store{ShippedFig()};
  TScriptedHost host;
};

// The names are set without padding; the writer right-justifies them to four columns. Comparing
// the whole text also pins the line ends, the blank line and the width of each record.
TEST_F(MolFile, WritesTheWorkedExampleByteForByte) {
  int c = store.AppendAtom(), o = store.AppendAtom();
  store.Atoms[c].Element = 6;
  store.Atoms[c].AtomName = "C1";
  store.Atoms[c].AtomType = 2;
  store.Atoms[c].Charge = 0.25;
  store.Atoms[o].Element = 8;
  store.Atoms[o].AtomName = "O1";
  store.Atoms[o].AtomType = 11;
  store.Atoms[o].Charge = -0.25;
  store.Atoms[o].X = 1.22;
  for (int i : {c, o}) {
    store.Atoms[i].ResidueCode = 'G';
    store.Atoms[i].ResidueNumber = 1;
  }
  store.AppendBond(c, o, 2);
  EXPECT_EQ(FormatMolText(store, ExcludeForSave), WorkedExample);
}

// Both atom lines name the bond, yet it must be stored once. The name comes back with its padding,
// "  O1", not as the "O1" that was set before writing.
TEST_F(MolFile, ReadsTheWorkedExample) {
  ASSERT_TRUE(ReadsAsMol(WorkedExample));
  ASSERT_EQ(store.AtomCount, 2);
  ASSERT_EQ(store.BondCount, 1);
  const TAtomRec& o = store.Atoms[2];
  EXPECT_EQ(o.Element, 8);
  EXPECT_EQ(o.AtomName, "  O1");
  EXPECT_EQ(o.AtomType, 11);
  EXPECT_DOUBLE_EQ(o.Charge, -0.25);
  EXPECT_EQ(o.ResidueCode, 'G');
  EXPECT_EQ(o.ResidueNumber, 1);
  EXPECT_NEAR(o.X, 1.22, 1e-6);
  EXPECT_EQ(o.SeqNumber, 2);
  EXPECT_EQ(o.DrawIndex, 2);
  EXPECT_EQ(store.Bonds[1].Atom1, 1);
  EXPECT_EQ(store.Bonds[1].Atom2, 2);
  EXPECT_EQ(store.Bonds[1].Order, 2);
  EXPECT_NEAR(store.MaxX, 1.22, 1e-6);
  EXPECT_DOUBLE_EQ(store.MinX, 0.0);
}

// The atom lines of a file, each read into a fresh store.
struct TLineCase {
  const char* name;
  std::string line;
  // Element 100 is the expected result for a symbol that isn't recognised, and type 0 for a line
  // that gives no type.
  int element, type;
  const char* atomName;
};

class MolAtomLine : public MolFile, public testing::WithParamInterface<TLineCase> {};

TEST_P(MolAtomLine, SymbolNameAndType) {
  const TLineCase& c = GetParam();
  ASSERT_TRUE(ReadsAsMol(MolHeader(1) + c.line + "\r\n"));
  EXPECT_EQ(store.Atoms[1].Element, c.element);
  EXPECT_EQ(store.Atoms[1].AtomType, c.type);
  EXPECT_EQ(store.Atoms[1].AtomName, c.atomName);
}

// The symbol is looked up in its two columns as they stand: " C" is carbon, "C " is unknown, while
// case doesn't matter. A number there is kept as the atom type and isn't an atomic number: 25
// gives type 25 with element 100, and 6 on a line with ;T 9 ends as type 9 and element 7. The
// lambda names the tests after the cases, so the names must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MolAtomLine,
    testing::Values(
        TLineCase{"right_justified", "   1 C  CA   1.00000   2.00000   3.00000                 ;B", 6, 0,
                  "  CA"},
        TLineCase{"left_justified_is_unknown", "   1C   CA   1.00000   2.00000   3.00000 ;B", 100, 0, "  CA"},
        TLineCase{"lower_case", "   1cl   x   1.00000   2.00000   3.00000 ;B", 17, 0, "   x"},
        TLineCase{"upper_case", "   1CL      1.00000   2.00000   3.00000 ;B", 17, 0, "    "},
        TLineCase{"numeric_type", "   117  Cl   1.00000   2.00000   3.00000 ;B", 17, 17, "  Cl"},
        TLineCase{"numeric_type_unknown", "   125  Xx   1.00000   2.00000   3.00000 ;B", 100, 25, "  Xx"},
        TLineCase{"type_record_overrides", "   1 6   N   1.00000   2.00000   3.00000 ;T 9 ;B", 7, 9, "   N"},
        TLineCase{"unknown_symbol", "   1 Q   Q   1.00000   2.00000   3.00000 ;B", 100, 0, "   Q"}),
    [](const auto& info) { return std::string(info.param.name); });

// Atom 1 lists 2, 9, 0 and -1, of which just 2 lies within the three atoms; its ;B pair gives that
// bond order 3. Atom 3 lists 2, but a bond is taken from its lower-numbered atom's line, so this
// adds nothing. Bond 2-3 could therefore come only from atom 2's line, where twenty fields of four
// columns, 80 blanks, push the partner out of reach. A count of 2 would mean that field was read.
TEST_F(MolFile, ConnectionsOutsideTheFileAndBeyondTwentyFieldsAddNoBond) {
  std::string text = MolHeader(3);
  text += "   1 C   C   0.00000   0.00000   0.00000    2   9   0  -1 ;B   2   3\r\n";
  // Twenty blank fields first: a partner in the 21st field is never read.
  text += "   2 C   C   1.50000   0.00000   0.00000 " + std::string(80, ' ') + "   3 ;B\r\n";
  text += "   3 C   C   3.00000   0.00000   0.00000    2 ;B\r\n";
  ASSERT_TRUE(ReadsAsMol(text));
  ASSERT_EQ(store.BondCount, 1);
  EXPECT_EQ(store.Bonds[1].Atom2, 2);
  EXPECT_EQ(store.Bonds[1].Order, 3);
}

// The partner columns alone make the bond; the ;B pairs only supply its order. Without a pair the
// order stays 0.
TEST_F(MolFile, BondRecordWithoutPairsLeavesBondsAutomatic) {
  std::string text = MolHeader(2);
  text += "   1 C   C   0.00000   0.00000   0.00000    2         ;B\r\n";
  text += "   2 C   C   1.50000   0.00000   0.00000    1         ;B\r\n";
  ASSERT_TRUE(ReadsAsMol(text));
  ASSERT_EQ(store.BondCount, 1);
  EXPECT_EQ(store.Bonds[1].Order, 0);
}

// Reading appends to the store. On the second read two atoms are present, so the file's atoms 1
// and 2 become 3 and 4 and the bond follows them. DrawIndex is the place in the store (3), whereas
// SeqNumber keeps the number from the file (1).
TEST_F(MolFile, MergingOffsetsNumbersAndPartners) {
  ASSERT_TRUE(ReadsAsMol(WorkedExample));
  ASSERT_TRUE(ReadsAsMol(WorkedExample));
  ASSERT_EQ(store.AtomCount, 4);
  ASSERT_EQ(store.BondCount, 2);
  EXPECT_EQ(store.Bonds[2].Atom1, 3);
  EXPECT_EQ(store.Bonds[2].Atom2, 4);
  EXPECT_EQ(store.Bonds[2].Order, 2);
  EXPECT_EQ(store.Atoms[3].DrawIndex, 3);
  EXPECT_EQ(store.Atoms[3].SeqNumber, 1);
}

TEST_F(MolFile, UnitCellTurnsFractionalIntoCartesian) {
  // The first 38 columns of line one and the first 21 of line two are skipped, whatever they hold.
  // With right angles each fraction is scaled by its own edge: 0.5 * 10 = 5, 0.25 * 20 = 5 and 0.1
  // * 30 = 3.
  std::string text =
      std::string(38, 'x') + " 10.0 20.0 30.0\r\n" + std::string(21, ' ') + "90 90 90\r\n1\r\n\r\n";
  text += "   1 C   C   0.50000   0.25000   0.10000 ;B\r\n";
  ASSERT_TRUE(ReadsAsMol(text));
  EXPECT_NEAR(store.Atoms[1].X, 5.0, 1e-5);
  EXPECT_NEAR(store.Atoms[1].Y, 5.0, 1e-5);
  EXPECT_NEAR(store.Atoms[1].Z, 3.0, 1e-5);
}

// The unit cell every saved file carries moves nothing: ten saves and reads give back the
// very same coordinates (in single precision cos 90 degrees is not 0, and y and z drifted).
TEST_F(MolFile, RoundTripsLeaveCoordinatesBitIdentical) {
  // These values are exact both in binary and in five decimals, so the text itself loses nothing
  // and the comparisons can ask for equality. The zeros beside large values would show any share
  // of one coordinate leaking into another.
  const std::vector<TVec3> points = {{1000, 0, 0}, {0, -2000.5, 0}, {12.5, -0.25, 98765.25}};
  for (const TVec3& p : points) store.SetPosition(store.AppendAtom(), p);
  std::string text = FormatMolText(store, ExcludeForSave);
  // Each trip reads what the previous one saved, so a small error would add up, while store stays
  // the fixed reference.
  for (int trip = 1; trip <= 10; ++trip) {
    TAtoms back{ShippedFig()};
    ASSERT_EQ(LoadModelText(back, text, host), ioOK);
    ASSERT_EQ(back.AtomCount, 3);
    for (int a = 1; a <= 3; ++a) {
      const TAtomRec &was = store.Atoms[a], &now = back.Atoms[a];
      EXPECT_EQ(now.X, was.X) << "trip " << trip << " atom " << a;
      EXPECT_EQ(now.Y, was.Y) << "trip " << trip << " atom " << a;
      EXPECT_EQ(now.Z, was.Z) << "trip " << trip << " atom " << a;
    }
    text = FormatMolText(back, ExcludeForSave);
  }
}

TEST_F(MolFile, SavingWithEveryAtomExcludedWritesTheHeader) {
  store.AppendAtom();
  store.Atoms[1].Flags = afHidden;
  EXPECT_EQ(FormatMolText(store, ExcludeForSave),
            "                                         1.000   1.000   1.000\r\n"
            "                       90.000  90.000  90.000\r\n   0\r\n\r\n");
}

// Deleting the middle atom leaves two atoms that both had a bond to it. The writer has to look at
// the flags of a bond's atoms, since the bonds themselves aren't marked. A leftover partner number
// 2 could join the two survivors, which were never bonded.
TEST_F(MolFile, BondsToExcludedAtomsAreNotWritten) {
  for (int i = 0; i < 3; ++i) {
    int a = store.AppendAtom();
    store.Atoms[a].Element = 6;
    store.Atoms[a].X = i * 1.5;
  }
  store.AppendBond(1, 2, 0);
  store.AppendBond(2, 3, 2);
  store.Atoms[2].Flags = afDeleted;  // its bonds keep clean flags
  TAtoms back{ShippedFig()};
  ASSERT_EQ(LoadModelText(back, FormatMolText(store, ExcludeForSave), host), ioOK);
  EXPECT_EQ(back.AtomCount, 2);
  EXPECT_EQ(back.BondCount, 0);
}

TEST_F(MolFile, LongTitleFallsBackToMDLWithTheWarning) {
  std::string mdl = ReadWholeFile(TestDataFile("mol/ethane.mmff.mol"));
  // The new title begins after 40 blanks, beyond the 38 columns the native reader skips, so it
  // stands where the cell lengths are expected and the native reading fails. The replacement stops
  // before the line end, which keeps the other MDL lines in place.
  mdl.replace(0, mdl.find('\n'), std::string(40, ' ') + "not numbers here");
  ASSERT_EQ(LoadModelText(store, mdl, host), ioOK);
  EXPECT_EQ(store.AtomCount, 8);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text, NonVexaFormatWarning);
  EXPECT_EQ(host.Messages[0].Icon, TMsgIcon::Warning);
}

TEST_F(MolFile, LoaderSaysWhetherItImportedAnMdlFile) {
  TLoadDetails details;
  ASSERT_EQ(LoadModelFile(store, TestDataFile("mol/ethane.mmff.mol"), host, &details), ioOK);
  EXPECT_TRUE(details.ImportedMdl);
  EXPECT_EQ(details.RecordCount, 1);
  const std::string own = WriteTempFile("ethane.mol", FormatMolText(store, ExcludeForSave));
  TAtoms back{ShippedFig()};
  // The same details object goes in again with ImportedMdl still true from the first load, so this
  // also checks that the loader clears it for a native file.
  ASSERT_EQ(LoadModelFile(back, own, host, &details), ioOK);
  EXPECT_FALSE(details.ImportedMdl);
}

// An SD file holds several molecules: each can be read, and the warning says how many
// there are and which was read.
TEST_F(MolFile, SdFileRecordsAreCountedAndChosen) {
  const std::string sd = ReadWholeFile(TestDataFile("mol/three.sdf"));
  const std::vector<TMdlRecord> records = MdlRecords(sd);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Offset, 0u);
  const char* titles[] = {"ethane", "benzene", "caffeine"};
  const int atoms[] = {8, 12, 24};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(records[static_cast<std::size_t>(k)].Title, titles[k]);
    EXPECT_EQ(records[static_cast<std::size_t>(k)].Atoms, atoms[k]);
    TAtoms one{ShippedFig()};
    TScriptedHost h;
    TLoadDetails d;
    // Record goes in, counted from 1, and RecordCount comes out. The host is new on each pass
    // because exactly one warning is expected per load.
    d.Record = k + 1;
    ASSERT_EQ(LoadModelFile(one, TestDataFile("mol/three.sdf"), h, &d), ioOK);
    EXPECT_EQ(one.AtomCount, atoms[k]);
    EXPECT_EQ(d.RecordCount, 3);
    ASSERT_EQ(h.Messages.size(), 1u);
    EXPECT_NE(h.Messages[0].Text.find(fmt::format("holds 3 molecules; molecule {} was read", k + 1)),
              std::string::npos);
  }
  // Asking for a fourth molecule of three gives ioOK, no atoms and no message. A caller has to
  // look at AtomCount to notice that nothing was read.
  TLoadDetails beyond;
  beyond.Record = 4;
  EXPECT_EQ(LoadModelFile(store, TestDataFile("mol/three.sdf"), host, &beyond), ioOK);
  EXPECT_EQ(store.AtomCount, 0);
  EXPECT_TRUE(host.Messages.empty());
  // Blank text after the last "$$$$" is no molecule; one molecule alone is one record.
  EXPECT_EQ(MdlRecords(sd + "\n  \n").size(), 3u);
  EXPECT_EQ(MdlRecords(ReadWholeFile(TestDataFile("mol/ethane.mmff.mol"))).size(), 1u);
  // Even empty text yields one record, so the result has an entry here too.
  EXPECT_EQ(MdlRecords("").size(), 1u);
}

// A claimed atom count reserves nothing the file does not hold, and one that would
// overflow beside the atoms already present is refused.
TEST_F(MolFile, ClaimedAtomCountsAreNotTrusted) {
  // The count is the largest 32-bit int. The long run of blanks makes the text big without holding
  // an atom line, and the capacity must stay small all the same.
  EXPECT_FALSE(ReadsAsMol(MolHeader(2147483647) + std::string(100000, ' ')));
  EXPECT_LT(store.AtomCapacity, 1000);
  TAtoms full{ShippedFig()};
  for (int k = 0; k < 10; ++k) full.AppendAtom();
  // The count fits an int by itself, but added to the ten atoms present it would pass the limit by
  // 5. ReadMolPass is called directly, without the MDL fallback, and must refuse before taking the
  // valid atom line that follows.
  TTextReader r(MolHeader(2147483647 - 5) + "   1 C      0.0 0.0 0.0\r\n");
  EXPECT_FALSE(ReadMolPass(full, r));
  EXPECT_EQ(full.AtomCount, 10);
}

// The counts argument is two three-column numbers, atoms then bonds: "  3  2" announces three atom
// lines and two bond lines. It has to agree with atomsAndBonds unless a test wants a mismatch. The
// tail goes before M  END, where property lines count.
std::string MdlText(const std::string& atomsAndBonds, const std::string& counts,
                    const std::string& tail = "") {
  return "name\nprogram\ncomment\n" + counts + "  0  0  0  0  0  0999 V2000\n" + atomsAndBonds + tail +
         "M  END\n";
}

// After the symbol come the mass difference, the charge code, the stereo field and the hydrogen
// field. Codes 3 and 5 stand for charges +1 and -1, that is 4 minus the code. The hydrogen field
// holds the number plus one, so 3 asks for two and 1 for none; Flags receives that number.
TEST_F(MolFile, MDLBondOrdersChargesAndHydrogenRequests) {
  std::string atoms =
      "    0.0000    0.0000    0.0000 C   0  3  0  3  0  0  0  0  0  0  0  0\n"
      "    1.2000    0.0000    0.0000 O   0  5  0  1  0  0  0  0  0  0  0  0\n"
      "    2.4000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "  1  2  3  0\n"
      "  2  3  2  0\n";
  ASSERT_EQ(LoadModelText(store, MdlText(atoms, "  3  2"), host), ioOK);
  ASSERT_EQ(store.AtomCount, 3);
  EXPECT_DOUBLE_EQ(store.Atoms[1].Charge, 1.0);
  EXPECT_DOUBLE_EQ(store.Atoms[2].Charge, -1.0);
  EXPECT_EQ(store.Atoms[1].Flags, 2);  // hydrogen field 3: two to add
  EXPECT_EQ(store.Atoms[2].Flags, 0);
  EXPECT_EQ(store.Atoms[1].SeqNumber, 1);
  EXPECT_EQ(store.Bonds[1].Order, 3);  // triple, kept: a molecule without hydrogens needs it
  EXPECT_EQ(store.Bonds[2].Order, 2);
}

TEST_F(MolFile, MDLChargeLinesInBothFormsAndOverSeveralLines) {
  std::string atoms;
  // Charge code 3 gives all four atoms +1 in the atom block. A CHG line cancels the block's
  // charges for the whole molecule, so atom 3 keeps +1 only because the single-spaced "M CHG" line
  // is understood as well. If the ISO line were taken for a charge, atom 1 would end with 13
  // instead of 2.
  for (int i = 0; i < 4; ++i) atoms += "    0.0000    0.0000    0.0000 C   0  3\n";
  std::string tail = "M  CHG  2   1   2   2  -1\nM CHG  1   3   1\nM  ISO  1   1  13\n";
  ASSERT_EQ(LoadModelText(store, MdlText(atoms, "  4  0", tail) + "M  CHG  1   4   3\n", host), ioOK);
  EXPECT_DOUBLE_EQ(store.Atoms[1].Charge, 2);
  EXPECT_DOUBLE_EQ(store.Atoms[2].Charge, -1);
  EXPECT_DOUBLE_EQ(store.Atoms[3].Charge, 1);
  EXPECT_DOUBLE_EQ(store.Atoms[4].Charge, 0);  // the block's +1 is replaced; after M  END nothing counts
}

TEST_F(MolFile, MDLBondsToMissingAtomsAreDropped) {
  std::string atoms = "    0.0000    0.0000    0.0000 C\n    1.5000    0.0000    0.0000 C\n";
  // Of the four bonds announced and present, 1-7 and 0-1 name atoms that don't exist and 2-2 joins
  // an atom to itself. They are left out without failing the load.
  atoms += "  1  2  1\n  1  7  1\n  0  1  1\n  2  2  1\n";
  ASSERT_EQ(LoadModelText(store, MdlText(atoms, "  2  4"), host), ioOK);
  EXPECT_EQ(store.BondCount, 1);
}

// Damaged and hostile inputs: the readers end with an error and never crash.
struct TBadFile {
  const char* name;
  std::string text;
  int atomsKept;
};

class MolBadFile : public MolFile, public testing::WithParamInterface<TBadFile> {};

// A failed load isn't rolled back, so the store must be consistent at the point where reading
// stopped: any bond that was kept has to join atoms that were kept.
TEST_P(MolBadFile, EndsWithAnErrorAndKeepsWhatWasRead) {
  int error = LoadModelText(store, GetParam().text, host);
  EXPECT_NE(error, ioOK);
  EXPECT_EQ(store.AtomCount, GetParam().atomsKept);
  for (int b = 1; b <= store.BondCount; ++b) {
    EXPECT_GE(store.Bonds[b].Atom1, 1);
    EXPECT_LE(store.Bonds[b].Atom2, store.AtomCount);
  }
  EXPECT_LE(store.AtomCapacity, 1000);  // no huge reservation for a claimed count
}

// The binary case passes its length, 16, because the zero bytes would otherwise end the string
// early. The truncated case claims three atoms and breaks off inside the third, so two remain. The
// value 1e99 fits a double but is still refused as a coordinate. The MDL case with missing bond
// lines keeps no atom although its atom line is complete, unlike the native huge_count case, which
// keeps its one atom.
INSTANTIATE_TEST_SUITE_P(
    Cases, MolBadFile,
    testing::Values(
        TBadFile{"empty", "", 0}, TBadFile{"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 0},
        TBadFile{"huge_count", MolHeader(2000000000) + "   1 C   C   0.00000   0.00000   0.00000 ;B\r\n", 1},
        TBadFile{"truncated",
                 MolHeader(3) + "   1 C   C   0.00000   0.00000   0.00000    2 ;B\r\n"
                                "   2 C   C   1.50000   0.00000   0.00000    1 ;B\r\n   3 C   C   3.0",
                 2},
        TBadFile{"not_a_number", MolHeader(1) + "   1 C   C   abc   0.00000   0.00000 ;B\r\n", 0},
        TBadFile{"infinite", MolHeader(1) + "   1 C   C   1e99   0.00000   0.00000 ;B\r\n", 0},
        TBadFile{"mdl_blank_counts", "a\nb\nc\n\n", 0},
        TBadFile{"mdl_bad_coordinate", "a\nb\nc\n  1  0\n    x.0000    0.0000    0.0000 C\n", 0},
        TBadFile{"mdl_missing_bond_lines", "a\nb\nc\n  1  5\n    0.0000    0.0000    0.0000 C\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The reference molecules: MDL in, .mol out and back, everything kept.
class ReferenceMolecules : public MolFile, public testing::WithParamInterface<std::string> {};

TEST_P(ReferenceMolecules, RoundTripThroughVexaFormat) {
  TAtoms mdl{ShippedFig()};
  ASSERT_EQ(LoadModelFile(mdl, TestDataFile("mol/" + GetParam()), host), ioOK);
  ASSERT_GT(mdl.AtomCount, 0);
  std::string path = MakeTempFolder() + "out.mol";
  ASSERT_TRUE(SaveModelFile(mdl, path, ExcludeForSave, host));
  // The MDL load has already put its warning into host, so the second load needs a host of its own
  // to show that it stays silent.
  TScriptedHost quiet;
  TAtoms back{ShippedFig()};
  ASSERT_EQ(LoadModelFile(back, path, quiet), ioOK);
  EXPECT_TRUE(quiet.Messages.empty()) << "read back as Vexa's own format";
  ASSERT_EQ(back.AtomCount, mdl.AtomCount);
  ASSERT_EQ(back.BondCount, mdl.BondCount);
  for (int i = 1; i <= mdl.AtomCount; ++i) {
    const TAtomRec &a = mdl.Atoms[i], &b = back.Atoms[i];
    EXPECT_EQ(a.Element, b.Element) << i;
    // Five decimals round a coordinate by at most 5e-6 and three decimals a charge by at most
    // 5e-4, which sets these tolerances.
    EXPECT_NEAR(a.X, b.X, 6e-6) << i;
    EXPECT_NEAR(a.Y, b.Y, 6e-6) << i;
    EXPECT_NEAR(a.Z, b.Z, 6e-6) << i;
    EXPECT_NEAR(a.Charge, b.Charge, 5e-4) << i;
  }
  // Bonds come back from each lower-numbered atom's line: compare them as sets.
  std::set<std::tuple<int, int, int>> want, got;
  // The lower atom goes first in each triple because an MDL bond line may name its atoms either
  // way round. A set would hide a duplicated bond, but the bond counts were compared above.
  for (int j = 1; j <= mdl.BondCount; ++j) {
    const TBondRec &bm = mdl.Bonds[j], &bb = back.Bonds[j];
    want.insert({std::min(bm.Atom1, bm.Atom2), std::max(bm.Atom1, bm.Atom2), bm.Order});
    got.insert({std::min(bb.Atom1, bb.Atom2), std::max(bb.Atom1, bb.Atom2), bb.Order});
  }
  EXPECT_EQ(want, got);
}

// Distance-based perception with the shipped factors finds exactly the molfile's bonds, on
// the minimised geometries (the start geometries are deliberately distorted, and in a
// five-ring that can bring two atoms across the ring within bonding distance).
class ReferenceMinima : public ReferenceMolecules {};

// ReferenceMinima inherits the fixture and the parameter but not the round-trip test, because
// GoogleTest attaches parameterised tests to the suite they name.
TEST_P(ReferenceMinima, BondPerceptionFindsExactlyTheBonds) {
  TAtoms mdl{ShippedFig()};
  ASSERT_EQ(LoadModelFile(mdl, TestDataFile("mol/" + GetParam()), host), ioOK);
  std::set<std::pair<int, int>> bonds, perceived;
  for (int b = 1; b <= mdl.BondCount; ++b)
    bonds.insert(
        {std::min(mdl.Bonds[b].Atom1, mdl.Bonds[b].Atom2), std::max(mdl.Bonds[b].Atom1, mdl.Bonds[b].Atom2)});
  const TFigData& fig = mdl.Fig();
  for (int i = 1; i <= mdl.AtomCount; ++i)
    for (int j = i + 1; j <= mdl.AtomCount; ++j) {
      double s =
          fig.ElementTable[mdl.Atoms[i].Element].Radius + fig.ElementTable[mdl.Atoms[j].Element].Radius;
      double d = mdl.Distance(i, j);
      // A pair counts as bonded when its distance lies between two multiples of the summed radii,
      // the lower bound included and the upper one not. With i < j the pairs have the same order
      // as those in bonds.
      if (d >= fig.BondLengthMinFactor * s && d < fig.BondLengthMaxFactor * s) perceived.insert({i, j});
    }
  EXPECT_EQ(perceived, bonds);
}

// The molfiles of the reference folder whose names end with ending.
std::vector<std::string> ReferenceNames(const std::string& ending = ".mol") {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(TestDataFile("mol"))) {
    const std::string name = e.path().filename().string();
    // The size test comes first so that the subtraction can't wrap below zero; a name equal to the
    // bare ending is passed over.
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      names.push_back(name);
  }
  // A directory is listed in no particular order, and the sort gives the tests the same order on
  // every machine.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestNameOf(const testing::TestParamInfo<std::string>& info) {
  std::string n = info.param;
  // GoogleTest accepts letters, digits and underscores, so "ethane.mmff.mol" becomes
  // "ethane_mmff_mol". Two files that differ just in punctuation would get the same name, which it
  // rejects. The cast is needed because isalnum is undefined for negative char values.
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(All, ReferenceMolecules, testing::ValuesIn(ReferenceNames()), TestNameOf);
// The default ending also matches names in ".mmff.mol", so the minimised molecules run in both
// suites, the others in the round trip alone.
INSTANTIATE_TEST_SUITE_P(All, ReferenceMinima, testing::ValuesIn(ReferenceNames(".mmff.mol")), TestNameOf);

// Coordinates of -100 and below fill their ten columns; they must not run together.
TEST_F(MolFile, WideCoordinatesStaySeparate) {
  int a = store.AppendAtom();
  store.Atoms[a].Element = 6;
  store.SetPosition(a, {-123.45678, -999.5, 123456.25});
  std::string text = FormatMolText(store, ExcludeForSave);
  // The first two values are ten characters wide and the third is twelve, so a column may grow.
  // Without the blank between them the text would read "-123.45678-999.50000", which can't be
  // split into two numbers.
  EXPECT_NE(text.find(" -123.45678 -999.50000 123456.25000 "), std::string::npos) << text;
  TAtoms back{ShippedFig()};
  ASSERT_EQ(LoadModelText(back, text, host), ioOK);
  EXPECT_NEAR(back.Atoms[1].X, -123.45678, 1e-4);
  EXPECT_NEAR(back.Atoms[1].Y, -999.5, 1e-4);
  EXPECT_NEAR(back.Atoms[1].Z, 123456.25, 1e-2);
}

// The width is the number of digits, but at least four, so smaller models keep the fixed layout.
TEST(AtomNumberWidth, FourColumnsUpTo9999Atoms) {
  EXPECT_EQ(AtomNumberWidth(0), 4);
  EXPECT_EQ(AtomNumberWidth(9999), 4);
  EXPECT_EQ(AtomNumberWidth(10000), 5);
  EXPECT_EQ(AtomNumberWidth(123456), 6);
}

// Past 9 999 atoms the number fields widen, and everything still comes back.
TEST_F(MolFile, LargeModelsRoundTrip) {
  const int n = 10500;
  for (int i = 1; i <= n; ++i) {
    int a = store.AppendAtom();
    store.Atoms[a].Element = 6;
    store.Atoms[a].X = i * 1.5;
    // The orders run through 0, 1 and 2, so automatic bonds are covered as well. The chain has n -
    // 1 bonds and the one from atom 1 to atom n makes n, the count expected below.
    if (i > 1) store.AppendBond(i - 1, i, i % 3);
  }
  store.AppendBond(1, n, 2);  // a partner far away
  std::string text = FormatMolText(store, ExcludeForSave);
  TAtoms back{ShippedFig()};
  ASSERT_EQ(LoadModelText(back, text, host), ioOK);
  EXPECT_TRUE(host.Messages.empty());
  ASSERT_EQ(back.AtomCount, n);
  ASSERT_EQ(back.BondCount, n);
  EXPECT_EQ(back.Atoms[n].Element, 6);
  EXPECT_NEAR(back.Atoms[n].X, n * 1.5, 1e-2);
  EXPECT_EQ(back.Atoms[n].SeqNumber, n);
  // Orders survive wherever the bond is written from.
  std::set<std::tuple<int, int, int>> want, got;
  // The pairs aren't sorted here: each bond was added with its lower atom first, and reading must
  // give them back that way.
  for (int b = 1; b <= n; ++b) {
    want.insert({store.Bonds[b].Atom1, store.Bonds[b].Atom2, store.Bonds[b].Order});
    got.insert({back.Bonds[b].Atom1, back.Bonds[b].Atom2, back.Bonds[b].Order});
  }
  EXPECT_EQ(want, got);
}

TEST_F(MolFile, FailedSaveKeepsTheOldFileAndSays205) {
  std::string path = WriteTempFile("model.mol", "precious");
  for (int i = 0; i < 100; ++i) store.AppendAtom();
  // A file-size limit makes the write fail half-way, as a full disk would (even for root).
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Lowering just the soft limit lets the process raise it again without privileges. A hundred
  // atom lines are far longer than 1000 bytes, so the save is cut off part-way.
  small.rlim_cur = 1000;
  // The default action of SIGXFSZ ends the process. With the signal ignored, the write returns an
  // error that SaveModelFile can handle.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  bool saved = SaveModelFile(store, path, ExcludeForSave, host);
  // The limit and the handler are restored before anything is checked, so a failed assertion can't
  // leave them in force for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved);
  // The old text can survive only if the new one isn't written over it until it is complete.
  EXPECT_EQ(ReadWholeFile(path), "precious");
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Caption, "VEXA Message");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    (void)e, ++files;
  EXPECT_EQ(files, 1) << "the partial file is removed";
}

TEST_F(MolFile, SaveReplacesTheFileAndKeepsItsPermissions) {
  std::string path = WriteTempFile("model.mol", "old");
  // An unusual mode is set so that a replacement file created with default permissions would be
  // noticed.
  chmod(path.c_str(), 0640);
  store.AppendAtom();
  ASSERT_TRUE(SaveModelFile(store, path, ExcludeForSave, host));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The header begins with blanks, so five of them show that "old" has been replaced.
  EXPECT_EQ(ReadWholeFile(path).substr(0, 5), "     ");
  // Nothing but the model is left in the folder.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
    (void)e, ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(MolFile, SaveIntoAMissingFolderFails) {
  store.AppendAtom();
  // SaveModelFile reports its own failure, so the caller must not report it again. Loading works
  // differently: LoadModelFile returns the error and leaves the message to ReportFileError.
  EXPECT_FALSE(SaveModelFile(store, "/nonexistent-vexa/dir/model.mol", ExcludeForSave, host));
  EXPECT_EQ(host.Messages.size(), 1u);
}

// Text that is neither format gets one message, the error, naming the file; so do a
// folder and a file that cannot be read.
TEST_F(MolFile, FailedLoadsNameTheFileInOneMessage) {
  const std::string folder = MakeTempFolder();
  const std::string text = WriteTempFile("notes.mol", "Shopping list\nmilk\nbread\nand more\n");
  for (const std::string& name : {text, folder, folder + "missing.mol"}) {
    TAtoms m{ShippedFig()};
    TScriptedHost h;
    h.MessageFile = HomeDataFile("VEXA.MSG");
    const int error = LoadModelFile(m, name, h);
    EXPECT_NE(error, ioOK) << name;
    ReportFileError(h, error, name, faRead);
    // The single message is the one from ReportFileError. A second would mean that the load had
    // also left the MDL warning for something that isn't a molecule.
    ASSERT_EQ(h.Messages.size(), 1u) << name;
    EXPECT_EQ(h.Messages[0].Icon, TMsgIcon::Error);
    EXPECT_NE(h.Messages[0].Text.find("could not read \"" + name + "\""), std::string::npos)
        << h.Messages[0].Text;
    // The text must speak of reading alone, as faRead asks, and not of a file that could not be
    // written.
    EXPECT_EQ(h.Messages[0].Text.find("written"), std::string::npos) << h.Messages[0].Text;
  }
}

// A file that can't be opened has its own error code, and the fallback to MDL adds no message.
TEST_F(MolFile, MissingFileIsReportedWithoutTheMDLWarning) {
  EXPECT_EQ(LoadModelFile(store, "/nonexistent-vexa/model.mol", host), ioFileNotFound);
  EXPECT_TRUE(host.Messages.empty());
}

}  // namespace
