/*
 * Sets up a dialog for opening or saving; when saving, the default suffix comes from the selected
 * filter through FirstSuffixOf, and again whenever the filter changes.
 */
#include "ui/filedialog.h"

#include <QFileDialog>
#include <QRegularExpression>

QString FirstSuffixOf(const QString& filter) {
  static const QRegularExpression pattern(R"(\*\.([A-Za-z0-9]+))");
  const QRegularExpressionMatch match = pattern.match(filter);
  return match.hasMatch() ? match.captured(1) : QString();
}

void SetUpFileDialog(QFileDialog& dialog, bool save) {
  if (!save) {
    dialog.setFileMode(QFileDialog::ExistingFile);
    return;
  }
  dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting
  const QString suffix = FirstSuffixOf(dialog.selectedNameFilter());
  dialog.setDefaultSuffix(suffix);
  if (!suffix.isEmpty()) dialog.selectFile("*." + suffix.toUpper());
  // The dialog is also the connection's context, so the captured reference is not used after it is
  // gone.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog](const QString& filter) { dialog.setDefaultSuffix(FirstSuffixOf(filter)); });
}
