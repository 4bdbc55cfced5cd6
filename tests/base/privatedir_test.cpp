#include "base/privatedir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/testdata.h"

namespace {

namespace fs = std::filesystem;

class PrivateFiles : public testing::Test {
 protected:
  void SetUp() override {
    Runtime = MakeTempFolder();
    setenv("XDG_RUNTIME_DIR", Runtime.substr(0, Runtime.size() - 1).c_str(), 1);
    Folder = PrivateFolder();
    ASSERT_EQ(Folder, Runtime + "vexa/");
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }

  // A file in the private folder, last changed ageSeconds ago.
  std::string Make(const std::string& name, long ageSeconds) {
    const std::string path = Folder + name;
    std::ofstream(path) << "x";
    const timespec when{std::time(nullptr) - ageSeconds, 0};
    const timespec times[2] = {when, when};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    return path;
  }

  std::string Runtime, Folder;
};

TEST_F(PrivateFiles, TemporaryFilesAreClosedToOthersAndMarkedAsThisSessions) {
  const std::string name = MakePrivateTempFile("import", ".mol");
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.rfind(Folder, 0), 0u);
  const std::string base = name.substr(Folder.size());
  const std::size_t tagEnd = base.find('~');
  ASSERT_NE(tagEnd, std::string::npos);
  EXPECT_TRUE(fs::exists(Folder + base.substr(0, tagEnd) + ".lock"));
  EXPECT_EQ(base.substr(tagEnd + 1, 7), "import-");
  struct stat st {};
  ASSERT_EQ(stat(Folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Files older than a day go unless a running program holds their session's lock; a
// program that crashed or was killed holds none.
TEST_F(PrivateFiles, StaleFilesOfEndedSessionsAreRemoved) {
  const long day = 24 * 60 * 60;
  const std::string live = Make("LIVE0001.lock", 3 * day);
  const int lock = open(live.c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const std::string kept[] = {Make("LIVE0001~import-abc123.mol", 3 * day),
                              Make("DEAD0001~snapshot-x-abc123.mol", 60), live};
  const std::string removed[] = {Make("DEAD0001.lock", 3 * day), Make("DEAD0001~import-abc123.mol", 2 * day),
                                 Make("DEAD0001~import-abc123.mol.vexa-save-abc123", 2 * day),
                                 Make("import-abc123.mol", 2 * day)};
  EXPECT_EQ(RemoveStalePrivateFiles(), 4);
  for (const std::string& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  for (const std::string& f : removed) EXPECT_FALSE(fs::exists(f)) << f;
  close(lock);
  EXPECT_EQ(RemoveStalePrivateFiles(), 2);  // the session has ended
}

// A killed program's files go at the next start, minutes later rather than a day: its lock
// is not held (or gone). A moment's grace spares a session that is just starting; files
// not of this naming still wait a day.
TEST_F(PrivateFiles, FilesOfAKilledSessionGoMinutesLater) {
  const std::string kept[] = {Make("DEAD0002~import-abc123.mol", 10), Make("DEAD0002.lock", 10),
                              Make("import-abc123.mol", 600)};
  const std::string removed[] = {Make("DEAD0003.lock", 600), Make("DEAD0003~import-abc123.mol", 600),
                                 Make("NOLOCK01~import-abc123.mol", 600)};
  EXPECT_EQ(RemoveStalePrivateFiles(), 3);
  for (const std::string& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  for (const std::string& f : removed) EXPECT_FALSE(fs::exists(f)) << f;
}

// Without a runtime folder and with a home that does not exist (the "nobody" user), the
// folder is made in the temporary folder; when none can be had, the message names each.
TEST_F(PrivateFiles, AMissingHomeFallsBackToTheTemporaryFolder) {
  const std::string temp = MakeTempFolder();
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("XDG_CACHE_HOME");
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", "/nonexistent-vexa", 1);
  setenv("TMPDIR", temp.substr(0, temp.size() - 1).c_str(), 1);
  const std::string own = temp + "vexa-" + std::to_string(geteuid()) + "/";
  EXPECT_EQ(PrivateFolder(), own);
  EXPECT_NE(PrivateFolderCandidates().find("/nonexistent-vexa/.cache/vexa"), std::string::npos);
  EXPECT_NE(PrivateFolderCandidates().find(own.substr(0, own.size() - 1)), std::string::npos);
  // A folder of that name that is a link is no private folder.
  fs::remove(own);
  fs::create_directory_symlink(temp, own.substr(0, own.size() - 1));
  EXPECT_EQ(PrivateFolder(), "");
  unsetenv("TMPDIR");
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
