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

}  // namespace
