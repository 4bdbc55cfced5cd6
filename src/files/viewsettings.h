#pragma once
// View and calculation preferences: factory values from "VEXAVIEW.FIG" in the home
// directory, overridden by the user's values in the settings store; and the list of
// recently used files.

#include <string>
#include <vector>

class TModel;
class TSettingsStore;

// Preferences that hold for the whole program.
struct TAppPreferences {
  bool Spacehunt = false, BondsCalc = true, AtomsCalc = true, TorsionCalc = true, VdwCalc = true,
       ChargeCalc = true, ShowGraph = true;
  double DielectricConstant = 1.0;
  bool UpdateEveryChange = false, UpdateEveryIteration = true;  // "Updating" 2, 1 or 0
  bool Logging = false;
  int IterationLimit = 0;  // 0: no limit
  std::string EnergyUnits = "kcal/mol";
  double ScaleFactor = 1.0, ConvergenceCriterion = 0.01;
  int BrookhavenFiles = 1;  // 1 import everything, 2 always the dialog, 3 ask
  bool SingleCharAminoCodes = true;
};
extern TAppPreferences AppPreferences;

// Reads the factory values into model and AppPreferences, then the user's values from
// store. An I/O error in the file ends the reading there (the user's values are then not
// applied) and is returned; 0 otherwise.
int LoadViewSettings(TModel& model, const std::string& figName, const TSettingsStore& store);
// Writes every preference (not the history) from model and AppPreferences to store.
void SaveViewSettings(const TModel& model, TSettingsStore& store);

// The recently used files, oldest first, at most five.
class THistory {
 public:
  static constexpr int MaxEntries = 5;
  std::vector<std::string> Entries;
  // Moves fileName to the newest place (compared exactly), dropping the oldest beyond five.
  void Add(const std::string& fileName);
  void Load(const TSettingsStore& store);
  void Save(TSettingsStore& store) const;
};
