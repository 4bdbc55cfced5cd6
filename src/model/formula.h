#pragma once
// The molecular formula of a model, in Hill order.

#include <string>

class TAtoms;

// Carbon first, then hydrogen, then the other elements alphabetically; without carbon,
// all alphabetically. Deleted atoms are not counted; unknown elements count as "X".
// "" for a model without atoms.
std::string MolecularFormula(const TAtoms& atoms);
