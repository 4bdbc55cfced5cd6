#include "edit/newbonds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "model/elemdata.h"

namespace {

constexpr double Tiny = 1.0e-20;
// Cosine and sine of the angle between a tetrahedral corner and the bisector of two others
// (54.74 degrees), and of a corner and the axis opposite a fourth (70.53 degrees).
constexpr double HalfTetrahedralCos = 0.5773502691896258, HalfTetrahedralSin = 0.816496580927726;
constexpr double ThirdCos = 1.0 / 3, ThirdSin = 0.9428090415820634;
constexpr double Cos120 = -0.5, Sin120 = 0.8660254037844386;

// Corners (bonds and lone pairs) of each type's shape, by type number: 4 tetrahedral, 3
// trigonal, 2 linear. A hydrogen's new partner goes straight across it.
constexpr std::array<int, MaxAtomType + 1> Corners = {
    4,  // untyped
    4, 3, 3, 2, 4, 4, 2, 3, 3,
    4,  // C sp3, C sp2, C arom, C sp, N+ sp3, N sp3, N azide, N sp2, N amide, O sp3
    3, 4, 3, 4, 2, 4, 4, 4, 4,
    3,                          // O sp2, S sp3, S sp2, P sp3, H, F, Cl, Br, I, C+
    3, 3, 2, 3, 4, 4, 4, 3, 4,  // N+ sp2, O nitro, N sp, O- carb, O water, S oxide, P phos, B sp2, other
};

TVec3 Unit(const TVec3& v) { return Normalised(v, Tiny); }
bool Degenerate(const TVec3& v) { return Dot(v, v) < 1.0e-6; }

// Some unit vector at right angles to u.
TVec3 AnyPerpendicular(const TVec3& u) {
  const TVec3 other = std::abs(u.X) < 0.9 ? TVec3{1, 0, 0} : TVec3{0, 1, 0};
  return Unit(Cross(u, other));
}

// A unit vector at right angles to u (atom to its neighbour x) on the side away from x's
// first other partner: a new bond leaning that way is anti to it.
TVec3 AntiReference(const TAtoms& m, const TNeighbourLists& n, int atom, int x, const TVec3& u) {
  for (const TNeighbourLists::TEntry& e : n.Of(x)) {
    if (e.Atom == atom) continue;
    const TVec3 side = m.Position(e.Atom) - m.Position(x);
    const TVec3 across = side - u * Dot(side, u);
    if (!Degenerate(across)) return Unit(-across);
  }
  return AnyPerpendicular(u);
}

// The free corners of a shape whose other corners hold the unit bond vectors b, in the
// order they are taken; reference (at right angles to a single bond) turns them about it.
std::vector<TVec3> FreeCorners(const std::vector<TVec3>& b, int shape, const TVec3& reference) {
  switch (b.size()) {
    case 0:
      if (shape == 4) {
        const double s = HalfTetrahedralCos;
        return {{s, s, s}, {s, -s, -s}, {-s, s, -s}, {-s, -s, s}};
      }
      if (shape == 3) return {{1, 0, 0}, {Cos120, Sin120, 0}, {Cos120, -Sin120, 0}};
      return {{1, 0, 0}, {-1, 0, 0}};
    case 1: {
      const TVec3 axis = -b[0], p = reference, q = Unit(Cross(b[0], p));
      if (shape == 2) return {axis};
      if (shape == 3) return {axis * 0.5 + p * Sin120, axis * 0.5 - p * Sin120};
      std::vector<TVec3> corners;
      for (double turn : {0.0, 2 * M_PI / 3, -2 * M_PI / 3})
        corners.push_back(axis * ThirdCos + (p * std::cos(turn) + q * std::sin(turn)) * ThirdSin);
      return corners;
    }
    case 2: {
      TVec3 bisector = -(b[0] + b[1]);
      if (Degenerate(bisector)) bisector = AnyPerpendicular(b[0]);
      bisector = Unit(bisector);
      if (shape == 3) return {bisector};
      if (shape != 4) return {};
      const TVec3 normal = Unit(Cross(b[0], bisector));
      return {bisector * HalfTetrahedralCos + normal * HalfTetrahedralSin,
              bisector * HalfTetrahedralCos - normal * HalfTetrahedralSin};
    }
    case 3: {
      if (shape != 4) return {};
      const TVec3 away = -(b[0] + b[1] + b[2]);
      return {Degenerate(away) ? Unit(Cross(b[1] - b[0], b[2] - b[0])) : Unit(away)};
    }
    default:
      return {};
  }
}

}  // namespace

TNeighbourLists::TNeighbourLists(const TAtoms& m) : Lists(static_cast<std::size_t>(m.AtomCount) + 1) {
  for (int b = 1; b <= m.BondCount; ++b)
    if (!IsDeleted(m.Bonds[b].Flags)) AddBond(m.Bonds[b].Atom1, m.Bonds[b].Atom2, b);
}

void TNeighbourLists::AddBond(int a, int b, int bond) {
  const std::size_t needed = static_cast<std::size_t>(std::max(a, b)) + 1;
  if (Lists.size() < needed) Lists.resize(needed);
  Lists[static_cast<std::size_t>(a)].push_back({b, bond});
  Lists[static_cast<std::size_t>(b)].push_back({a, bond});
}

int UsualType(int element) {
  static constexpr std::pair<int, int> Types[] = {{6, 1},   {7, 8},   {8, 11},  {9, 16}, {15, 14},
                                                  {16, 12}, {17, 17}, {35, 18}, {53, 19}};
  for (const auto& [e, type] : Types)
    if (e == element) return type;
  return 15;
}

int EffectiveType(const TAtoms& m, int atom) {
  const int type = std::abs(m.Atoms[atom].AtomType);
  return type >= 1 && type <= MaxAtomType ? type : UsualType(m.Atoms[atom].Element);
}

std::vector<TVec3> NewBondDirections(const TAtoms& m, const TNeighbourLists& neighbours, int atom,
                                     int count) {
  const TVec3 centre = m.Position(atom);
  std::vector<TVec3> bonds;
  int firstPartner = 0;
  for (const TNeighbourLists::TEntry& e : neighbours.Of(atom)) {
    const TVec3 d = m.Position(e.Atom) - centre;
    if (Degenerate(d)) continue;  // a partner on the atom gives no direction
    bonds.push_back(Unit(d));
    if (firstPartner == 0) firstPartner = e.Atom;
  }
  const int have = static_cast<int>(bonds.size());
  const int shape =
      std::max(Corners[static_cast<std::size_t>(EffectiveType(m, atom))], std::min(have + count, 4));
  const TVec3 reference = have == 1 ? AntiReference(m, neighbours, atom, firstPartner, bonds[0]) : TVec3{};
  std::vector<TVec3> result = FreeCorners(bonds, shape, reference);
  if (static_cast<int>(result.size()) > count) result.resize(static_cast<std::size_t>(count));
  bonds.insert(bonds.end(), result.begin(), result.end());
  while (static_cast<int>(result.size()) < count) {
    TVec3 away;
    for (const TVec3& d : bonds) away += -d;
    const TVec3 next =
        Degenerate(away) ? (bonds.empty() ? TVec3{1, 0, 0} : AnyPerpendicular(bonds[0])) : Unit(away);
    result.push_back(next);
    bonds.push_back(next);
  }
  return result;
}
