#pragma once
// The system of terms a minimisation works on, built once from the marked atoms of a
// model: the atoms with their types, charges and coordinates, the bonds, the angles every
// pair of an atom's neighbours makes, the torsions about every bond, each term with its
// parameters from "ENERGY.FIG" (or defaults, counted as unknown). Atom charges are the
// model's (imported) or the sum of the bond increments.
//
// Records are numbered from 1 (slot 0 unused); atom numbers are the system's, in the
// order of the model's atoms.

#include <vector>

#include "energy/minimiseterms.h"

class TAtoms;
class TForceFieldFile;
class THost;
struct TForceField;

// Why the set-up failed.
enum TMinimiserSetupError {
  seNone = 0,
  seNoBonds,          // no bonds among the chosen atoms: nothing to minimise
  seBondNotIncluded,  // the bond to optimise is not among the chosen atoms' bonds
  seEnergyFileOpen,   // "ENERGY.FIG" cannot be opened (the user has been told)
  seEnergyFileRead,   // a read error or a count above its limit in "ENERGY.FIG"
};

// What building a system gave: seNone, with the force field that gave the parameters
// (its van der Waals table serves the pair list), or why it failed.
struct TSystemBuild {
  TMinimiserSetupError Error = seNone;
  const TForceField* Parameters = nullptr;
};

class TEnergySystem {
 public:
  // Builds the system anew from the model atoms that carry afMark and are not deleted,
  // and the bonds between them that are not deleted. bondToOptimise: a model bond number
  // in, the system's number of that bond out (0 for none). The host is told when
  // "ENERGY.FIG" cannot be opened; the model is not changed.
  TSystemBuild Build(const TAtoms& model, bool importCharges, TForceFieldFile& forceField, THost& host,
                     int& bondToOptimise);

  std::vector<TMinAtom> Atoms{1};
  std::vector<TMinBond> Bonds{1};
  std::vector<TMinAngle> Angles{1};
  std::vector<TMinTorsion> Torsions{1};
  // Torsions that can give energy: a multiplicity of 1 to 10 about two atoms of a type
  // below 100.
  std::vector<char> TorsionLive{0};
  int UnknownBonds = 0, UnknownAngles = 0, UnknownTorsions = 0;

  int AtomCount() const { return static_cast<int>(Atoms.size()) - 1; }
  int BondCount() const { return static_cast<int>(Bonds.size()) - 1; }
  int AngleCount() const { return static_cast<int>(Angles.size()) - 1; }
  int TorsionCount() const { return static_cast<int>(Torsions.size()) - 1; }

  // The coordinates as one flat array by atom number: atom i at [3 i .. 3 i + 2].
  std::vector<double> Coordinates() const;
  void SetCoordinates(const std::vector<double>& x);
  // The coordinates in single precision, as the search's energy loops read them.
  std::vector<TProbePoint> ProbePoints() const;

  // Energies of single terms at the coordinates (kcal/mol), in single precision as the
  // search sums them.
  double BondEnergyOf(int b) const;
  double AngleEnergyOf(int a) const;
  double TorsionEnergyOf(int t) const;

 private:
  TSystemBuild ReadParameters(TForceFieldFile& forceField, bool importCharges, THost& host);
  void BuildAngles();
  void BuildTorsions();
};
