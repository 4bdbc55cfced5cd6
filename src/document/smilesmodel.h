#pragma once
// A molecule from a SMILES string as Vexa builds it: RDKit reads the SMILES and gives the
// first coordinates (files/smiles.h); Vexa types the atoms, charges them from its bond
// increments and minimises the molecule with its own force field.

#include <string>

#include "energy/minimisesettings.h"

class TForceFieldFile;
class THost;
class TMolecule;

// Builds the molecule into model (which should be empty: every atom is minimised). False,
// with why, when the SMILES cannot be read or embedded (model unchanged) or the force field
// cannot be read (the molecule stays as RDKit placed it). The minimiser's messages go to
// host.
bool BuildSmilesModel(TMolecule& model, const std::string& smiles, TForceFieldFile& forceField,
                      const TMinimiserSettings& settings, THost& host, std::string& why);
