#pragma once
// The file dialogs' common set-up: a save dialog proposes the suffix of the filter chosen
// in it, so that a name typed without one gets the kind of file the user picked.

#include <QString>

class QFileDialog;

// The first extension a name filter lists: "PNG Files (*.png)" gives "png"; "" for "(*)".
QString FirstSuffixOf(const QString& filter);
// Prepares dialog (holding its filters) for saving or opening. A save dialog starts with
// "*.SUFFIX" of its first filter in the name field and follows the filter chosen after.
void SetUpFileDialog(QFileDialog& dialog, bool save);
