#pragma once
// Where new atoms go around an atom: the free corners of the tetrahedron, triangle or line
// that its type spreads its bonds (and lone pairs) over, with the bonds it already has in
// their corners.

#include <vector>

#include "model/atoms.h"
#include "model/vec3.h"

// The live bonds of every atom, in bond order; built once for a sweep over the model and
// kept up to date as the sweep adds bonds.
class TNeighbourLists {
 public:
  struct TEntry {
    int Atom, Bond;  // the partner, and the bond to it
  };
  explicit TNeighbourLists(const TAtoms& m);
  const std::vector<TEntry>& Of(int atom) const { return Lists[static_cast<std::size_t>(atom)]; }
  void AddBond(int a, int b, int bond);

 private:
  std::vector<std::vector<TEntry>> Lists;
};

// The type an atom without one (or an untypable one) is taken to have: its element's usual
// one, so that a carbon takes four bonds.
int UsualType(int element);
// The type the valency and shape of atom come from: its own, or its element's usual one.
int EffectiveType(const TAtoms& m, int atom);

// Unit vectors from atom towards count new partners: the free corners of its shape (109.5
// degrees apart for a tetrahedral type, 120 for a trigonal one; tetrahedral whenever the
// bonds would not fit the type's shape). A new bond beside a single one is turned anti to a
// partner of that neighbour. Past the corners, each further direction points away from
// all the bonds so far.
std::vector<TVec3> NewBondDirections(const TAtoms& m, const TNeighbourLists& neighbours, int atom, int count);
