#pragma once
// The energy of a system of terms built once (atoms, bonds, angles, torsions with their
// parameters), at any coordinates: the five parts, and the gradient when asked. It owns
// the van der Waals pair list: every pair when there are at most AllPairsUpTo of them,
// otherwise the pairs within the cut-off plus a skin, from a cell list that is built
// again once an atom has moved by half the skin.
//
// Two kernels serve the two methods: single precision over a batch of terms at probe
// points (the search, which sums only the terms a move can change), and double precision
// with the gradient over every term (L-BFGS). At the same coordinates and pairs they agree
// up to single-precision rounding.

#include <vector>

#include "energy/cellpairs.h"
#include "energy/energysystem.h"
#include "energy/minimisegradient.h"
#include "energy/minimiseterms.h"

struct TForceField;

// Which of the five terms count.
struct TTermSwitches {
  bool Bonds = true, Angles = true, Torsions = true, Vdw = true, Charges = true;
  bool operator==(const TTermSwitches&) const = default;
};

// The parts of one evaluation (kcal/mol).
struct TEnergyParts {
  double Bond = 0, Angle = 0, Torsion = 0, Vdw = 0, Charge = 0, Total = 0;
};

// How pairs are listed: every pair when there are at most AllPairsUpTo; otherwise pairs
// closer than Cutoff (angstrom) count, switched off smoothly from SwitchStart, and the
// list holds the pairs within Cutoff + Skin. Charge energies carry the dielectric factor.
struct TPairRules {
  int AllPairsUpTo = 2000000;
  double Cutoff = 8.0, SwitchStart = 7.0, Skin = 0.6;
  double Dielectric = 1.0;
};

class TEnergyEvaluator {
 public:
  // Takes every bond, angle and live torsion of the system into the full batch. With vdw (the force field's
  // van der Waals table; null for fewer than four atoms), atoms of a van der Waals class pair up, except two
  // atoms of one angle; the list is built at the first RefreshPairs.
  void Prepare(const TEnergySystem& system, const TForceField* vdw, const TPairRules& rules);

  // Builds the pair list at x (flat, atom i at [3 i .. 3 i + 2]) when there is none yet or
  // an atom has moved by half the skin since; true when it was built.
  bool RefreshPairs(const double* x);

  // The energy of the terms of a batch (the full one, or a move's) at the points p.
  TEnergyParts Energy(const TTermBatches& terms, const TProbePoint* p, const TTermSwitches& on) const;
  // The energy and gradient (into g, resized to x's size) of every term at x; the pair
  // list is refreshed first.
  TEnergyParts EnergyAndGradient(const std::vector<double>& x, std::vector<double>& g,
                                 const TTermSwitches& on);

  const TTermBatches& AllTerms() const { return All; }
  // The listed pairs, numbered from 1 (slot 0 unused), in the order of AllTerms().Pairs.
  const std::vector<TMinPair>& Pairs() const { return PairList; }
  int PairCount() const { return static_cast<int>(PairList.size()) - 1; }
  // True when pairs are cut off; the switch the pair energies are multiplied by (none
  // when every pair counts); the number of list builds.
  bool PairsCut() const { return CutOff; }
  TPairSwitch PairSwitch() const {
    return CutOff ? TPairSwitch{Rules.SwitchStart, Rules.Cutoff} : TPairSwitch{};
  }
  int PairListBuilds() const { return CellList.Builds; }

 private:
  void BuildPairs(const double* x);

  TTermBatches All;
  TPairRules Rules;
  bool PairsInUse = false;  // four atoms or more
  bool CutOff = false;
  TCellPairList CellList;
  std::vector<TMinPair> PairList{1};
  std::vector<int> PairFirst, PairSecond;
  // What gives a pair its parameters: each atom's van der Waals class and charge, and the
  // table of the classes.
  std::vector<int> VdwClass;
  std::vector<float> Charge;
  std::vector<float> ClassRadius, ClassWell;  // ClassWell[ci * ClassStride + cj]
  int ClassStride = 0;
};
