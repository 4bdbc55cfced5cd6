#pragma once
// The bond orders and formal charges that other programs' files state outright. The model
// keeps forced orders and the double-bond pattern of its atom types (EffectiveBondOrder),
// which leaves the double bonds of aromatic rings, carboxylates and nitro groups to the
// types; other formats need them placed.

#include <cstdint>
#include <vector>

class TAtoms;

// Orders 1, 2 or 3 for bonds 1..BondCount (entry 0 unused; bonds sharing a bit with
// excludeMask get 0): the effective order, then double bonds placed, as a maximum
// matching over the bonds between them, on the atoms whose type asks for a double bond
// they do not have and whose valence leaves room for one (aromatic carbons, sp2 nitrogen,
// a carboxylate's oxygens...).
std::vector<int> KekuleBondOrders(const TAtoms& atoms, std::uint8_t excludeMask);

// The formal charges of atoms 1..AtomCount (entry 0 unused) with these orders (bonds
// left out have order 0): a whole-number charge an atom carries (as MDL files give them),
// otherwise the one its valence shows (nitrogen with four bonds +1, oxygen or sulphur
// with one bond -1, oxygen with three +1). In a structure without hydrogen atoms, an atom
// whose type asks for more bonds than it has (a hydroxyl oxygen) lacks a hydrogen, not an
// electron.
std::vector<int> FormalCharges(const TAtoms& atoms, const std::vector<int>& orders);
