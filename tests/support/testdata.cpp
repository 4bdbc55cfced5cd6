/*
 * Supplies tests with fixture paths, scratch folders, whole-file reads and a child process whose
 * file sizes are capped. MakeTempFolder registers each folder it creates in one process-wide list,
 * and the list's destructor deletes those folders at normal exit, so callers of WriteTempFile need
 * no cleanup of their own.
 */
#include "support/testdata.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

std::string TestDataFile(const std::string& name) { return std::string(VEXA_TEST_DATA) + name; }
std::string HomeDataFile(const std::string& name) { return std::string(VEXA_HOME) + name; }

namespace {

// The folders a test program made, removed with everything in them when it ends (a child
// process leaves through _exit, and so leaves them to its parent).
class TTempFolders {
 public:
  void Add(const std::string& path) {
    std::lock_guard<std::mutex> held(Lock);
    Paths.push_back(path);
  }
  ~TTempFolders() {
    for (const std::string& path : Paths) {
      std::error_code ignored;
      // The error_code overload reports a failed removal in ignored; the throwing overload would
      // end the program from inside a destructor.
      std::filesystem::remove_all(path, ignored);
    }
  }

 private:
  std::mutex Lock;
  std::vector<std::string> Paths;
};

TTempFolders& TempFolders() {
  static TTempFolders folders;
  return folders;
}

}  // namespace

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so from here on pattern holds the real folder name.
  if (!mkdtemp(pattern.data())) return {};
  TempFolders().Add(pattern);
  return pattern + "/";
}

std::string WriteTempFile(const std::string& name, const std::string& text) {
  std::string path = MakeTempFolder() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::set<std::string> FileNamesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int RunWithFileSizeLimit(long bytes, const std::function<int()>& f) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(255);
    // Only the low byte of an exit status reaches the parent: 256 arrives as 0 and -1 as 255.
    _exit(f() & 255);
  }
  int status = 0;
  // A child killed by a signal fails WIFEXITED and is reported as -1, which no exit status can
  // equal.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
