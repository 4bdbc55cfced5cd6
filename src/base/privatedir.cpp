#include "base/privatedir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr const char* LockSuffix = ".lock";
constexpr char TagEnd = '~';
// A lock file is held a moment after it is made: files of a session whose lock is not
// held are left alone that long.
constexpr long long GraceSeconds = 120;

// True when path is a real folder (not a link) of ours that nobody else may enter,
// creating it when missing.
bool UsableFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v == '/' ? std::string(v) : std::string();
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The folders the private folder may be, in order of preference: the runtime folder, the
// cache folder, and a folder of the user's own in the temporary folder (for users without
// a home, such as "nobody").
std::vector<std::string> CandidateFolders() {
  std::vector<std::string> folders;
  if (std::string runtime = Env("XDG_RUNTIME_DIR"); !runtime.empty()) folders.push_back(runtime + "/vexa");
  std::string cache = Env("XDG_CACHE_HOME");
  if (cache.empty() && !Env("HOME").empty()) cache = Env("HOME") + "/.cache";
  if (!cache.empty()) folders.push_back(cache + "/vexa");
  std::string temp = Env("TMPDIR");
  folders.push_back((temp.empty() ? std::string("/tmp") : temp) + "/vexa-" + std::to_string(geteuid()));
  return folders;
}

// The lock file's path, kept without a destructor so that it outlives every static object
// the exit handler could otherwise find destroyed.
char* LockPath() {
  static char path[PATH_MAX] = "";
  return path;
}

// The process that made the lock removes it at exit (a forked child leaves it alone).
pid_t& LockOwner() {
  static pid_t owner = 0;
  return owner;
}

void RemoveSessionLock() {
  if (LockOwner() == getpid() && LockPath()[0]) unlink(LockPath());
}

// This program's session tag: the name of a lock file it holds until it exits. Made once,
// on first use; "" when the private folder cannot be had.
const std::string& SessionTag() {
  static const std::string tag = [] {
    const std::string folder = PrivateFolder();
    if (folder.empty()) return std::string();
    std::string name = folder + "XXXXXXXX" + LockSuffix;
    if (name.size() >= PATH_MAX) return std::string();
    const int fd = mkostemps(name.data(), 5, O_CLOEXEC);
    if (fd < 0) return std::string();
    // The descriptor stays open for the life of the process: the lock is the session.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return std::string();
    }
    name.copy(LockPath(), name.size());
    LockOwner() = getpid();
    std::atexit(RemoveSessionLock);
    return name.substr(folder.size(), 8);
  }();
  return tag;
}

// True when some running program holds the lock file at path.
bool IsLockHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace

std::string PrivateFolder() {
  for (const std::string& folder : CandidateFolders()) {
    // The cache folder itself may be missing in a new home.
    mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    if (UsableFolder(folder)) return folder + "/";
  }
  return {};
}

std::string PrivateFolderCandidates() {
  std::string text;
  for (const std::string& folder : CandidateFolders()) text += (text.empty() ? "" : ", ") + folder;
  return text;
}

std::string MakePrivateTempFile(const std::string& stem, const std::string& suffix) {
  std::string folder = PrivateFolder();
  const std::string& tag = SessionTag();
  if (folder.empty() || tag.empty()) return {};
  std::string name = folder + tag + TagEnd + stem + "-XXXXXX" + suffix;
  int fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return {};
  close(fd);
  return name;
}

int RemoveStalePrivateFiles(long long maxAgeSeconds) {
  const std::string folder = PrivateFolder();
  if (folder.empty()) return 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    const std::string path = folder + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
    const long long age = now - st.st_mtime;
    // A file of a session belongs to it while its lock is held; a lock file is its own.
    // Once no program holds it, the session's files go after a moment's grace; files not
    // of this naming go only when they are old.
    std::string lock = path;
    if (!EndsWith(name, LockSuffix)) {
      const std::size_t tagEnd = name.find(TagEnd);
      lock = tagEnd == std::string::npos ? std::string() : folder + name.substr(0, tagEnd) + LockSuffix;
    }
    if (age < (lock.empty() ? maxAgeSeconds : GraceSeconds)) continue;
    if (!lock.empty() && IsLockHeld(lock)) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}
