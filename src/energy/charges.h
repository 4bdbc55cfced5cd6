#pragma once
// Partial charges from the bond charge increments of "ENERGY.FIG": an atom's charge is the
// sum of the increments of its bonds, with no scaling and no neutralisation.

#include <cstdint>
#include <string>

class TAtoms;
class TForceFieldFile;
class THost;

// Charges of the atoms marked with afMark; the others keep theirs. Each live bond whose first
// atom is marked adds its increments to both atoms. Ends with message 127, or 128 followed by
// the first bonds that found no parameters, each with its atoms' numbers and types; when the
// file cannot be opened or read, message 501, 512 or 522 and no charge changes. afMark is
// cleared on every atom and bond in every case. False on a failure of the file.
bool CalculateCharges(TAtoms& atoms, TForceFieldFile& forceField, THost& host);
// Types every atom (AssignAtomTypes) and gives each its charge as above: what a command
// that charges a whole model does.
bool TypeAndCharge(TAtoms& atoms, TForceFieldFile& forceField, THost& host);

// What the charges depend on: the live atoms' elements and types and the live bonds with
// their orders (not the coordinates, the charges themselves or the selection). Two equal
// keys say that charges calculated at one still hold at the other.
std::uint64_t ChargeInputsKey(const TAtoms& atoms);
