#pragma once
// Writing a file without ever destroying the one already there.

#include <string>
#include <string_view>

// How a target that is a symbolic link is treated.
enum class TLinkRule {
  Follow,  // the file the link leads to is replaced (the link stays); a broken link is refused
  Refuse,  // a link is refused: files written beside an input, where others may plant links
};

// A file written under a temporary name in the target's folder and renamed over the
// target only once it is complete and flushed. Until Commit the target is untouched;
// destroying an uncommitted file removes the partial one. The temporary is named
// "NAME.vexa-save-XXXXXX" and locked while it is written, so that one left behind by a
// killed program is recognised: the next save of NAME removes it.
//
// Only a regular file (or nothing) may stand at the target: a folder, device or pipe
// is refused. The new file gets the old one's permissions, or the usual ones for a new
// file; a file of another owner or group is refused when that owner cannot be kept.
class TSafeFile {
 public:
  TSafeFile() = default;
  ~TSafeFile();
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // Checks the target and creates the temporary file. Returns 0 or an I/O error code.
  int Open(const std::string& name, TLinkRule links = TLinkRule::Follow);
  // Appends to the temporary, or after Commit to the target in place. 0 or an error code.
  int Write(std::string_view content);
  // Flushes the temporary to disk and renames it over the target. Later writes append
  // to the target. 0 or an error code; on failure the target is as it was.
  int Commit();
  // Cuts the file back to size bytes (a failed append undone). 0 or an error code.
  int Truncate(long long size);
  bool IsOpen() const { return Fd >= 0; }
  void Close();

 private:
  int Fd = -1;
  bool Committed = false;
  std::string Target, Temp;
};

// Writes content through a TSafeFile. Returns 0 or an I/O error code.
int WriteFileSafely(const std::string& name, std::string_view content, TLinkRule links = TLinkRule::Follow);
