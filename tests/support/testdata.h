#pragma once
// Paths of test fixtures and of the built data files.

#include <string>

// A fixture in tests/data.
std::string TestDataFile(const std::string& name);
// A data file as the build copies it next to the executables.
std::string HomeDataFile(const std::string& name);
// A fresh private folder for files a test writes; removed by the caller if it wishes.
std::string MakeTempFolder();
