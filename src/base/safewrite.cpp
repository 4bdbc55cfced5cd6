#include "base/safewrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "base/ioerror.h"

namespace {

int ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ioPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return ioAccessDenied;
    case EISDIR:
    case ELOOP:
      return ioNotRegularFile;
    default:
      return ioWriteFailed;
  }
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a save to name replaces: name itself, or where its link leads.
int ResolveTarget(const std::string& name, TLinkRule links, std::string& target) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) {
    if (errno != ENOENT) return ErrorFromErrno(errno);
    target = name;  // a new file
    return ioOK;
  }
  if (!S_ISLNK(st.st_mode)) {
    target = name;
    return ioOK;
  }
  if (links == TLinkRule::Refuse) return ioNotRegularFile;
  char resolved[PATH_MAX];
  // A broken link or a loop leads to no file that could be replaced.
  if (!realpath(name.c_str(), resolved)) return ioNotRegularFile;
  target = resolved;
  return ioOK;
}

constexpr const char* TempMark = ".vexa-save-";
// A writer locks its temporary a moment after making it; younger ones are left alone.
constexpr long long TempGraceSeconds = 60;

// Removes the temporaries of the file named base in folder that a killed program left
// behind: those of this naming that no writer holds locked.
void RemoveStaleTemporaries(const std::string& folder, const std::string& base) {
  const std::string prefix = base + TempMark;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        now - st.st_mtime < TempGraceSeconds)
      continue;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

}  // namespace

TSafeFile::~TSafeFile() { Close(); }

void TSafeFile::Close() {
  if (Fd >= 0) close(Fd);
  if (!Committed && !Temp.empty()) unlink(Temp.c_str());
  Fd = -1;
  Committed = false;
  Temp.clear();
  Target.clear();
}

int TSafeFile::Open(const std::string& name, TLinkRule links) {
  Close();
  if (name.empty()) return ioFileNotFound;
  if (int error = ResolveTarget(name, links, Target)) return error;

  struct stat old {};
  const bool exists = stat(Target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return ioNotRegularFile;
  if (!exists && errno != ENOENT) return ErrorFromErrno(errno);

  const std::size_t slash = Target.find_last_of('/');
  const std::string base = slash == std::string::npos ? Target : Target.substr(slash + 1);
  RemoveStaleTemporaries(FolderOf(Target), base);
  Temp =
      (slash == std::string::npos ? std::string() : Target.substr(0, slash + 1)) + base + TempMark + "XXXXXX";
  Fd = mkostemp(Temp.data(), O_CLOEXEC);
  if (Fd < 0) {
    const int error = ErrorFromErrno(errno);
    Temp.clear();
    return error;
  }
  // The lock tells this temporary, while it is written, from one a killed program left.
  flock(Fd, LOCK_EX | LOCK_NB);
  // The new file must keep the old one's owner and group; where that is not allowed,
  // saving would hand another user's file to this one, so the save is refused.
  struct stat fresh {};
  bool ok = fstat(Fd, &fresh) == 0;
  if (ok && exists && (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid))
    ok = fchown(Fd, old.st_uid, old.st_gid) == 0;
  if (!ok) {
    Close();
    return ioAccessDenied;
  }
  if (fchmod(Fd, exists ? (old.st_mode & 07777) : NewFileMode()) != 0) {
    const int error = ErrorFromErrno(errno);
    Close();
    return error;
  }
  return ioOK;
}

int TSafeFile::Write(std::string_view content) {
  if (Fd < 0) return ioNotOpen;
  while (!content.empty()) {
    const ssize_t n = write(Fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno);  // EFBIG past a file-size limit, ENOSPC on a full disk
    }
    if (n == 0) return ioWriteFailed;  // nothing taken: the rest would never be written
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return ioOK;
}

int TSafeFile::Commit() {
  if (Fd < 0) return ioNotOpen;
  if (Committed) return fsync(Fd) == 0 ? ioOK : ErrorFromErrno(errno);
  if (fsync(Fd) != 0 || rename(Temp.c_str(), Target.c_str()) != 0) return ErrorFromErrno(errno);
  Committed = true;
  // The rename itself reaches the disk with the folder.
  if (int dir = open(FolderOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return ioOK;
}

int TSafeFile::Truncate(long long size) {
  if (Fd < 0) return ioNotOpen;
  if (ftruncate(Fd, static_cast<off_t>(size)) != 0 || lseek(Fd, static_cast<off_t>(size), SEEK_SET) < 0)
    return ErrorFromErrno(errno);
  return ioOK;
}

int WriteFileSafely(const std::string& name, std::string_view content, TLinkRule links) {
  TSafeFile file;
  if (int error = file.Open(name, links)) return error;
  if (int error = file.Write(content)) return error;
  return file.Commit();
}
