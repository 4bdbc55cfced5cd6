// The records of a model file, its text read once: every record loads as OpenModelFile
// loads it with that record chosen, messages included, also on several threads at once.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "document/modelrecords.h"
#include "document/openfile.h"
#include "model/molecule.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// An SD file with what a record can carry: data items, charge lines, a record whose atom
// block is cut short (before a good one, which must not be read into it), blank records
// between the molecules, and no "$$$$" after the last one.
const char* const AwkwardSd =
    "water\n  test\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    0.9572    0.0000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.2400    0.9266    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\n  1  3  1  0\nM  END\n> <ID>\nW-1\n\n> <NOTE>\ntwo\nlines\n\n$$$$\n"
    "cut short\n\n\n  3  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n$$$$\n"
    "\n\n$$$$\n"
    "acetate\n\n\n  4  3  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.2500    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.6000    1.1000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7000   -1.2000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  2  0\n  1  3  1  0\n  1  4  1  0\nM  CHG  1   3  -1\nM  END\n";

// Every value is compared exactly, coordinates included, with no tolerance. The counts are
// asserted first, so a mismatch leaves this helper before the loops index past the end of the
// shorter model. Such an assertion returns from the helper alone: the calling test goes on to its
// next record.
void ExpectSameModel(const TMolecule& a, const TMolecule& b) {
  EXPECT_EQ(a.Title, b.Title);
  EXPECT_EQ(a.DataItems, b.DataItems);
  ASSERT_EQ(a.AtomCount, b.AtomCount);
  ASSERT_EQ(a.BondCount, b.BondCount);
  // Atoms and bonds are numbered from 1, so the loops run up to and including the count.
  for (int i = 1; i <= a.AtomCount; ++i) {
    const TAtomRec &x = a.Atoms[i], &y = b.Atoms[i];
    EXPECT_TRUE(x.X == y.X && x.Y == y.Y && x.Z == y.Z && x.Charge == y.Charge && x.Element == y.Element &&
                x.AtomType == y.AtomType && x.Flags == y.Flags && x.SeqNumber == y.SeqNumber &&
                x.AtomName.Str() == y.AtomName.Str() && x.ResidueCode == y.ResidueCode &&
                x.ResidueNumber == y.ResidueNumber)
        << "atom " << i;
  }
  for (int k = 1; k <= a.BondCount; ++k) {
    const TBondRec &x = a.Bonds[k], &y = b.Bonds[k];
    EXPECT_TRUE(x.Atom1 == y.Atom1 && x.Atom2 == y.Atom2 && x.Order == y.Order && x.Flags == y.Flags)
        << "bond " << k;
  }
  EXPECT_TRUE(a.MinX == b.MinX && a.MaxX == b.MaxX && a.MinY == b.MinY && a.MaxY == b.MaxY &&
              a.MinZ == b.MinZ && a.MaxZ == b.MaxZ);
}

// The sizes must agree before the loop, which indexes both lists by the length of the first. Order
// matters too: message m of one host is held against message m of the other.
void ExpectSameMessages(const TScriptedHost& a, const TScriptedHost& b) {
  ASSERT_EQ(a.Messages.size(), b.Messages.size());
  for (std::size_t m = 0; m < a.Messages.size(); ++m) {
    EXPECT_EQ(a.Messages[m].Text, b.Messages[m].Text);
    EXPECT_EQ(a.Messages[m].Icon, b.Messages[m].Icon);
  }
}

struct TRecordsCase {
  const char* Name;
  // A function rather than a path, because the list of cases is built when the tests are
  // registered, and the awkward case has to write a temporary file first.
  std::function<std::string()> File;  // made when the test runs
  // Records expected in the file. One that fails to load still counts, a blank one does not.
  int Count;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// bytes of the struct.
void PrintTo(const TRecordsCase& c, std::ostream* os) { *os << c.Name; }

// The awkward file has four blocks but counts three records: water, the one cut short and acetate,
// with the blank block between them skipped. The single-model formats go through the same
// interface as files of one record.
std::vector<TRecordsCase> RecordsCases() {
  return {
      {"SdOfTen", [] { return TestDataFile("mol/heavy-atoms.sdf"); }, 10},
      {"SdOfThree", [] { return TestDataFile("mol/three.sdf"); }, 3},
      {"AwkwardSd", [] { return WriteTempFile("awkward.sdf", AwkwardSd); }, 3},
      {"OneMolfile", [] { return TestDataFile("mol/caffeine.start.mol"); }, 1},
      {"VexaModelFile", [] { return HomeDataFile("examples/caffeine.mol"); }, 1},
      {"PdbFile", [] { return TestDataFile("pdb/pept.pdb"); }, 1},
  };
}

class ModelRecords : public testing::TestWithParam<TRecordsCase> {};

// Opens the file once through TModelRecords, then loads each record both from there and with a
// fresh OpenModelFile call on the same path. The result code, the outcome fields, the messages and
// the model must all agree.
TEST_P(ModelRecords, EachRecordLoadsAsOpenModelFileLoadsIt) {
  const std::string file = GetParam().File();
  for (const bool place : {false, true}) {
    SCOPED_TRACE(place ? "placed" : "as read");
    // Load takes no options of its own, so the ones given to Open here have to govern each later
    // Load. The Record field set in the loop below is for OpenModelFile.
    TOpenOptions how;
    how.Place = place;
    how.WriteRemarks = false;
    TModelRecords records(ShippedFig());
    TScriptedHost openHost;
    TOpenOutcome opened;
    ASSERT_EQ(records.Open(file, openHost, how, &opened), orOpened);
    EXPECT_EQ(records.Count(), GetParam().Count);
    EXPECT_EQ(opened.RecordCount, GetParam().Count);
    for (int k = 1; k <= records.Count(); ++k) {
      SCOPED_TRACE("record " + std::to_string(k));
      // New models and hosts for each record, so that neither atoms nor messages left by an
      // earlier record can hide a difference.
      TMolecule fromRecords{ShippedFig()}, fromFile{ShippedFig()};
      TScriptedHost recordsHost, fileHost;
      TOpenOutcome a, b;
      how.Record = k;
      // OpenModelFile's own result is the expectation, not orOpened: record 2 of the awkward file
      // fails, and it must fail the same way on both paths.
      const TOpenResult expected = OpenModelFile(fromFile, file, fileHost, how, &b);
      EXPECT_EQ(records.Load(k, fromRecords, recordsHost, &a), expected);
      EXPECT_EQ(a.IOError, b.IOError);
      EXPECT_EQ(a.RecordCount, b.RecordCount);
      EXPECT_EQ(a.ForeignFormat, b.ForeignFormat);
      ExpectSameMessages(recordsHost, fileHost);
      // Two empty models would compare equal, so a record that opened must also have atoms.
      if (expected == orOpened) {
        EXPECT_GT(fromRecords.AtomCount, 0);
      }
      // Compared after a failed load as well: whatever a failure leaves in the model has to match
      // too.
      ExpectSameModel(fromRecords, fromFile);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ModelRecords, testing::ValuesIn(RecordsCases()),
                         [](const testing::TestParamInfo<TRecordsCase>& info) { return info.param.Name; });

TEST(ModelRecordsSd, ACutShortRecordFailsAloneAndTheOthersKeepTheirItems) {
  TModelRecords records(ShippedFig());
  TScriptedHost host;
  ASSERT_EQ(records.Open(WriteTempFile("awkward.sdf", AwkwardSd), host, TOpenOptions{}), orOpened);
  TMolecule water{ShippedFig()}, cut{ShippedFig()}, acetate{ShippedFig()};
  ASSERT_EQ(records.Load(1, water, host), orOpened);
  // A value of several lines is joined with newlines, and the blank line that ends the item is not
  // part of it.
  const std::vector<std::pair<std::string, std::string>> items{{"ID", "W-1"}, {"NOTE", "two\nlines"}};
  EXPECT_EQ(water.DataItems, items);
  // The counts line promises three atoms but one atom line comes before the "$$$$", so reading has
  // to stop at the end of the record and not take lines from the next.
  EXPECT_EQ(records.Load(2, cut, host), orReadError);
  ASSERT_EQ(records.Load(3, acetate, host), orOpened);
  EXPECT_EQ(acetate.Title, "acetate");
  ASSERT_EQ(acetate.AtomCount, 4);
  // From "M  CHG  1   3  -1": one entry, giving atom 3 a charge of -1.
  EXPECT_EQ(acetate.Atoms[3].Charge, -1);
  TMolecule beyond{ShippedFig()};
  EXPECT_EQ(records.Load(4, beyond, host), orOpened);  // nothing to read, as OpenModelFile
  EXPECT_EQ(beyond.AtomCount, 0);
}

TEST(ModelRecordsSd, AFileThatCannotBeReadIsReported) {
  TModelRecords records(ShippedFig());
  TScriptedHost host;
  TOpenOutcome outcome;
  EXPECT_EQ(records.Open("/nonexistent/x.sdf", host, TOpenOptions{}, &outcome), orReadError);
  EXPECT_NE(outcome.IOError, 0);
  ASSERT_FALSE(host.Messages.empty());
  EXPECT_NE(host.Messages[0].Text.find("/nonexistent/x.sdf"), std::string::npos);
  // A failed Open leaves no records to iterate over.
  EXPECT_EQ(records.Count(), 0);
}

// Records loaded on several threads at once, each into its own model with its own host,
// are those loaded one after another (ThreadSanitizer checks that nothing is shared).
TEST(ModelRecordsSd, ThreadsLoadingAtOnceGetTheRecordsOfOneThread) {
  TModelRecords records(ShippedFig());
  TScriptedHost host;
  TOpenOptions how;
  how.Place = false;
  ASSERT_EQ(records.Open(TestDataFile("mol/heavy-atoms.sdf"), host, how), orOpened);
  const int count = records.Count();
  constexpr int Threads = 4;
  // Sized before any thread starts, and each thread appends to its own element t only, so the
  // outer vector is not reallocated and no lock is needed.
  std::vector<std::vector<std::unique_ptr<TMolecule>>> loaded(Threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&records, &loaded, t, count] {
      TScriptedHost own;
      for (int k = 1; k <= count; ++k) {
        auto model = std::make_unique<TMolecule>(ShippedFig());
        // The result is not checked here. The model is stored even if loading fails, which keeps
        // record k at index k - 1, and the comparison with the serial load shows the failure.
        records.Load(k, *model, own);
        loaded[static_cast<std::size_t>(t)].push_back(std::move(model));
      }
    });
  // All threads must be joined before their models are read below, and before the vector is
  // destroyed, since destroying a joinable std::thread ends the program.
  for (std::thread& t : threads) t.join();
  for (int k = 1; k <= count; ++k) {
    TMolecule serial{ShippedFig()};
    TScriptedHost own;
    ASSERT_EQ(records.Load(k, serial, own), orOpened);
    for (int t = 0; t < Threads; ++t) {
      SCOPED_TRACE("record " + std::to_string(k) + ", thread " + std::to_string(t));
      ExpectSameModel(*loaded[static_cast<std::size_t>(t)][static_cast<std::size_t>(k - 1)], serial);
    }
  }
}

}  // namespace
