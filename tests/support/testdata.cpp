#include "support/testdata.h"

#include <cstdlib>
#include <filesystem>

std::string TestDataFile(const std::string& name) { return std::string(VEXA_TEST_DATA) + name; }
std::string HomeDataFile(const std::string& name) { return std::string(VEXA_HOME) + name; }

std::string MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexa-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern + "/";
}
