#pragma once
// Test helpers for the atom store and the element data.

class TAtoms;

// Loads the shipped VEXA.FIG into the application tables (once per test program).
void LoadShippedTables();
// Appends an atom of the element at (x, y, z) and returns its number.
int AddTestAtom(TAtoms& atoms, double x, double y, double z, int element = 6);
