#pragma once
// The program-wide preferences and the list of recently used files, as the settings store
// keeps them.

#include <string>
#include <vector>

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
  int MinimiserMethod = 0;  // 0 automatic, 1 the search, 2 L-BFGS
  int BrookhavenFiles = 1;  // 1 import everything, 2 always the dialog, 3 ask
  bool SingleCharAminoCodes = true;
  bool FindBondsInPdbFiles = true;  // an opened PDB file gets bonds from its coordinates
};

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
