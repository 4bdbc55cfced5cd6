/*
 * Reads text the Pascal way, number by number or line by line, from a literal or from a file, and
 * checks the values along with the position left behind. A failed read leaves an error code that
 * stops later reads until IOResult takes it, so the order of reads and IOResult calls inside a
 * case matters. The last case covers the parsers for fixed-column fields, which report failure by
 * their return value instead.
 */
#include "base/textreader.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/testdata.h"

namespace {

TEST(TextReader, ReadCharsStopsAtTheLineEnd) {
  TTextReader r("ab\r\ncdefg\nh");
  EXPECT_EQ(r.ReadChars(5), "ab");
  EXPECT_TRUE(r.Eoln());
  EXPECT_EQ(r.ReadChars(5), "");  // still at the line end
  r.ReadLn();
  EXPECT_EQ(r.ReadChars(3), "cde");
  EXPECT_FALSE(r.Eoln());
  EXPECT_EQ(r.ReadRest(), "fg");
  r.ReadLn();
  EXPECT_EQ(r.ReadLine(), "h");
  EXPECT_TRUE(r.Eof());
  EXPECT_EQ(r.IOResult(), ioOK);
}

TEST(TextReader, AllLineEndsAreAccepted) {
  // Taking the CRLF after 2 as two line ends would add an empty string to the list.
  TTextReader r("1\n2\r\n3\r4");
  std::vector<std::string> lines;
  while (!r.Eof()) lines.emplace_back(r.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(TextReader, NumbersInFreeFormatCrossBlanksAndLines) {
  TTextReader r("  12\t-3.5e1\r\n\r\n +7 .25 x");
  EXPECT_EQ(r.ReadInt(), 12);
  EXPECT_DOUBLE_EQ(r.ReadReal(), -35.0);
  EXPECT_EQ(r.ReadInt(), 7);
  EXPECT_DOUBLE_EQ(r.ReadReal(), 0.25);
  EXPECT_EQ(r.IOResult(), ioOK);
  // The x yields 0, so only the error code tells it from a zero in the text.
  EXPECT_EQ(r.ReadInt(), 0);
  EXPECT_EQ(r.IOResult(), ioInvalidNumber);
}

struct TBadNumber {
  const char* text;
  bool real;
  int error;
};

class TextReaderBadNumber : public testing::TestWithParam<TBadNumber> {};

TEST_P(TextReaderBadNumber, LeavesTheErrorPending) {
  TTextReader r(GetParam().text);
  if (GetParam().real)
    r.ReadReal();
  else
    r.ReadInt();
  EXPECT_EQ(r.PendingError(), GetParam().error);
}

// Blank text counts as reading past the end, while a token that is not wholly a number of the
// wanted kind is invalid. An integer read must not accept the leading 1 of "1.5" or 12 of "12a",
// and values out of range, such as 1e999, fail as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextReaderBadNumber,
    testing::Values(TBadNumber{"", false, ioReadPastEnd}, TBadNumber{"  \r\n ", true, ioReadPastEnd},
                    TBadNumber{"1.5", false, ioInvalidNumber}, TBadNumber{"12a", false, ioInvalidNumber},
                    TBadNumber{"99999999999", false, ioInvalidNumber},
                    TBadNumber{"nan", true, ioInvalidNumber}, TBadNumber{"inf", true, ioInvalidNumber},
                    TBadNumber{"1e999", true, ioInvalidNumber}, TBadNumber{"-", true, ioInvalidNumber},
                    TBadNumber{"0x10", true, ioInvalidNumber}));

TEST(TextReader, PendingErrorStopsLaterReadsUntilTaken) {
  TTextReader r("abc 5\nxyz");
  r.ReadInt();  // "abc" is no number
  EXPECT_EQ(r.ReadChars(3), "");
  // This must not move on while the error is pending, or the 5 on the first line would be lost.
  r.ReadLn();
  EXPECT_EQ(r.ReadInt(), 0);
  EXPECT_EQ(r.IOResult(), ioInvalidNumber);
  EXPECT_EQ(r.IOResult(), ioOK);
  EXPECT_EQ(r.ReadInt(), 5);  // reading goes on where it stood
}

TEST(TextReader, OpenReportsMissingFilesAndFolders) {
  TTextReader r;
  EXPECT_EQ(r.Open("/nonexistent-folder-vexa/none.txt"), ioFileNotFound);
  EXPECT_EQ(r.IOResult(), ioFileNotFound);
  std::string dir = MakeTempFolder();
  EXPECT_EQ(r.Open(dir), ioNotRegularFile);
  // Takes the folder's error, so that the next read can report its own.
  r.IOResult();
  EXPECT_EQ(r.ReadInt(), 0);  // nothing is open
  EXPECT_EQ(r.IOResult(), ioNotOpen);
}

// A pipe or device could go on for ever (or block with no writer): only regular files
// are read, and opening one of the others returns at once.
TEST(TextReader, OpenRefusesWhatIsNotARegularFile) {
  const std::string fifo = MakeTempFolder() + "pipe.mol";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& name : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    TTextReader r;
    EXPECT_EQ(r.Open(name), ioNotRegularFile) << name;
  }
}

TEST(TextReader, OpenReadsTheWholeFile) {
  std::string name = MakeTempFolder() + "t.txt";
  // The unnamed stream closes at the end of the statement, which puts the text on disk before Open
  // reads it.
  std::ofstream(name) << "3 4\n";
  TTextReader r;
  ASSERT_EQ(r.Open(name), ioOK);
  // C++ leaves the order of the two calls open, and a sum is the same either way.
  EXPECT_EQ(r.ReadInt() + r.ReadInt(), 7);
}

TEST(TextParsers, FixedColumnFields) {
  int i = 0;
  double d = 0;
  EXPECT_TRUE(ParseInt("  42 ", i));
  EXPECT_EQ(i, 42);
  EXPECT_FALSE(ParseInt("    ", i));
  EXPECT_FALSE(ParseInt("4 2", i));
  EXPECT_TRUE(ParseReal(" -1.25000", d));
  EXPECT_DOUBLE_EQ(d, -1.25);
  EXPECT_FALSE(ParseReal("1,5", d));
  EXPECT_EQ(Trim(" \tab c\t "), "ab c");
}

}  // namespace
