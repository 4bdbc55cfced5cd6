/*
 * Drives L-BFGS in short cycles and moves the system's atoms to the point each cycle reaches. The
 * evaluations L-BFGS asks for go through Evaluate, which overwrites LastParts every time, so
 * Settle evaluates once more when the last point tried is not the one kept. Start has to come
 * before Cycle and Restart.
 */
#include "energy/lbfgscycles.h"

#include <chrono>

TLbfgsCycles::TLbfgsCycles(TEnergySystem& system, TEnergyEvaluator& evaluator,
                           const TMinimiserSettings& settings)
    : System(system),
      Evaluator(evaluator),
      Settings(settings),
      Lbfgs([this](const std::vector<double>& x, std::vector<double>& g) { return Evaluate(x, g); }) {}

double TLbfgsCycles::Evaluate(const std::vector<double>& x, std::vector<double>& g) {
  LastParts = Evaluator.EnergyAndGradient(x, g, SwitchesOf(Settings));
  return LastParts.Total;
}

double TLbfgsCycles::RmsGradient() const {
  return RmsOf(Lbfgs.Gradient(), static_cast<std::size_t>(3 * System.AtomCount()));
}

void TLbfgsCycles::Settle() {
  if (!Lbfgs.LastEvaluationIsCurrent()) Evaluate(Lbfgs.X(), Scratch);
}

bool TLbfgsCycles::Start() {
  Steps = 0;
  return Lbfgs.Start(System.Coordinates()) != TLbfgs::lsNonFinite;
}

bool TLbfgsCycles::Restart() {
  if (Lbfgs.Restart() == TLbfgs::lsNonFinite) return false;
  Settle();
  return true;
}

bool TLbfgsCycles::Cycle() {
  const auto started = std::chrono::steady_clock::now();
  bool moving = true;
  for (int k = 0; k < LbfgsStepsPerCycle; ++k) {
    // Tested before each step, so a cycle begun at the goal takes none and still returns true.
    if (RmsGradient() <= LbfgsGradientGoal) break;
    if (Lbfgs.Iterate() != TLbfgs::lsMoved) {
      moving = false;  // the current point always has a finite energy
      break;
    }
    ++Steps;
    // Read after the step, so the time limit cannot end a cycle before its first step.
    if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(LbfgsCycleMilliseconds)) break;
  }
  Settle();
  System.SetCoordinates(Lbfgs.X());
  return moving;
}
