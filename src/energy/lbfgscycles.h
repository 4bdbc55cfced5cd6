#pragma once
// The gradient-based method: L-BFGS over every Cartesian coordinate of a system, with the
// energy and gradient of its terms from the shared evaluator, run in cycles.
//
// A cycle is LbfgsStepsPerCycle L-BFGS steps, or fewer when LbfgsCycleMilliseconds have
// passed, so that a large model still reports often enough for a live graph; the system's
// atoms then take the coordinates reached. When the term switches change between cycles
// the method starts afresh where it stands (the quasi-Newton memory belongs to the old
// function).

#include <vector>

#include "energy/energysystem.h"
#include "energy/evaluator.h"
#include "energy/lbfgs.h"
#include "energy/minimisesettings.h"

// L-BFGS ends when the root-mean-square gradient is at most this (kcal/mol/angstrom).
constexpr double LbfgsGradientGoal = 0.1;
// L-BFGS steps per cycle; a cycle also ends after LbfgsCycleMilliseconds.
constexpr int LbfgsStepsPerCycle = 10;
constexpr int LbfgsCycleMilliseconds = 50;

class TLbfgsCycles {
 public:
  // The settings' term switches are read at every evaluation.
  TLbfgsCycles(TEnergySystem& system, TEnergyEvaluator& evaluator, const TMinimiserSettings& settings);
  TLbfgsCycles(const TLbfgsCycles&) = delete;
  TLbfgsCycles& operator=(const TLbfgsCycles&) = delete;

  // Starts at the system's coordinates; false when the energy there is not finite.
  bool Start();
  // One cycle of steps, the system's atoms moved to where they lead. False when no step
  // could lower the energy any more (the point stays finite).
  bool Cycle();
  // Starts afresh where it stands, the function having changed; false when the energy
  // there is not finite.
  bool Restart();

  // Where it stands: the energy, the root-mean-square of the gradient.
  double Energy() const { return Lbfgs.Value(); }
  double RmsGradient() const;
  // The parts of the last evaluation: after Cycle and Restart those of where it stands.
  const TEnergyParts& Parts() const { return LastParts; }
  int Steps = 0;  // since Start
  int Evaluations() const { return Lbfgs.Evaluations; }

 private:
  double Evaluate(const std::vector<double>& x, std::vector<double>& g);
  // Makes the parts those of the point where it stands.
  void Settle();

  TEnergySystem& System;
  TEnergyEvaluator& Evaluator;
  const TMinimiserSettings& Settings;
  TLbfgs Lbfgs;
  TEnergyParts LastParts;
  std::vector<double> Scratch;
};
