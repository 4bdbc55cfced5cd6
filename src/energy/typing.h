#pragma once
// Force-field atom types from elements and bonding ("Autotype"). The sign of a type marks
// the double-bond pattern of conjugated chains, which EffectiveBondOrder reads.

class TAtoms;

// Recomputes AtomType of every atom: 1..29 for the rules, 99 where no rule fits. Only
// bonds that are not deleted take part.
void AssignAtomTypes(TAtoms& atoms);
