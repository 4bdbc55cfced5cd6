#pragma once
// Finer parameter types than the atom types, for the parameter look-up only.
//
// The atom types say what an atom is from its element and neighbour count. Some atoms need
// more for their parameters: the carbon of a carboxylate, whose two oxygens share the
// charge; the oxygen of an acid, ester, phenol or enol, whose hydrogen is more acidic
// than an alcohol's; and the atoms of aromatic five-membered rings (pyrrole, imidazole, thiazole,
// furan, the five-ring of purines), whose bonds are neither the single nor the double
// bonds of their Kekule structure and whose angles are those of a regular pentagon. In
// the ring, the atom that gives the ring two pi electrons (the NH of pyrrole, the S of
// thiazole) is the donor; its ring neighbours are alpha, the two others beta.
//
// The numbers sit above the atom types (1..29), where no atom type is, so only the
// parameter file names them. An atom of the benzene-like type 3 keeps its type: its
// bonds are those of the six-ring it also belongs to.

#include <vector>

#include "energy/forcefield.h"

class TAtoms;

enum TFineType {
  ftNone = 0,
  ftCarboxylateCarbon = 30,  // a carbon with two oxygens of type 24
  ftRing5CarbonAlpha = 31,
  ftRing5CarbonBeta = 32,
  ftRing5NitrogenDonor = 33,  // pyrrole-like: three neighbours, no double bond
  ftRing5NitrogenAlpha = 34,  // pyridine-like: two neighbours
  ftRing5NitrogenBeta = 35,
  ftRing5Sulfur = 36,  // the donor S of thiophene or thiazole
  ftRing5Oxygen = 37,  // the donor O of furan or oxazole
  ftAcidOxygen = 38,   // the single-bonded O of an acid or ester, on a carbonyl carbon
  ftEnolOxygen = 39,   // the O of a phenol or enol, on another sp2 carbon
};

// The look-up key of every atom (index 0 unused): its absolute atom type and its finer
// type. Reads the atom types, the live bonds and their effective orders.
std::vector<TParamKey> ParameterKeys(const TAtoms& atoms);
