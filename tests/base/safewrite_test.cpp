#include "base/safewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "base/ioerror.h"
#include "support/testdata.h"

namespace {

namespace fs = std::filesystem;

int EntryCount(const std::string& folder) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(SafeWrite, ReplacesARegularFileKeepingItsMode) {
  const std::string name = WriteTempFile("m.mol", "old");
  ASSERT_EQ(chmod(name.c_str(), 0640), 0);
  ASSERT_EQ(WriteFileSafely(name, "new"), ioOK);
  EXPECT_EQ(ReadWholeFile(name), "new");
  struct stat st {};
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntryCount(fs::path(name).parent_path()), 1);  // no temporary left
}

// What stands at the target decides: only a regular file (or nothing) may be replaced,
// and a link is either followed to a regular file or refused.
struct TTargetCase {
  const char* Name;
  std::function<void(const std::string& folder)> Make;  // makes folder + "t"
  TLinkRule Links;
  int Expected;
  const char* Content;  // of folder + "t" afterwards, read through links; nullptr: not a file
};

class SafeWriteTarget : public testing::TestWithParam<TTargetCase> {};

TEST_P(SafeWriteTarget, IsReplacedOrRefused) {
  const TTargetCase& c = GetParam();
  const std::string folder = MakeTempFolder();
  c.Make(folder);
  const int before = EntryCount(folder);
  EXPECT_EQ(WriteFileSafely(folder + "t", "new", c.Links), c.Expected);
  if (c.Content) {
    EXPECT_EQ(ReadWholeFile(folder + "t"), c.Content);
  }
  EXPECT_EQ(EntryCount(folder), before + (c.Expected == ioOK && before == 0 ? 1 : 0));
}

void Write(const std::string& path, const char* text) { std::ofstream(path) << text; }

INSTANTIATE_TEST_SUITE_P(
    Targets, SafeWriteTarget,
    testing::Values(TTargetCase{"NewFile", [](const std::string&) {}, TLinkRule::Follow, ioOK, "new"},
                    TTargetCase{"Pipe", [](const std::string& f) { mkfifo((f + "t").c_str(), 0600); },
                                TLinkRule::Follow, ioNotRegularFile, nullptr},
                    TTargetCase{"Folder", [](const std::string& f) { fs::create_directory(f + "t"); },
                                TLinkRule::Follow, ioNotRegularFile, nullptr},
                    TTargetCase{"LinkToFileFollowed",
                                [](const std::string& f) {
                                  Write(f + "real", "old");
                                  fs::create_symlink(f + "real", f + "t");
                                },
                                TLinkRule::Follow, ioOK, "new"},
                    TTargetCase{"LinkToFileRefused",
                                [](const std::string& f) {
                                  Write(f + "real", "old");
                                  fs::create_symlink(f + "real", f + "t");
                                },
                                TLinkRule::Refuse, ioNotRegularFile, "old"},
                    TTargetCase{"LinkToPipe",
                                [](const std::string& f) {
                                  mkfifo((f + "pipe").c_str(), 0600);
                                  fs::create_symlink(f + "pipe", f + "t");
                                },
                                TLinkRule::Follow, ioNotRegularFile, nullptr},
                    TTargetCase{"BrokenLink",
                                [](const std::string& f) { fs::create_symlink(f + "nowhere", f + "t"); },
                                TLinkRule::Follow, ioNotRegularFile, nullptr},
                    TTargetCase{"LinkLoop",
                                [](const std::string& f) {
                                  fs::create_symlink(f + "u", f + "t");
                                  fs::create_symlink(f + "t", f + "u");
                                },
                                TLinkRule::Follow, ioNotRegularFile, nullptr}),
    [](const testing::TestParamInfo<TTargetCase>& info) { return info.param.Name; });

TEST(SafeWrite, AFollowedLinkStaysALink) {
  const std::string folder = MakeTempFolder();
  Write(folder + "real", "old");
  fs::create_symlink(folder + "real", folder + "link");
  ASSERT_EQ(WriteFileSafely(folder + "link", "new"), ioOK);
  EXPECT_TRUE(fs::is_symlink(folder + "link"));
  EXPECT_EQ(ReadWholeFile(folder + "real"), "new");
}

TEST(SafeWrite, TheTemporaryIsRecognisableAndGoesWhenNotCommitted) {
  const std::string folder = MakeTempFolder();
  Write(folder + "m.mol", "old");
  {
    TSafeFile file;
    ASSERT_EQ(file.Open(folder + "m.mol"), ioOK);
    ASSERT_EQ(file.Write("partial"), ioOK);
    bool seen = false;
    for (const auto& e : fs::directory_iterator(folder))
      seen |= e.path().filename().string().rfind("m.mol.vexa-save-", 0) == 0;
    EXPECT_TRUE(seen);
  }
  EXPECT_EQ(EntryCount(folder), 1);
  EXPECT_EQ(ReadWholeFile(folder + "m.mol"), "old");
}

TEST(SafeWrite, WritesAfterCommitAppendAndCanBeCutBack) {
  const std::string folder = MakeTempFolder();
  TSafeFile file;
  ASSERT_EQ(file.Open(folder + "log.html"), ioOK);
  ASSERT_EQ(file.Write("head\n"), ioOK);
  ASSERT_EQ(file.Commit(), ioOK);
  EXPECT_EQ(ReadWholeFile(folder + "log.html"), "head\n");
  ASSERT_EQ(file.Write("row\n"), ioOK);
  ASSERT_EQ(file.Truncate(5), ioOK);
  ASSERT_EQ(file.Write("end\n"), ioOK);
  file.Close();
  EXPECT_EQ(ReadWholeFile(folder + "log.html"), "head\nend\n");
  EXPECT_EQ(EntryCount(folder), 1);
}

// Saving another user's file keeps its owner where that is allowed (as root), and is
// refused where it is not, rather than handing the file to the one who saved it.
TEST(SafeWrite, AnotherUsersFileKeepsItsOwnerOrIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  const uid_t nobody = 65534;
  const std::string folder = MakeTempFolder();
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  const std::string theirs = folder + "theirs.mol", mine = folder + "mine.mol";
  Write(theirs, "old");
  Write(mine, "root's");
  ASSERT_EQ(chown(theirs.c_str(), nobody, nobody), 0);
  ASSERT_EQ(chmod(mine.c_str(), 0666), 0);

  ASSERT_EQ(WriteFileSafely(theirs, "new"), ioOK);
  struct stat st {};
  ASSERT_EQ(stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody);
  EXPECT_EQ(st.st_gid, nobody);

  // The other way round: a user who may write root's file, but not give it away.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    _exit(WriteFileSafely(mine, "nobody's") == ioAccessDenied ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadWholeFile(mine), "root's");
  ASSERT_EQ(stat(mine.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(EntryCount(folder), 2);
}

// A full disk, as a file-size limit in a child process: the write fails, the old file
// stays whole and no partial file is left.
TEST(SafeWrite, AFullDiskLeavesTheOldFileWhole) {
  const std::string name = WriteTempFile("m.mol", "old");
  const int result = RunWithFileSizeLimit(4, [&] { return WriteFileSafely(name, "0123456789"); });
  EXPECT_EQ(result, ioWriteFailed);
  EXPECT_EQ(ReadWholeFile(name), "old");
  EXPECT_EQ(EntryCount(fs::path(name).parent_path()), 1);
}

// Temporaries that a killed program left beside a file go with the next save of that file;
// one a running writer holds, a young one, and those of other files or names stay.
TEST(SafeWrite, TheNextSaveRemovesTemporariesAKilledProgramLeft) {
  const std::string folder = MakeTempFolder();
  auto make = [&](const std::string& name, long ageSeconds) {
    Write(folder + name, "left");
    const timespec when{std::time(nullptr) - ageSeconds, 0};
    const timespec times[2] = {when, when};
    utimensat(AT_FDCWD, (folder + name).c_str(), times, 0);
    return folder + name;
  };
  const std::string stale[] = {make("m.mol.vexa-save-abc123", 600), make("m.mol.vexa-save-XYZ789", 3600)};
  const std::string kept[] = {make("m.mol.vexa-save-young1", 5), make("n.mol.vexa-save-abc123", 600),
                              make("m.mol.vexa-save-toolong1", 600), make("m.mol.vexa-save-held12", 600)};
  // A writer at work holds its temporary locked.
  const int held = open(kept[3].c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  ASSERT_EQ(WriteFileSafely(folder + "m.mol", "new"), ioOK);
  close(held);
  for (const std::string& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(ReadWholeFile(folder + "m.mol"), "new");
}

}  // namespace
