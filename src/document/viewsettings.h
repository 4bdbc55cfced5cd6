#pragma once
// View and calculation preferences: factory values from "VEXAVIEW.FIG" in the home
// directory, overridden by the user's values in the settings store.

#include <string>

#include "files/preferences.h"

class TModel;
class TSettingsStore;

// Reads the factory values into model and app, then the user's values from store. An I/O
// error in the file ends the reading there (the user's values are then not applied) and
// is returned; 0 otherwise.
int LoadViewSettings(TModel& model, TAppPreferences& app, const std::string& figName,
                     const TSettingsStore& store);
// Writes every preference (not the history) from model and app to store.
void SaveViewSettings(const TModel& model, TAppPreferences& app, TSettingsStore& store);
