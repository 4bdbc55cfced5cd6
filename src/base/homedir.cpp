/*
 * Resolves the running executable's folder through the /proc/self/exe link and prefixes data file
 * names with it, falling back to the current directory when the link cannot be read.
 */
#include "base/homedir.h"

#include <filesystem>
#include <system_error>

std::string ProgramDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string HomeFile(const std::string& name) {
  static const std::string HomeDirectory = ProgramDirectory();
  return HomeDirectory + name;
}
