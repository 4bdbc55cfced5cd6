#pragma once
// The settings of a minimisation: the terms that count, how the atoms are moved, when a
// run ends, how energies are shown, and how van der Waals pairs are listed.

#include <string>

#include "energy/evaluator.h"

struct TAppPreferences;

// How a full minimisation moves the atoms. The search is the one-degree-of-freedom
// search; L-BFGS the gradient-based method; automatic takes L-BFGS from LbfgsFromAtoms
// atoms on. The bond optimisation is always the search.
enum TMinimiserMethod { mmAutomatic = 0, mmSearch = 1, mmLbfgs = 2 };

struct TMinimiserSettings {
  // Term switches; a reporter may change them between cycles.
  bool BondsCalc = true, AtomsCalc = true, TorsionCalc = true, VdwCalc = true, ChargeCalc = true;
  bool Spacehunt = false;           // a 12-step scan about rotatable bonds every 5th cycle
  double DielectricConstant = 1.0;  // a factor on the charge energy
  std::string EnergyUnits = "kcal/mol";
  double ScaleFactor = 1.0;               // kcal/mol to the shown unit
  double ConvergenceCriterion = 0.01;     // in the shown unit
  int IterationLimit = 0;                 // cycles; 0 = no limit
  TMinimiserMethod Method = mmAutomatic;  // read at Setup
  // The pair list: every pair counts when there are at most AllPairsUpTo; otherwise pairs
  // closer than PairCutoff (angstrom) count, switched off smoothly from SwitchStart, and
  // the list holds the pairs within PairCutoff + PairSkin.
  int AllPairsUpTo = 2000000;
  double PairCutoff = 8.0, SwitchStart = 7.0, PairSkin = 0.6;
};
// The minimiser's settings from the program's preferences.
TMinimiserSettings MinimiserSettingsFrom(const TAppPreferences& preferences);

// The term switches and the pair rules of the settings, as the evaluator takes them.
inline TTermSwitches SwitchesOf(const TMinimiserSettings& s) {
  return {s.BondsCalc, s.AtomsCalc, s.TorsionCalc, s.VdwCalc, s.ChargeCalc};
}
inline TPairRules PairRulesOf(const TMinimiserSettings& s) {
  return {s.AllPairsUpTo, s.PairCutoff, s.SwitchStart, s.PairSkin, s.DielectricConstant};
}
