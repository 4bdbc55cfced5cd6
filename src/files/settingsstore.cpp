/*
 * Converts between typed values and the text a store keeps. The typed methods all go through the
 * virtual Read and Write, so a new kind of store has to supply just those two.
 */
#include "files/settingsstore.h"

#include <fmt/core.h>

#include "base/textreader.h"

std::string TSettingsStore::ReadString(const std::string& section, const std::string& key,
                                       const std::string& fallback) const {
  std::string v;
  return Read(section, key, v) ? v : fallback;
}

int TSettingsStore::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  std::string v;
  int n = 0;
  // The number counts only if the whole text parses; "12a" gives the fallback.
  return Read(section, key, v) && ParseInt(v, n) ? n : fallback;
}

bool TSettingsStore::ReadBool(const std::string& section, const std::string& key, bool fallback) const {
  std::string v;
  if (!Read(section, key, v)) return fallback;
  // The words are compared exactly, in lower case. Other text is tried as a whole number, so "2"
  // is true, while "True" gives the fallback.
  if (v == "true") return true;
  if (v == "false") return false;
  int n = 0;
  return ParseInt(v, n) ? n != 0 : fallback;
}

double TSettingsStore::ReadFloat(const std::string& section, const std::string& key, double fallback) const {
  std::string v;
  double d = 0;
  return Read(section, key, v) && ParseReal(v, d) ? d : fallback;
}

void TSettingsStore::WriteInteger(const std::string& section, const std::string& key, int value) {
  Write(section, key, std::to_string(value));
}

void TSettingsStore::WriteBool(const std::string& section, const std::string& key, bool value) {
  // ReadBool takes these back through its number branch.
  Write(section, key, value ? "1" : "0");
}

void TSettingsStore::WriteFloat(const std::string& section, const std::string& key, double value) {
  Write(section, key, fmt::format("{}", value));  // shortest text that reads back exactly
}

bool TMemorySettings::Read(const std::string& section, const std::string& key, std::string& value) const {
  // find, unlike operator[], adds no empty entry for a missing key; value is then left untouched.
  auto it = Values.find({section, key});
  if (it == Values.end()) return false;
  value = it->second;
  return true;
}
