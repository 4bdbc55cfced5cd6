#pragma once
// Editing operations that add and remove atoms, with the geometry of new atoms.

#include "model/molecule.h"
#include "model/vec3.h"

// Three unit vectors for placing new atoms around an atom, from its first three
// neighbours: u points away from the neighbours, v and w complete the frame.
struct TLocalFrame {
  TVec3f U, V, W;
};
TLocalFrame LocalFrame(const TMolecule& m, int atom);

// Appends an atom of the given element and type, bonded to parent when parent is not 0,
// then adjusts its hydrogens. Returns the new atom's number.
int AddAtom(TMolecule& m, int parent, int element, int type);
// Append two or three hydrogens bonded to atom (nothing for atom 0).
void Add2Hydrogens(TMolecule& m, int atom);
void Add3Hydrogens(TMolecule& m, int atom);
// With AutoValency on, adds or deletes hydrogens so that an atom of type 1..24 has as many
// bonds as its type's valency.
void AdjustHydrogens(TMolecule& m, int atom);
// Deletes atom i and its bonds as one undoable step (nothing for 0).
void DeleteAtom(TMolecule& m, int i);
