#include "base/privatedir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

constexpr const char* LockSuffix = ".lock";
constexpr char TagEnd = '~';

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

// This program's session tag: the name of a lock file it holds until it exits. Made once,
// on first use; "" when the private folder cannot be had.
const std::string& SessionTag() {
  static const std::string tag = [] {
    const std::string folder = PrivateFolder();
    if (folder.empty()) return std::string();
    std::string name = folder + "XXXXXXXX" + LockSuffix;
    const int fd = mkostemps(name.data(), 5, O_CLOEXEC);
    if (fd < 0) return std::string();
    // The descriptor stays open for the life of the process: the lock is the session.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return std::string();
    }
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
  if (std::string runtime = Env("XDG_RUNTIME_DIR"); !runtime.empty() && UsableFolder(runtime + "/vexa"))
    return runtime + "/vexa/";
  std::string cache = Env("XDG_CACHE_HOME");
  if (cache.empty()) {
    std::string home = Env("HOME");
    if (home.empty()) return {};
    cache = home + "/.cache";
    mkdir(cache.c_str(), 0700);
  }
  if (UsableFolder(cache + "/vexa")) return cache + "/vexa/";
  return {};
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
    if (now - st.st_mtime < maxAgeSeconds) continue;
    // A file of a session belongs to it while its lock is held; a lock file is its own.
    std::string lock = path;
    if (!EndsWith(name, LockSuffix)) {
      const std::size_t tagEnd = name.find(TagEnd);
      lock = tagEnd == std::string::npos ? std::string() : folder + name.substr(0, tagEnd) + LockSuffix;
    }
    if (!lock.empty() && IsLockHeld(lock)) continue;
    if (unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}
