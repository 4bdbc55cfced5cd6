#pragma once
// The preferences dialog: colours, side-by-side stereo, display switches, editing and
// typing switches, and how PDB files are imported.

class QWidget;
class TModel;
struct TAppPreferences;

// Shows the dialog loaded from model and the application preferences; on OK stores the
// values back and returns true.
bool EditPreferencesDialog(QWidget* parent, TModel& model, TAppPreferences& app);
