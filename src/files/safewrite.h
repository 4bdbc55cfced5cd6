#pragma once
// Writing a file without ever destroying the one already there.

#include <string>
#include <string_view>

// Writes content to a new, uniquely named file in the target's folder and renames it over
// the target only once it is complete and flushed. On any failure the target is left as
// it was and the partial file removed. A link is followed, so its target is replaced.
// The new file gets the old one's permissions, or the usual ones for a new file.
// Returns 0 or an I/O error code.
int WriteFileSafely(const std::string& name, std::string_view content);
