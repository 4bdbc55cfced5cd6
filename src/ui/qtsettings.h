#pragma once
// The settings store "vexaview.ini" kept by QSettings as an INI file in the user's
// configuration folder (~/.config/Vexa/vexaview.ini on Linux).

#include <QSettings>

#include "files/settingsstore.h"

class TQtSettings : public TSettingsStore {
 public:
  TQtSettings();
  // A store in a file of one's own choosing (tests).
  explicit TQtSettings(const QString& fileName);
  bool Read(const std::string& section, const std::string& key, std::string& value) const override;
  void Write(const std::string& section, const std::string& key, const std::string& value) override;
  void Sync() { Settings.sync(); }

 private:
  mutable QSettings Settings;
};
