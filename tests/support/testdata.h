#pragma once
// Paths of test fixtures and of the built data files.

#include <functional>
#include <set>
#include <string>

// A fixture in tests/data.
std::string TestDataFile(const std::string& name);
// A data file as the build copies it next to the executables.
std::string HomeDataFile(const std::string& name);
// A fresh private folder for files a test writes; removed by the caller if it wishes.
std::string MakeTempFolder();
// Writes text to a new file in a fresh temporary folder and returns its path.
std::string WriteTempFile(const std::string& name, const std::string& text);
// The names of the files in a folder (none when it cannot be read).
std::set<std::string> FileNamesIn(const std::string& folder);
// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);
// Runs f in a child process whose files may grow to at most bytes (as on a full disk) and
// returns what f returned (0..255), or -1 when the child did not end normally.
int RunWithFileSizeLimit(long bytes, const std::function<int()>& f);
