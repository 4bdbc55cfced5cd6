/*
 * Finds or makes a per-user folder, trying the runtime folder before the cache folder, and creates
 * uniquely named files in it. Failure comes back as an empty string, which callers must test for
 * before building a path.
 */
#include "files/privatedir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// True when path is a real folder (not a link) of ours that nobody else may enter,
// creating it when missing.
bool UsableFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails the S_ISDIR test too.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  // A relative path counts as unset, or the folder would depend on the current directory.
  return v && *v == '/' ? std::string(v) : std::string();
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
  if (folder.empty()) return {};
  std::string name = folder + stem + "-XXXXXX" + suffix;
  // mkstemps fills in the X's in place and needs the suffix length to find them.
  int fd = mkstemps(name.data(), static_cast<int>(suffix.size()));
  if (fd < 0) return {};
  close(fd);
  return name;
}
