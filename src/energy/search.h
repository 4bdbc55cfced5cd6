#pragma once
// The search: it lowers the energy by moving one degree of freedom at a time. For a bond
// outside rings the smaller side moves rigidly: along the bond, about it, and about two
// axes across it through either end; for a ring bond each of its atoms moves alone along
// x, y and z. Each motion is a one-dimensional line search that sums only the terms the
// motion can change (the active terms).
//
// It moves the atoms of a system, evaluated by an evaluator that it shares with whoever
// else works on them. Between line searches the coordinates are also kept as single-
// precision probe points; during one, the probe points of the moving atoms stand at the
// position being tried.

#include <vector>

#include "energy/energysystem.h"
#include "energy/evaluator.h"
#include "energy/minimisesettings.h"
#include "model/vec3.h"

class TFragmentSearch {
 public:
  // The settings' term switches are read at every evaluation, the space hunt at every
  // fragment move.
  TFragmentSearch(TEnergySystem& system, TEnergyEvaluator& evaluator, const TMinimiserSettings& settings)
      : System(system), Evaluator(evaluator), Settings(settings) {}
  TFragmentSearch(const TFragmentSearch&) = delete;
  TFragmentSearch& operator=(const TFragmentSearch&) = delete;

  // Makes ready for the system and evaluator as they were built.
  void Prepare();

  // The energy of the active terms with their switches on, at the probe points; the parts
  // of the last evaluation.
  double Energy();
  TEnergyParts Parts;
  // Builds the pair list again where the atoms stand when an atom has moved by half the
  // skin since the last build (then every term is active).
  void RefreshPairs();
  // Takes up coordinates that another method has given the system's atoms.
  void CoordinatesChanged();

  // A cycle over every bond: the fragment move of each bond outside rings, the single
  // moves of each ring atom (once). cycle is the run's cycle number (the space hunt
  // replaces the rotation about the bond every fifth cycle).
  void MoveEveryBond(int cycle);
  // Marks the side of bond k that moves (the smaller one, the first atom's on a tie) and
  // returns its size; 0 for a bond in a ring (then nothing is marked).
  int SplitAtBond(int k);
  bool IsMoving(int atom) const { return Moving[static_cast<std::size_t>(atom)] != 0; }
  int MovingCount() const { return MovingTotal; }
  // The moves of bond k's moving side, and of atom i alone.
  void FragmentMove(int k, int cycle);
  void AtomMove(int i);

  void ActivateAll();
  void ActivateAtom(int i);
  void ActivateBond(int k);
  // The numbers of the active terms (in no particular order).
  std::vector<int> ActiveBonds() const;
  std::vector<int> ActiveAngles() const;
  std::vector<int> ActiveTorsions() const;
  std::vector<int> ActivePairs() const;

  // Line search along one degree of freedom of the moving set: translate along the unit
  // vector axis, or rotate about it through centre; step in angstrom or radians.
  enum TMoveKind { mkTranslate = 1, mkRotate = 2 };
  void LineSearch(TMoveKind kind, const TVec3& axis, const TVec3& centre, float step);
  // The unit axes of bond k (axis 1 from its second atom to its first).
  void BondAxes(int k, TVec3 (&axes)[3]) const;

  // The energy of the active terms where the moving set stands; stale after every
  // activation, until the next line search has evaluated it.
  double CurrentEnergy = 0;
  bool EnergyStale = true;
  // True once a line search met an energy that is not a finite number; no move is made
  // after that until it is cleared.
  bool MetNonFinite() const { return NonFinite; }
  void ClearNonFinite() { NonFinite = false; }

 private:
  void SpaceHunt(const TVec3& axis, const TVec3& centre);
  void BuildIndexes();
  // The search's view of the pairs (the per-atom index, the pairs across each bond, the
  // move batch), built again when it is next asked for after the list was.
  void IndexPairs();
  int IndexedPairBuild = -1;  // the pair list build the index was made for
  const TMinPair& PairAt(int k) const { return Evaluator.Pairs()[static_cast<std::size_t>(k)]; }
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

  TEnergySystem& System;
  TEnergyEvaluator& Evaluator;
  const TMinimiserSettings& Settings;
  bool NonFinite = false;

  // Single-precision copy of the coordinates that the energy loops read; it differs from
  // the coordinates only inside a line search, for the moving atoms.
  std::vector<TProbePoint> Probe;

  // Per-atom lists of the terms that name an atom, as offsets into one array each.
  struct TAtomIndex {
    std::vector<int> Start, Items;
    const int* begin(int atom) const { return Items.data() + Start[static_cast<std::size_t>(atom)]; }
    const int* end(int atom) const { return Items.data() + Start[static_cast<std::size_t>(atom) + 1]; }
  };
  TAtomIndex AtomBonds, AtomAngles, AtomTorsions, AtomPairs;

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
};
