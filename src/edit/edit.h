#pragma once
// Editing operations that add and remove atoms, with the geometry of new atoms.

#include <vector>

#include "model/molecule.h"
#include "model/vec3.h"

class TNeighbourLists;

// The length of a new bond from parent to an atom of element: 1.09 angstrom from a carbon
// to a hydrogen, 1.0 from anything else; otherwise the middle of the bonding window.
float NewBondLength(const TMolecule& m, int parent, int element);
// Appends an atom of the given element and type, bonded to parent when parent is not 0,
// then adjusts its hydrogens. Returns the new atom's number.
int AddAtom(TMolecule& m, int parent, int element, int type);
// Appends count hydrogens bonded to atom in the free corners of its shape (see
// NewBondDirections); nothing for atom 0.
void AddHydrogens(TMolecule& m, int atom, int count);
// The same for a sweep over the model, with its neighbour lists, which the new bonds join;
// the rotation centre is left for the sweep to set once.
void AddHydrogens(TMolecule& m, TNeighbourLists& neighbours, int atom, int count);
// With AutoValency on, adds or deletes hydrogens so that an atom of type 1..24 has as many
// bonds as its type's valency.
void AdjustHydrogens(TMolecule& m, int atom);
// Sets the element and type of atom i, then adjusts its hydrogens.
void SetElementAndType(TMolecule& m, int i, int element, int type);
// Deletes atom i and its bonds as one undoable step (nothing for 0).
void DeleteAtom(TMolecule& m, int i);

// The partners of the atom's bonds that are not deleted, in bond order (at most max).
std::vector<int> Neighbours(const TMolecule& m, int atom, int max = 1 << 30);
// The first bond, by number, joining a and b either way, that is not deleted; 0 if none.
int FindLiveBond(const TMolecule& m, int a, int b);
// The first bond, by number, joining a and b either way, deleted bonds included; 0 if none.
int FindBond(const TMolecule& m, int a, int b);
// Adds a bond a-b unless b is 0, a = b or a live bond a-b exists. With AutoValency on the
// two atoms' hydrogens are adjusted and a bond longer than 1.5 angstrom is shortened to it.
void MakeBond(TMolecule& m, int a, int b);
// Deletes bond b as one undoable step; with AutoValency on the two parts first move apart
// to 3 angstrom and the atoms' hydrogens are adjusted.
void DeleteBond(TMolecule& m, int b);
// Deletes every atom carrying a bit of mask, with its bonds, as one undoable step.
void DeleteFlagged(TMolecule& m, std::uint8_t mask);
// Deletes the fragment of atom i as one undoable step (nothing for 0).
void DeleteFragment(TMolecule& m, int i);

// Signed bond numbers name the side that moves: for b > 0 Atom1 stays and Atom2's side
// moves; for b < 0 bond -b's Atom2 stays and Atom1's side moves. A bond in a ring has no
// separate sides and keeps its length.
void SetBondLength(TMolecule& m, int signedBond, float length);
void ChangeBondLength(TMolecule& m, int signedBond, float delta);
// Turns the moving side (or the moving atom's whole fragment) about the bond axis by
// -angle radians, right-handed.
void RotateAboutBond(TMolecule& m, int signedBond, bool wholeFragment, float angle);
// Inverts the configuration at atom c: the branches of its first two neighbours exchange
// their directions.
void ChangeChirality(TMolecule& m, int c);
// Turns the atoms marked with afMark about the axis through centre, right-handed by angle
// radians.
void TurnMarked(TMolecule& m, const TVec3& centre, TVec3 axis, double angle);
// Merges atom a into atom b of the same element: a's fragment moves so that a lands on b,
// a's hydrogens go, its other bonds pass to b.
void FuseAtoms(TMolecule& m, int a, int b);
