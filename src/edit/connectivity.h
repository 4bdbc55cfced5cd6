#pragma once
// The model-wide checks and repairs of the Calculate menu: bond lengths against the
// element radii, bonds from the coordinates, and hydrogens for every atom's valency. They
// skip atoms and bonds that are excluded, hidden or deleted, and ask the user through the
// host. Each returns false when the user cancelled (what changed before stays changed).

#include <string>

#include "model/molecule.h"

class THost;

// "Atom" with the number in a field of 4, a blank, the element symbol and the atom name,
// cut to 12 characters: the atom lines of the questions.
std::string AtomDescription(const TAtoms& m, int i);

// Offers to delete every bond whose length is outside the bonding window of its atoms'
// radii, then shows message 115.
bool CheckBondLengths(TMolecule& m, THost& host);

// Bonds every pair of atoms at a bonding distance that no bond joins yet: asking about each
// one, or silently when automatic. In both modes atoms closer than the window are
// reported, and two of the same element may be fused. Ends with message 115.
// Atoms numbered below firstAtom are left out (a file merged into a model bonds only its
// own atoms). With askLimit 0 or more, the pairs too close after that many questions are
// left as they are, unasked, and counted in one message (for runs nobody answers).
bool FindBonds(TMolecule& m, bool automatic, THost& host, int firstAtom = 1, int askLimit = -1);
// The same by testing every pair, in the same order, for checking the fast one.
bool FindBondsAllPairs(TMolecule& m, bool automatic, THost& host);

// Adds or removes hydrogens so that every atom has as many bonds as its type (or its
// element's usual type) takes. Ends with the status text "Fill Valencies finished".
void FillValencies(TMolecule& m, THost& host);
