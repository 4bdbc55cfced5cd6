// TMinimiser: the set-up of its parts, the full minimisation by the search or L-BFGS and
// the bond optimisation, with their reports.

#include "energy/minimiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/host.h"
#include "energy/lbfgs.h"
#include "energy/linesearch.h"
#include "files/preferences.h"
#include "model/atoms.h"

namespace {

constexpr double StartEnergy = 1.0e30;  // the bond optimisation's first "previous" energy
constexpr int OptimiseCycles = 10;

const char* const NonFiniteMessage =
    "Minimization stopped: the energy is no longer a finite number.\r"
    "The atoms keep the last coordinates with a finite energy.";
const char* const StuckMessage =
    "Minimization stopped far from a minimum: the energy no longer falls, yet it, or the force on "
    "the atoms, is still enormous.\rAre some atoms on top of each other?";

}  // namespace

TMinimiserSettings MinimiserSettingsFrom(const TAppPreferences& p) {
  TMinimiserSettings s;
  s.BondsCalc = p.BondsCalc, s.AtomsCalc = p.AtomsCalc, s.TorsionCalc = p.TorsionCalc;
  s.VdwCalc = p.VdwCalc, s.ChargeCalc = p.ChargeCalc;
  s.Spacehunt = p.Spacehunt;
  s.DielectricConstant = p.DielectricConstant;
  s.EnergyUnits = p.EnergyUnits;
  s.ScaleFactor = p.ScaleFactor;
  s.ConvergenceCriterion = p.ConvergenceCriterion;
  s.IterationLimit = p.IterationLimit;
  s.Method = p.MinimiserMethod == mmSearch ? mmSearch : p.MinimiserMethod == mmLbfgs ? mmLbfgs : mmAutomatic;
  return s;
}

TMinimiser::TMinimiser(const TMinimiserSettings& settings, THost& host) : Settings(settings), Host(host) {}

// --- energy -----------------------------------------------------------------------------

TMinimiserSetupError PrepareParts(TEnergySystem& system, TEnergyEvaluator& evaluator, TFragmentSearch& search,
                                  const TMinimiserSettings& settings, const TAtoms& model, bool importCharges,
                                  TForceFieldFile& forceField, THost& host, int& bondToOptimise) {
  const TSystemBuild built = system.Build(model, importCharges, forceField, host, bondToOptimise);
  if (built.Error != seNone) return built.Error;
  evaluator.Prepare(system, built.Parameters, PairRulesOf(settings));
  search.Prepare();
  search.RefreshPairs();
  return seNone;
}

void TMinimiser::Fail(TMinimiserSetupError why) {
  Error = true;
  if (SetupError == seNone) SetupError = why;
}

void TMinimiser::Setup(const TAtoms& model, bool importCharges, TForceFieldFile& forceField) {
  Error = false;
  SetupError = seNone;
  const TMinimiserSetupError error = PrepareParts(Terms, Evaluator, Search, Settings, model, importCharges,
                                                  forceField, Host, BondToOptimise);
  if (error != seNone) return Fail(error);
  LbfgsChosen =
      Settings.Method == mmLbfgs || (Settings.Method == mmAutomatic && Terms.AtomCount() >= LbfgsFromAtoms);
}

double TMinimiser::Keep(const TEnergyParts& e) {
  BondEnergy = e.Bond, AngleEnergy = e.Angle, TorsionEnergy = e.Torsion;
  VdwEnergy = e.Vdw, ChargeEnergy = e.Charge, TotalEnergy = e.Total;
  return TotalEnergy;
}

double TMinimiser::SearchEnergy() {
  Search.RefreshPairs();
  Search.ActivateAll();
  Search.Energy();
  return Keep(Search.Parts);
}

double TMinimiser::EnergyAndGradient(const std::vector<double>& x, std::vector<double>& g) {
  return Keep(Evaluator.EnergyAndGradient(x, g, SwitchesOf(Settings)));
}

double TMinimiser::MeasureGradient() {
  std::vector<double> g;
  const double energy = EnergyAndGradient(Terms.Coordinates(), g);
  RmsGradient = RmsOf(g, static_cast<std::size_t>(3 * Terms.AtomCount()));
  return energy;
}

double TMinimiser::StartingEnergy() {
  const double energy = MeasureGradient();
  if (LbfgsChosen && BondToOptimise == 0) return energy;  // as L-BFGS evaluates
  return SearchEnergy();
}

// --- runs ------------------------------------------------------------------------------------

void TMinimiser::Run(TMinimiserReporter& reporter) {
  if (Execute(reporter)) Finish(reporter);
}

bool TMinimiser::Execute(TMinimiserReporter& reporter) {
  if (Error) return false;
  Reporter = &reporter;
  Search.ClearNonFinite();
  if (BondToOptimise == 0 && LbfgsChosen)
    MinimiseLbfgs();
  else if (BondToOptimise == 0)
    Minimise();
  else
    OptimiseBond();
  return End != meTerminated;
}

void TMinimiser::Minimise() {
  const double scale = Settings.ScaleFactor;
  CycleEnergy = SearchEnergy();
  Cycle = 0;
  if (!std::isfinite(CycleEnergy)) {
    End = meNonFinite;
    return;
  }
  if (!StartCycles()) return;
  const bool ran = RunCycles([&] {
    const double previous = CycleEnergy;
    Search.MoveEveryBond(Cycle);
    // The moves may have brought atoms within the cut-off that the list does not hold:
    // the cycle's energy counts them.
    const double energy = SearchEnergy();
    if (Search.MetNonFinite() || !std::isfinite(energy)) {
      End = meNonFinite;
      return true;
    }
    CycleEnergy = energy;
    EndCycle();
    if (!(std::fabs(previous - CycleEnergy) * scale > Settings.ConvergenceCriterion)) {
      End = meConverged;
      return true;
    }
    return false;
  });
  if (!ran) return;
  // One degree of freedom at a time, the search crawls along a narrow valley with cycles
  // that each gain less than the criterion, and so stops above the valley's floor (nine-
  // residue peptides: up to 1.4 kcal/mol above it). Where it stopped so, L-BFGS on the
  // same energy takes the run on to the minimum.
  SearchCycles = Cycle;
  LbfgsSteps = 0;
  MeasureGradient();
  if (End == meConverged) EndConverged();
  if (End == meConverged && RmsGradient > LbfgsGradientGoal) {
    MinimiseLbfgs(true);
    if (End == meTerminated) return;
    Search.CoordinatesChanged();
  }
  SearchEnergy();  // the energies of the final geometry
}

// After each cycle the reporter may change the term switches (L-BFGS then starts afresh,
// and the cycle does not count as converged) or ask for a stop. The run converges when
// the root-mean-square gradient is at most LbfgsGradientGoal, when no step lowers the
// energy any more, or when a cycle gains less than the convergence criterion times
// LbfgsCriterionFactor.
void TMinimiser::MinimiseLbfgs(bool afterSearch) {
  TLbfgsCycles lbfgs(Terms, Evaluator, Settings);
  // Takes up where L-BFGS stands.
  auto take = [&] {
    Keep(lbfgs.Parts());
    CycleEnergy = lbfgs.Energy();
    RmsGradient = lbfgs.RmsGradient();
    LbfgsSteps = lbfgs.Steps;
    LbfgsEvaluations = lbfgs.Evaluations();
  };
  if (!afterSearch) Cycle = 0;
  const bool finite = lbfgs.Start();
  take();
  if (!finite) {
    End = meNonFinite;
    return;
  }
  if (!afterSearch && !StartCycles()) return;
  RunCycles([&] {
    const double previous = CycleEnergy;
    const bool moving = lbfgs.Cycle();
    take();
    const TTermSwitches before = SwitchesOf(Settings);
    EndCycle();
    const bool gained = std::fabs(previous - CycleEnergy) * Settings.ScaleFactor >
                        Settings.ConvergenceCriterion * LbfgsCriterionFactor;
    if (!(SwitchesOf(Settings) == before)) {
      if (!lbfgs.Restart()) {
        End = meNonFinite;
        return true;
      }
      take();
    } else if (RmsGradient <= LbfgsGradientGoal || !moving || !gained) {
      EndConverged();
      return true;
    }
    return false;
  });
}

// A stop, the reporter's or another thread's, is never cleared here.
bool TMinimiser::StartCycles() {
  if (Reporter->Started(*this)) StopRequest = true;
  if (StopRequest) {
    End = meStopped;
    return false;
  }
  return true;
}

void TMinimiser::EndCycle() {
  if (Reporter->CycleEnded(*this)) StopRequest = true;
}

bool TMinimiser::RunEndsAfterCycle() {
  if (Cycle == Settings.IterationLimit)
    End = meIterationLimit;
  else if (StopRequest)
    End = meStopped;
  else
    return false;
  return true;
}

void TMinimiser::OptimiseBond() {
  const int k = BondToOptimise;
  const TMinBond& bond = Terms.Bonds[static_cast<std::size_t>(k)];
  Search.SplitAtBond(k);
  Search.ActivateBond(k);
  Search.CurrentEnergy = StartEnergy;
  Cycle = 0;
  for (;;) {
    if (TerminateRequest) {
      End = meTerminated;
      return;
    }
    const double previous = Search.CurrentEnergy;
    ++Cycle;
    if (Search.MovingCount() == 0) {
      Search.AtomMove(bond.Atom1);
      Search.AtomMove(bond.Atom2);
    } else {
      Search.FragmentMove(k, Cycle);
    }
    if (Search.MetNonFinite()) {
      End = meNonFinite;
      return;
    }
    if (Cycle >= OptimiseCycles || StopRequest) {
      End = StopRequest ? meStopped : meIterationLimit;
      return;
    }
    if (!(std::fabs(previous - Search.CurrentEnergy) * Settings.ScaleFactor >=
          Settings.ConvergenceCriterion)) {
      End = meConverged;
      return;
    }
  }
}

void TMinimiser::Finish(TMinimiserReporter& reporter) {
  if (End == meNonFinite) Host.ShowMessage("Vexa", NonFiniteMessage, TMsgIcon::Warning);
  if (End == meStuck) Host.ShowMessage("Vexa", StuckMessage, TMsgIcon::Warning);
  reporter.Ended(*this);
}
