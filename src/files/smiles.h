#pragma once
// Molecules from SMILES, read and given their first 3-D coordinates by RDKit's C++
// library. This is the one file of Vexa that sees RDKit.

#include <string>

class TAtoms;

// Appends the molecule smiles writes, with every hydrogen, its stereo as written and
// coordinates from RDKit's distance-geometry embedding (ETKDG with a fixed seed, so that
// the same SMILES gives the same coordinates). The atoms get their elements, coordinates
// and formal charges (in Charge), the bonds their Kekulé orders, forced (1, 2 or 3).
// False, with why (RDKit's reason), when the SMILES cannot be read or embedded; atoms are
// then as they were.
bool AppendSmilesMolecule(TAtoms& atoms, const std::string& smiles, std::string& why);
