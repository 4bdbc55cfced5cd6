/*
 * Checks the lookup of numbered messages in a text file and how the result reaches the user, using
 * a scripted host that records each message instead of showing it. The fixture's tests write a
 * small message file, ask for a number and inspect the recorded list. The last test reads the
 * shipped file directly through FindMessage.
 */
#include "base/msgconst.h"

#include <gtest/gtest.h>

#include "base/ioerror.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

class MessageFile : public testing::Test {
 protected:
  // Call before the lookup: it points the host at the new file.
  void Use(const std::string& text) { host.MessageFile = WriteTempFile("VEXA.MSG", text); }
  TScriptedHost host;
};

TEST_F(MessageFile, ShowsTheFirstRecordWithTheNumber) {
  // A header starts with the message number and its count of text lines. Here 20 has three lines;
  // the later record 20 must not be used, and the \r\n endings must come out as a single \r after
  // each line.
  Use("10 1 0\r\nten\r\n20 3 0\r\nline one\r\nline two\r\nline three\r\n20 1 0\r\nsecond twenty\r\n");
  ShowMessageNumber(host, 20);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Caption, "VEXA Message");
  EXPECT_EQ(host.Messages[0].Text, "line one\rline two\rline three\r");
  EXPECT_EQ(host.Messages[0].Icon, TMsgIcon::Information);
}

TEST_F(MessageFile, EmptyRecordAndUnknownNumbers) {
  // Record 5 exists with no lines, so an empty message is shown; an unknown number shows none, and
  // the count stays at 1 below.
  Use("5 0 0\n7 1 0\nseven\n");
  ShowMessageNumber(host, 5);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text, "");
  ShowMessageNumber(host, 8);   // between the numbers
  ShowMessageNumber(host, 99);  // beyond every number
  EXPECT_EQ(host.Messages.size(), 1u);
}

TEST_F(MessageFile, UnreadableFileIsSaidNotSwallowed) {
  host.MessageFile = "/nonexistent-vexa/VEXA.MSG";
  ShowMessageNumber(host, 107);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Icon, TMsgIcon::Error);
  EXPECT_NE(host.Messages[0].Text.find("file not found"), std::string::npos);
}

TEST_F(MessageFile, BrokenHeaderEndsTheLookup) {
  // The bad header stands before record 20, so the lookup must report an error rather than skip
  // ahead and find it.
  Use("10 1 0\nten\nnonsense here\n20 1 0\ntwenty\n");
  ShowMessageNumber(host, 20);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Icon, TMsgIcon::Error);
}

// A line count larger than the file takes the lines there are (it took gigabytes).
TEST_F(MessageFile, LineCountsBeyondTheFileStopAtItsEnd) {
  Use("115 50000000 0\nonly line\n");
  ShowMessageNumber(host, 115);
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text, "only line\r");
}

TEST_F(MessageFile, ReportIOErrorShows200PlusCode) {
  // 202 is 200 plus the code of ioFileNotFound, 2. ioOK returns false and shows nothing.
  Use("202 1 0\nnot found\n");
  EXPECT_FALSE(ReportIOError(host, ioOK));
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_TRUE(ReportIOError(host, ioFileNotFound));
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text, "not found\r");
}

// Every number the program shows has a text in the shipped file.
TEST(ShippedMessages, EveryNumberInUseHasAText) {
  // These lists are kept by hand: a new message number or error code is checked only once it is
  // added here.
  const int numbers[] = {msgEmptyModelView,   msgCheckFinished,      msgChargesAssigned,
                         msgChargesPartly,    msgWriteFailed,        msgEnergyFileMissing,
                         msgDockPairsDropped, msgTooManyBondEntries, msgBondSectionError,
                         msgVdwSectionError,  msgDockingEnded,       msgSuperposed};
  const int ioCodes[] = {ioFileNotFound, ioPathNotFound, ioAccessDenied, ioNotRegularFile, ioFileTooLarge,
                         ioReadPastEnd,  ioWriteFailed,  ioNotOpen,      ioInvalidNumber};
  std::vector<int> all(std::begin(numbers), std::end(numbers));
  for (int c : ioCodes) all.push_back(msgIOErrorBase + c);
  for (int n : all) {
    std::string text;
    int error = 0;
    EXPECT_TRUE(FindMessage(HomeDataFile("VEXA.MSG"), n, text, error)) << n;
    EXPECT_EQ(error, 0);
    // A record that is found but empty or nearly so fails too.
    EXPECT_GT(text.size(), 10u) << n;
  }
}

}  // namespace
