#pragma once
// TMinimiser lowers the molecular-mechanics energy of the marked atoms of a model.
//
// It works on its own copy of the atoms. The energy is the sum of five terms (bond
// stretch, angle bend, torsion, van der Waals, charge-charge) with the parameters of
// "ENERGY.FIG". The search is not gradient-based: it moves one degree of freedom at a time
// (the smaller side of a bond, along or about the bond, or a single ring atom along x, y
// and z) with a one-dimensional line search, cycling over all bonds until the energy
// change of a cycle falls below the convergence criterion. Where it stops so with an RMS
// gradient above LbfgsGradientGoal, L-BFGS cycles take the run on to the minimum.
//
// Large models are minimised by L-BFGS instead (see TMinimiserMethod): a quasi-Newton
// method over all Cartesian coordinates with the analytic gradients of the same five
// terms.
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
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "energy/evaluator.h"
#include "energy/minimiseterms.h"
#include "model/shortstr.h"
#include "model/vec3.h"

class TForceFieldFile;

class TAtoms;
class THost;
struct TAppPreferences;
struct TForceField;

// How a full minimisation moves the atoms. The search is the one-degree-of-freedom
// search; L-BFGS the gradient-based method; automatic takes L-BFGS from LbfgsFromAtoms
// atoms on. The bond optimisation is always the search.
enum TMinimiserMethod { mmAutomatic = 0, mmSearch = 1, mmLbfgs = 2 };
constexpr int LbfgsFromAtoms = 300;
// L-BFGS ends when the root-mean-square gradient is at most this (kcal/mol/angstrom).
constexpr double LbfgsGradientGoal = 0.1;
// L-BFGS steps per reported cycle; a cycle also ends after LbfgsCycleMilliseconds.
constexpr int LbfgsStepsPerCycle = 10;
constexpr int LbfgsCycleMilliseconds = 50;
// L-BFGS also ends when a cycle gains less than the convergence criterion times this.
constexpr double LbfgsCriterionFactor = 0.01;

struct TMinimiserSettings {
  // Term switches; the progress callback may change them between cycles.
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

// Why the set-up failed.
enum TMinimiserSetupError {
  seNone = 0,
  seNoBonds,          // no bonds among the chosen atoms: nothing to minimise
  seBondNotIncluded,  // the bond to optimise is not among the chosen atoms' bonds
  seEnergyFileOpen,   // "ENERGY.FIG" cannot be opened (the user has been told)
  seEnergyFileRead,   // a read error or a count above its limit in "ENERGY.FIG"
};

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
    bool stop = false;
    for (TMinimiserReporter* r : List)
      if (r) stop = r->Started(m) || stop;
    return stop;
  }
  bool CycleEnded(TMinimiser& m) override {
    bool stop = false;
    for (TMinimiserReporter* r : List)
      if (r) stop = r->CycleEnded(m) || stop;
    return stop;
  }
  void Ended(TMinimiser& m) override {
    for (TMinimiserReporter* r : List)
      if (r) r->Ended(m);
  }

 private:
  std::vector<TMinimiserReporter*> List;
};

class TMinimiser {
 public:
  // The host shows the messages of the set-up and of Finish.
  TMinimiser(const TMinimiserSettings& settings, THost& host);
  TMinimiser(const TMinimiser&) = delete;
  TMinimiser& operator=(const TMinimiser&) = delete;

  TMinimiserSettings Settings;
  // Model bond number before Setup, the minimiser's afterwards; 0 = full minimisation.
  int BondToOptimise = 0;

  // Builds atoms, bonds, angles, torsions and the van der Waals pair list from the model
  // atoms that carry afMark and are not deleted, with the parameters of forceField. On
  // failure Error is set and SetupError says why. The model is not changed.
  // Pairs: atoms of a van der Waals class, never two atoms of one angle, within the
  // list's reach of each other.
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

  // The result is written into a model by the editing functions of
  // energy/minimisedatoms.h.

  std::atomic<bool> StopRequest{false};
  std::atomic<bool> TerminateRequest{false};

  // Set-up results.
  bool Error = false;
  TMinimiserSetupError SetupError = seNone;
  int UnknownBonds = 0, UnknownAngles = 0, UnknownTorsions = 0;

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

  // Records, numbered from 1 (slot 0 unused).
  std::vector<TMinAtom> Atoms{1};
  std::vector<TMinBond> Bonds{1};
  std::vector<TMinAngle> Angles{1};
  std::vector<TMinTorsion> Torsions{1};
  int AtomCount() const { return static_cast<int>(Atoms.size()) - 1; }
  int BondCount() const { return static_cast<int>(Bonds.size()) - 1; }
  int AngleCount() const { return static_cast<int>(Angles.size()) - 1; }
  int TorsionCount() const { return static_cast<int>(Torsions.size()) - 1; }
  int PairCount() const { return Evaluator.PairCount(); }
  // The evaluator of the energy (with the pair list) that both methods use.
  const TEnergyEvaluator& EnergyEvaluator() const { return Evaluator; }

  // --- the pieces of the search, public for the tests and the live window ---

  // Energy of the active terms with the switches on; fills the five parts and the total.
  double Energy();
  // The energy at the coordinates as they stand, with a pair list built for them, as the
  // chosen method evaluates it: what a run with no cycles reports. Fills the five parts,
  // the total and RmsGradient.
  double StartingEnergy();
  // The coordinates as one flat array by atom number: atom i at [3 i .. 3 i + 2].
  std::vector<double> Coordinates() const;
  // Energy and gradient (kcal/mol/angstrom, into g, resized) of every term whose switch
  // is on, at coordinates x (as Coordinates gives them); fills the five parts and
  // the total. The pair list is rebuilt first when x is too far from where it was built.
  // At the same coordinates and pairs the energy is the one Energy() gives, up to
  // single-precision rounding.
  double EnergyAndGradient(const std::vector<double>& x, std::vector<double>& g);
  bool PairsCut() const { return Evaluator.PairsCut(); }
  int PairListBuilds() const { return Evaluator.PairListBuilds(); }

  // Energies of single terms at the current coordinates (kcal/mol).
  double BondEnergyOf(int b) const;
  double AngleEnergyOf(int a) const;
  double TorsionEnergyOf(int t) const;

  // Marks the side of bond k that moves (the smaller one, the first atom's on a tie) and
  // returns its size; 0 for a bond in a ring (then nothing is marked).
  int SplitAtBond(int k);
  bool IsMoving(int atom) const { return Moving[static_cast<std::size_t>(atom)] != 0; }
  int MovingCount() const { return MovingTotal; }

  void ActivateAll();
  void ActivateAtom(int i);
  void ActivateBond(int k);
  // The numbers of the active terms (in no particular order).
  std::vector<int> ActiveBonds() const;
  std::vector<int> ActiveAngles() const;
  std::vector<int> ActiveTorsions() const;
  std::vector<int> ActivePairs() const;

  // Moves of the moving set.
  enum TMoveKind { mkTranslate = 1, mkRotate = 2 };
  // Line search along one degree of freedom of the moving set: translate along the unit
  // vector axis, or rotate about it through centre; step in angstrom or radians.
  void LineSearch(TMoveKind kind, const TVec3& axis, const TVec3& centre, float step);
  void FragmentMove(int k);
  void AtomMove(int i);
  // The unit axes of bond k (axis 1 from its second atom to its first).
  void BondAxes(int k, TVec3 (&axes)[3]) const;

  // The energy of the active terms where the moving set stands; stale after every
  // activation, until the next line search has evaluated it.
  double CurrentEnergy = 0;
  bool EnergyStale = true;

 private:
  void Fail(TMinimiserSetupError why);
  // The force field the terms were given their parameters from; null on failure.
  const TForceField* ReadParameters(TForceFieldFile& forceField, bool importCharges);
  void BuildAngles();
  void BuildTorsions();
  void BuildIndexes();

  void Minimise();
  // L-BFGS cycles; afterSearch: the search's run goes on with them, counting on from its
  // cycles, its first report and log table already made and its log left to it to end.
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
    const bool stuck = RmsGradient > StuckGradient || CycleEnergy > StuckEnergyPerAtom * AtomCount();
    End = stuck ? meStuck : meConverged;
  }
  // Sets RmsGradient at the atoms' coordinates; returns the energy there.
  double MeasureGradient();
  void OptimiseBond();
  // Rebuilds the pair list when an atom has moved by half the skin since its last build;
  // the search's view of the pairs (the per-atom index, the pairs across each bond, the
  // move batch) is built again when it is next asked for (IndexPairs).
  void RefreshPairs();
  void IndexPairs();
  int IndexedPairBuild = -1;  // the pair list build the index was made for
  const TMinPair& PairAt(int k) const { return Evaluator.Pairs()[static_cast<std::size_t>(k)]; }
  TTermSwitches Switches() const {
    return {Settings.BondsCalc, Settings.AtomsCalc, Settings.TorsionCalc, Settings.VdwCalc,
            Settings.ChargeCalc};
  }
  // Keeps the parts of an evaluation as the energies of the last evaluation.
  double Keep(const TEnergyParts& e);
  void SetCoordinates(const std::vector<double>& x);
  void SpaceHunt(const TVec3& axis, const TVec3& centre);
  // The moving atoms that some active term names: the only ones a probe must place. They
  // depend on the active terms and the moving set alone, so they are collected again only
  // after either has changed.
  void CollectProbeAtoms();
  bool ProbeAtomsCurrent = false;
  // Places those atoms at position x of the current move in the probe copy only;
  // Commit moves every moving atom's coordinates; Restore puts the probe copy back.
  void Place(float x);
  void Commit(float x);
  void RestoreMoving();
  void ClearMoving();
  void SetMoving(int atom);

  THost& Host;
  TMinimiserReporter* Reporter = nullptr;  // of the run under way
  bool NonFinite = false;

  // Single-precision copy of the coordinates that the energy loops read; it differs from
  // the coordinates only inside a line search, for the moving atoms.
  std::vector<TProbePoint> Probe;
  std::vector<char> TorsionLive;  // torsions that can give energy

  // Per-atom lists of the terms that name an atom, as offsets into one array each.
  struct TAtomIndex {
    std::vector<int> Start, Items;
    const int* begin(int atom) const { return Items.data() + Start[static_cast<std::size_t>(atom)]; }
    const int* end(int atom) const { return Items.data() + Start[static_cast<std::size_t>(atom) + 1]; }
  };
  TAtomIndex AtomBonds, AtomAngles, AtomTorsions, AtomPairs;

  TEnergyEvaluator Evaluator;
  TTermBatches MoveTerms;
  const TTermBatches* Active = &MoveTerms;

  // Move state.
  std::vector<char> Moving;
  std::vector<int> MovingAtoms;
  int MovingTotal = 0;
  std::vector<int> ProbeAtoms;
  int ProbeTotal = 0;
  // The moving side of each bond once found: SplitStart < 0 until then, and after the
  // budget of MaxSplitItems atom numbers is spent.
  int SearchSplit(int k);
  static constexpr std::size_t MaxSplitItems = std::size_t(1) << 22;
  std::vector<int> SplitStart, SplitSize, SplitItems;
  // The bond whose kept moving side is the moving set (0: none), and for each bond the
  // pairs across its split once gathered, in the order ActivateBond gathers them:
  // PairCacheStart < 0 until then, and after the budget of MaxSplitItems is spent.
  int MovingSplitOf = 0;
  std::vector<int> PairCacheStart, PairCacheSize, PairCacheItems;
  // The two-sided breadth-first search of SplitAtBond.
  struct TSide {
    int Start, Stamp;
    int* Queue;
    int Head = 0, Tail = 0;
  };
  std::vector<int> Visit, SideQueue[2];
  int VisitStamp = 0;
  int NextStamp();  // a value no Visit entry holds yet
  TMoveKind MoveKind = mkTranslate;
  TVec3 MoveAxis, MoveCentre;
  double Rotation[3][3] = {};  // rotation of the last placed angle
  std::vector<char> MovedSingly;

  bool LbfgsChosen = false;
};
