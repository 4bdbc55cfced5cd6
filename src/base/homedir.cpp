#include "base/homedir.h"

#include <filesystem>
#include <system_error>

std::string HomeDirectory;

std::string ProgramDirectory() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "./";
  std::string dir = exe.parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void InitHomeDirectory() { HomeDirectory = ProgramDirectory(); }
