#pragma once
// TMinimiser lowers the molecular-mechanics energy of the marked atoms of a model.
//
// It works on its own copy of the atoms, in parts: the system of terms built once at
// Setup (energysystem.h: bond stretch, angle bend, torsion, van der Waals and
// charge-charge terms with the parameters of "ENERGY.FIG"), the evaluator that gives
// their energy and gradient at any coordinates (evaluator.h), and two methods that move
// the system's atoms through that evaluator, cycle by cycle, under one cycle loop here
// that reports every cycle and applies the stop rules. The search (search.h) is not
// gradient-based: it moves one degree of freedom at a time, cycling over all bonds until
// the energy change of a cycle falls below the convergence criterion. Where it stops so
// with an RMS gradient above LbfgsGradientGoal, L-BFGS cycles take the run on to the
// minimum. Large models are minimised by L-BFGS alone (see TMinimiserMethod): a
// quasi-Newton method over all Cartesian coordinates with the analytic gradients of the
// same terms (lbfgscycles.h).
//
// Both methods minimise one energy function. A model of at most AllPairsUpTo van der
// Waals pairs counts every pair. A larger one counts pairs up to an 8 angstrom cut-off
// with a smooth switch, from a cell list that is rebuilt when an atom has moved by half
// the list's skin (L-BFGS checks at every evaluation, the search after every cycle). The
// cut-off costs accuracy: cutting the charge term atom by atom lets a minimisation lower
// the energy by moving charges across the cut-off rather than by bringing them together.
// Either way the energy reported at the end is the energy of the coordinates handed back.
//
// The engine runs synchronously: Run(reporter) does the whole job on the calling thread,
// telling the reporter of the first energy, of every cycle and of the end. A worker
// thread calls Execute(reporter) instead and then Finish(reporter) on the window thread.
// The reporter's answer, or the stop request from any thread, ends a run after its
// current cycle; the terminate request ends it at the start of the next cycle without
// Finish.
//
// Internal units: angstrom, degrees (rotation steps in radians), electrons, kcal/mol.
// Energies shown or logged are multiplied by the scale factor.

#include <atomic>
#include <initializer_list>
#include <vector>

#include "energy/energysystem.h"
#include "energy/evaluator.h"
#include "energy/lbfgscycles.h"
#include "energy/minimisesettings.h"
#include "energy/search.h"

class TForceFieldFile;
class TAtoms;
class THost;

// L-BFGS: automatic takes it from this many atoms on.
constexpr int LbfgsFromAtoms = 300;
// L-BFGS also ends when a cycle gains less than the convergence criterion times this.
constexpr double LbfgsCriterionFactor = 0.01;

// How a run ended.
enum TMinimiserEnd {
  meNotRun = 0,
  meConverged,       // the change of a cycle fell to the criterion (bond optimisation: or 10 cycles)
  meIterationLimit,  // the cycle count reached the iteration limit
  meStopped,         // the stop request
  meTerminated,      // the terminate request (no Finish)
  meNonFinite,       // an energy was not a finite number; the coordinates are the last good ones
  meStuck,           // the energy stopped falling far from any minimum (atoms on top of each other)
};
// A run that stops gaining with a root-mean-square gradient above StuckGradient
// (kcal/mol/angstrom), or an energy above StuckEnergyPerAtom times the atom count
// (kcal/mol), has not converged: it is stuck. No real geometry comes near either; atoms
// within about 0.1 angstrom of each other do, and exactly coincident atoms pull in no
// direction at all, so only their energy shows them.
constexpr double StuckGradient = 1.0e4;
constexpr double StuckEnergyPerAtom = 1.0e5;

class TMinimiser;

// Follows a run. Started comes once the starting energy is known and CycleEnded after
// every cycle, both on the thread that runs the minimiser; true from either ends the run
// (after the cycle under way), and either may change the settings' term switches for the
// cycles that follow. Ended comes from Finish, on the thread that calls it. The base class
// follows nothing.
class TMinimiserReporter {
 public:
  virtual ~TMinimiserReporter() = default;
  virtual bool Started(TMinimiser&) { return false; }
  virtual bool CycleEnded(TMinimiser&) { return false; }
  virtual void Ended(TMinimiser&) {}
};

// Several reporters as one, told in turn (null ones skipped); any of them can stop the run.
class TMinimiserReporters : public TMinimiserReporter {
 public:
  TMinimiserReporters(std::initializer_list<TMinimiserReporter*> reporters) : List(reporters) {}
  bool Started(TMinimiser& m) override {
    return TellAll([&m](TMinimiserReporter& r) { return r.Started(m); });
  }
  bool CycleEnded(TMinimiser& m) override {
    return TellAll([&m](TMinimiserReporter& r) { return r.CycleEnded(m); });
  }
  void Ended(TMinimiser& m) override {
    TellAll([&m](TMinimiserReporter& r) {
      r.Ended(m);
      return false;
    });
  }

 private:
  // Tells every reporter, even after one has asked for a stop; true when any did.
  template <typename F>
  bool TellAll(F tell) {
    bool stop = false;
    for (TMinimiserReporter* r : List)
      if (r) stop = tell(*r) || stop;
    return stop;
  }
  std::vector<TMinimiserReporter*> List;
};

// Builds the system of terms from the model atoms that carry afMark and are not deleted,
// the evaluator with its pair list over it, and the search ready to move its atoms: the
// parts a minimiser runs on, for those that work with the parts alone. bondToOptimise as
// TEnergySystem::Build takes it. seNone when they are ready, else why not.
TMinimiserSetupError PrepareParts(TEnergySystem& system, TEnergyEvaluator& evaluator, TFragmentSearch& search,
                                  const TMinimiserSettings& settings, const TAtoms& model, bool importCharges,
                                  TForceFieldFile& forceField, THost& host, int& bondToOptimise);

class TMinimiser {
 public:
  // The host shows the messages of the set-up and of Finish.
  TMinimiser(const TMinimiserSettings& settings, THost& host);
  TMinimiser(const TMinimiser&) = delete;
  TMinimiser& operator=(const TMinimiser&) = delete;

  TMinimiserSettings Settings;
  // Model bond number before Setup, the system's afterwards; 0 = full minimisation.
  int BondToOptimise = 0;

  // Builds the system of terms from the model atoms that carry afMark and are not
  // deleted, with the parameters of forceField, and the evaluator with its pair list over
  // it. On failure Error is set and SetupError says why. The model is not changed.
  void Setup(const TAtoms& model, bool importCharges, TForceFieldFile& forceField);

  // True when Setup chose L-BFGS for the full minimisation (the method, and for automatic
  // the atom count); the bond optimisation is the search all the same.
  bool UsesLbfgs() const { return LbfgsChosen; }

  // The whole job on this thread: Execute, then Finish unless there was an error or a
  // terminate request.
  void Run(TMinimiserReporter& reporter);
  void Run() {
    TMinimiserReporter none;
    Run(none);
  }
  // The thread's work: a full minimisation (reported to reporter), or the bond
  // optimisation (never reported). True when Finish is due.
  bool Execute(TMinimiserReporter& reporter);
  // Reports a non-finite or stuck end to the host, then tells the reporter of the end.
  void Finish(TMinimiserReporter& reporter);

  // The energy at the atoms' coordinates as they stand, with a pair list built for them,
  // as the chosen method evaluates it: what a run with no cycles reports. Fills the five
  // parts, the total and RmsGradient.
  double StartingEnergy();
  // The energy and gradient (kcal/mol/angstrom, into g, resized) of every term whose
  // switch is on, at coordinates x (flat, as TEnergySystem::Coordinates gives them): the
  // function L-BFGS minimises. Fills the five parts and the total.
  double EnergyAndGradient(const std::vector<double>& x, std::vector<double>& g);

  // The atoms (with the coordinates where the run stands), bonds, angles and torsions;
  // the evaluator with the pair list. The result is written into a model by the editing
  // functions of energy/minimisedatoms.h.
  const TEnergySystem& System() const { return Terms; }
  const TEnergyEvaluator& EnergyEvaluator() const { return Evaluator; }

  std::atomic<bool> StopRequest{false};
  std::atomic<bool> TerminateRequest{false};

  // Set-up results.
  bool Error = false;
  TMinimiserSetupError SetupError = seNone;

  // Energies of the last evaluation (kcal/mol), and the energy of the last cycle.
  double BondEnergy = 0, AngleEnergy = 0, TorsionEnergy = 0, VdwEnergy = 0, ChargeEnergy = 0, TotalEnergy = 0;
  double CycleEnergy = 0;
  int Cycle = 0;
  // The root-mean-square gradient (kcal/mol/angstrom) where the run stands (the search:
  // where it ended); the L-BFGS steps taken, with the evaluations of energy and gradient
  // they needed; the search's own cycles, before any L-BFGS finish.
  double RmsGradient = 0;
  int LbfgsSteps = 0, LbfgsEvaluations = 0;
  int SearchCycles = 0;
  TMinimiserEnd End = meNotRun;

 private:
  void Fail(TMinimiserSetupError why);
  // Keeps the parts of an evaluation as the energies of the last evaluation.
  double Keep(const TEnergyParts& e);
  // The search's energy of every term where the atoms stand, the pair list refreshed.
  double SearchEnergy();

  void Minimise();
  // L-BFGS cycles; afterSearch: the search's run goes on with them, counting on from its
  // cycles, its first report already made.
  void MinimiseLbfgs(bool afterSearch = false);
  // The bookkeeping both methods share: the first report (false on a stop request); the
  // report after a cycle; the iteration limit and the stop request after it (true when the
  // run ends, with End set).
  bool StartCycles();
  void EndCycle();
  bool RunEndsAfterCycle();
  // The cycles of a method: each counts itself and runs cycle(), which makes the cycle's
  // moves and returns true when the run ends after it (End set); the run also ends after
  // a cycle when RunEndsAfterCycle says so. False when a terminate request ended it
  // before a cycle (End is meTerminated).
  template <typename F>
  bool RunCycles(F cycle) {
    for (;;) {
      if (TerminateRequest) {
        End = meTerminated;
        return false;
      }
      ++Cycle;
      if (cycle() || RunEndsAfterCycle()) return true;
    }
  }
  // A run that stopped gaining is converged, or stuck when RmsGradient is beyond reason.
  void EndConverged() {
    const bool stuck = RmsGradient > StuckGradient || CycleEnergy > StuckEnergyPerAtom * Terms.AtomCount();
    End = stuck ? meStuck : meConverged;
  }
  // Sets RmsGradient at the atoms' coordinates; returns the energy there.
  double MeasureGradient();
  void OptimiseBond();

  THost& Host;
  TMinimiserReporter* Reporter = nullptr;  // of the run under way
  TEnergySystem Terms;
  TEnergyEvaluator Evaluator;
  TFragmentSearch Search{Terms, Evaluator, Settings};
  bool LbfgsChosen = false;
};
