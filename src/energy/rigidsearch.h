#pragma once
// Rigid-body moves of the separate molecules ("fragments") of one model, shared by
// superposition and docking: each molecule in turn is turned about its own centre and slid
// along three axes, one degree of freedom at a time, each by a line search on an objective
// (the squared distances of paired atoms, or an intermolecular energy) plus a weak
// cohesion term that draws the molecule towards the centre of the others. The atoms move
// in place.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "energy/forcefield.h"
#include "model/atoms.h"
#include "model/vec3.h"

class TRigidSearch {
 public:
  static constexpr int MaxFragments = 16;  // atoms of further molecules never move

  explicit TRigidSearch(TAtoms& atoms) : Atoms(atoms) {}
  virtual ~TRigidSearch() = default;

  // Numbers the molecules 1..16 in the order of their first atoms (0: none, for deleted
  // atoms and the molecules beyond the 16th) and sums their atoms, centres and charges;
  // counts the molecules left out.
  void SetupFragments();
  // The moves of one fragment: line searches turning it about its three axes and, with
  // translate, sliding it along axes 2, 3 and 1.
  void MoveFragment(int f, bool translate);

  int FragmentCount = 0;
  // The live molecules beyond the 16th and their atoms: they neither move nor count in
  // any energy. The limit bounds a run's work (every cycle moves every molecule against
  // all the others), which a crystal structure's hundreds of waters would otherwise swell.
  int LeftOutMolecules = 0, LeftOutAtoms = 0;
  std::vector<std::uint8_t> FragmentOf;  // per atom, index 0 unused
  struct TFragment {
    int Count = 0;
    TVec3 Centre;  // for the whole (index 0), the sum of the fragments' coordinate sums
    double Charge = 0;
  };
  std::array<TFragment, MaxFragments + 1> Fragments{};
  double Objective = 1.0e20;  // the value at the end of the last line search
  bool Stale = true;          // Objective is not the value at the present place

 protected:
  // The objective at the present coordinates, without the cohesion term.
  virtual double Value() = 0;
  // Builds the axes and the cohesion factor of fragment f; axis 1 points from the centre of
  // the rest to f's centre unless given.
  void BuildFrame(int f, const TVec3* firstAxis = nullptr);
  // One line search along or about an axis (kinds 1-3 translate along axes 1-3, 4-6 turn
  // about them); the fragment ends at the best place found.
  void Search(int kind, float step);
  // Called after every evaluation of a line search with its position, and at its end with
  // the position it settled on, so that a subclass can keep what it needs of that point.
  virtual void Evaluated(float position) { (void)position; }
  virtual void Settled(float position) { (void)position; }
  double Cohesion() const;

  TAtoms& Atoms;
  std::vector<std::vector<int>> Members;  // the atoms of each fragment, in index order
  // What each fragment turns about: its centre, unless a run chooses an atom.
  std::array<TVec3, MaxFragments + 1> Pivots{};
  int Moving = 0;  // the fragment of the present frame
  TVec3 RestCentre;
  double CohesionFactor = 0;
  std::array<TVec3, 3> Axes{};

 private:
  void Translate(const TVec3& d);
  void Turn(const TVec3& axis, double angle);
};

// Superposition: the objective is the sum of the squared distances of the paired atoms.
class TSuperposer : public TRigidSearch {
 public:
  static constexpr int MaxPairs = 20;
  using TRigidSearch::TRigidSearch;
  std::vector<std::pair<int, int>> Pairs;  // at most MaxPairs are used
  double MinFall = 1.0e-4;
  // Moves every fragment in turn for at most 40 cycles, stopping from cycle 6 on when the
  // objective fell by less than MinFall in a cycle; betweenFragments runs after each
  // fragment's moves (the window redraws and takes its messages there). The cycles used.
  // MinFall is in square angstroms: a fall of 0.01 would end fits of three pairs while
  // they were still 0.05 A apart, and the molecules' far atoms several times that.
  int Fit(const std::function<void()>& betweenFragments = {});
  double PairDistanceSum() const;

 protected:
  double Value() override { return PairDistanceSum(); }
};

// The energy parts of docking, in kcal/mol.
struct TDockEnergy {
  double Vdw = 0, Charge = 0, Cohesion = 0, Sum = 0;
};

// Docking: the objective is the van der Waals and charge energy between the moving
// molecule and all others.
class TDock : public TRigidSearch {
 public:
  static constexpr int MaxPairs = 4062;
  enum TMode { dmDock = 1, dmAlongVector = 3 };

  TDock(TAtoms& atoms, const TForceField& vdwTable) : TRigidSearch(atoms), Table(vdwTable) {}

  TMode Mode = dmDock;
  int AtomA = 0, AtomB = 0;  // the vector of dmAlongVector: B's molecule moves along B to A
  int MaxCycles = 40;
  // After the setup and after every cycle; returns true to stop the run.
  std::function<bool(const TDock&)> OnProgress;
  // Runs the cycles; false when there are fewer than two molecules (nothing moves).
  bool Run();

  // The interaction energy of fragment f with the others, over a fresh pair list (after
  // SetupFragments).
  double Energy(int f, TDockEnergy* parts = nullptr);

  TDockEnergy Best;       // the parts where the last line search settled
  int Cycle = 0;          // the cycle under way, from 1
  bool Done = false;      // the run has converged or used its cycles
  bool PairsCut = false;  // the pair list overflowed at least once in this run
  double CutOff = 15.0;   // where the pair list is cut when full

 protected:
  double Value() override { return PairEnergy(&Last); }
  void Evaluated(float position) override;
  void Settled(float position) override;

 private:
  // The atom pairs between fragment f and the others, cut down to the nearest when the
  // list would pass MaxPairs.
  void BuildPairs(int f);
  double PairEnergy(TDockEnergy* parts = nullptr) const;

  struct TPair {
    int I, J;
    float RStar, Epsilon;
  };
  const TForceField& Table;
  std::vector<int> Classes;
  std::vector<TPair> Pairs;
  TDockEnergy Last;  // the parts of the last evaluation
  // The parts at each place the line search under way has tried.
  std::vector<std::pair<float, TDockEnergy>> Tried;
};

// The interaction energy of the molecule of atom (fragment 1 when 0, or when the atom is in
// no fragment) with all other molecules, in kcal/mol.
double IntermolecularEnergy(TAtoms& atoms, int atom, const TForceField& vdwTable,
                            TDockEnergy* parts = nullptr);
