/*
 * Maps section and key to a QSettings entry "section/key", which the INI file holds as a key under
 * a group, and stores values as text.
 */
#include "ui/qtsettings.h"

namespace {
QString KeyOf(const std::string& section, const std::string& key) {
  return QString::fromStdString(section) + "/" + QString::fromStdString(key);
}
}  // namespace

TQtSettings::TQtSettings() : Settings(QSettings::IniFormat, QSettings::UserScope, "Vexa", "vexaview") {}

TQtSettings::TQtSettings(const QString& fileName) : Settings(fileName, QSettings::IniFormat) {}

bool TQtSettings::Read(const std::string& section, const std::string& key, std::string& value) const {
  const QVariant v = Settings.value(KeyOf(section, key));
  // A missing key leaves value untouched, so a default put there beforehand survives.
  if (!v.isValid()) return false;
  value = v.toString().toStdString();
  return true;
}

void TQtSettings::Write(const std::string& section, const std::string& key, const std::string& value) {
  Settings.setValue(KeyOf(section, key), QString::fromStdString(value));
}
