/*
 * Replaces a file by filling a temporary one beside it and renaming that over the target. The
 * order matters: content, permissions and flush must all succeed before the rename, and a failure
 * on the way removes the temporary file.
 */
#include "files/safewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "files/ioerror.h"

namespace {

int ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ioPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ioAccessDenied;
    default:
      return ioWriteFailed;
  }
}

mode_t NewFileMode() {
  // The mask can be read only by setting it, so it is put straight back; 022 gives mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

int WriteFileSafely(const std::string& name, std::string_view content) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path target = fs::weakly_canonical(fs::path(name), ec);
  if (ec) target = name;
  if (fs::is_directory(target, ec)) return ioAccessDenied;

  struct stat old {};
  mode_t mode = stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
  // In the target's own folder, because rename cannot cross file systems.
  std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  if (target.parent_path().empty()) temp = "." + target.filename().string() + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return ErrorFromErrno(errno);

  bool ok = WriteAll(fd, content) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  // Saved now, since close and unlink may overwrite errno.
  int err = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return ErrorFromErrno(err);
  }
  return ioOK;
}
