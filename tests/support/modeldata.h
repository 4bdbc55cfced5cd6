#pragma once
// Test helpers for the atom store and the element data.

class TAtoms;
struct TFigData;

// The element, residue and type tables of the shipped VEXA.FIG, read on first use. Tests
// that need other tables make a TFigData of their own.
const TFigData& ShippedFig();
// Appends an atom of the element at (x, y, z) and returns its number.
int AddTestAtom(TAtoms& atoms, double x, double y, double z, int element = 6);
