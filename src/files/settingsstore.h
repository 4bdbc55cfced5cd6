#pragma once
// The user's settings store "vexaview.ini": values by section and key. The desktop
// program keeps it with QSettings in the user's configuration folder; tests and headless
// commands use the in-memory store.

#include <map>
#include <string>
#include <utility>

class TSettingsStore {
 public:
  virtual ~TSettingsStore() = default;
  // The stored text, or none.
  virtual bool Read(const std::string& section, const std::string& key, std::string& value) const = 0;
  virtual void Write(const std::string& section, const std::string& key, const std::string& value) = 0;

  // Typed access: a missing or unreadable value gives the default.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& fallback) const;
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;
  bool ReadBool(const std::string& section, const std::string& key, bool fallback) const;
  double ReadFloat(const std::string& section, const std::string& key, double fallback) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value) {
    Write(section, key, value);
  }
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void WriteFloat(const std::string& section, const std::string& key, double value);
};

class TMemorySettings : public TSettingsStore {
 public:
  std::map<std::pair<std::string, std::string>, std::string> Values;
  bool Read(const std::string& section, const std::string& key, std::string& value) const override;
  void Write(const std::string& section, const std::string& key, const std::string& value) override {
    Values[{section, key}] = value;
  }
};
