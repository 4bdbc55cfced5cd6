// TMinimiser's gradient-based full minimisation: the energy with its gradient over all
// Cartesian coordinates, and the L-BFGS run with its progress cycles.
//
// A cycle is LbfgsStepsPerCycle L-BFGS steps, or fewer when LbfgsCycleMilliseconds have
// passed, so that a large model still reports often enough for a live graph. After each
// cycle the coordinates are written back to the atoms and the reporter is told, which may
// change the term switches (the quasi-Newton memory is then dropped, the function having
// changed) or ask for a stop. The run converges when the root-mean-square gradient is at
// most LbfgsGradientGoal, when no step lowers the energy any more, or when a cycle gains
// less than the convergence criterion times LbfgsCriterionFactor.

#include <chrono>
#include <cmath>

#include "energy/lbfgs.h"
#include "energy/minimiser.h"

double TMinimiser::EnergyAndGradient(const std::vector<double>& x, std::vector<double>& g) {
  return Keep(Evaluator.EnergyAndGradient(x, g, SwitchesOf(Settings)));
}

void TMinimiser::MinimiseLbfgs(bool afterSearch) {
  const double scale = Settings.ScaleFactor;
  const auto variables = static_cast<std::size_t>(3 * Terms.AtomCount());
  TLbfgs lbfgs(
      [this](const std::vector<double>& x, std::vector<double>& g) { return EnergyAndGradient(x, g); });
  std::vector<double> scratch;
  // The five parts belong to the point L-BFGS stands at only if it was evaluated last.
  auto settle = [&] {
    if (!lbfgs.LastEvaluationIsCurrent()) EnergyAndGradient(lbfgs.X(), scratch);
    CycleEnergy = lbfgs.Value();
    RmsGradient = RmsOf(lbfgs.Gradient(), variables);
    LbfgsEvaluations = lbfgs.Evaluations;
  };

  if (!afterSearch) Cycle = 0;
  LbfgsSteps = LbfgsEvaluations = 0;
  const bool finite = lbfgs.Start(Terms.Coordinates()) != TLbfgs::lsNonFinite;
  CycleEnergy = lbfgs.Value();
  RmsGradient = RmsOf(lbfgs.Gradient(), variables);
  if (!finite) {
    End = meNonFinite;
    return;
  }
  if (!afterSearch && !StartCycles()) return;
  RunCycles([&] {
    const double previous = CycleEnergy;
    const auto started = std::chrono::steady_clock::now();
    bool stuck = false;
    for (int k = 0; k < LbfgsStepsPerCycle; ++k) {
      if (RmsOf(lbfgs.Gradient(), variables) <= LbfgsGradientGoal) break;
      if (lbfgs.Iterate() != TLbfgs::lsMoved) {
        stuck = true;  // the current point always has a finite energy
        break;
      }
      ++LbfgsSteps;
      if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(LbfgsCycleMilliseconds))
        break;
    }
    settle();
    Terms.SetCoordinates(lbfgs.X());
    const TTermSwitches before = SwitchesOf(Settings);
    EndCycle();
    const bool gained =
        std::fabs(previous - CycleEnergy) * scale > Settings.ConvergenceCriterion * LbfgsCriterionFactor;
    if (!(SwitchesOf(Settings) == before)) {
      // Another function from here on: start afresh (and do not count this as converged).
      if (lbfgs.Restart() == TLbfgs::lsNonFinite) {
        End = meNonFinite;
        return true;
      }
      settle();
    } else if (RmsGradient <= LbfgsGradientGoal || stuck || !gained) {
      EndConverged();
      return true;
    }
    return false;
  });
}
