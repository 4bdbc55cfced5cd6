/*
 * Edits a molecule in place: adds and deletes atoms and bonds, keeps hydrogens in step with
 * valency, and moves or turns parts of the structure. Atoms and bonds are numbered from 1, and 0
 * means none. Deleting only sets afDeleted, after a call to RememberDeleted, so numbers stay valid
 * during an edit. Geometry changes work in two steps that share the afMark flag: mark the atoms
 * that move, then transform the marked ones and clear the flag. The edits of single atoms and
 * bonds call AdjustHydrogens once the bonds are up to date, because it counts them.
 */
#include "edit/edit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/newbonds.h"
#include "model/elemdata.h"

namespace {

constexpr int Hydrogen = 1, Carbon = 6;
constexpr int HydrogenType = 15;
// Caps the list that AdjustHydrogens both counts and removes hydrogens from.
constexpr int MaxCountedNeighbours = 20;

// Appends an atom at p; its number.
int AppendAtomAt(TMolecule& m, int element, int type, const TVec3& p) {
  const int a = m.AppendAtom();
  m.Atoms[a].Element = static_cast<std::uint8_t>(element);
  m.Atoms[a].AtomType = static_cast<std::int8_t>(type);
  m.SetPosition(a, p);
  return a;
}

// The length depends on the heavy atom only: 1.09 on carbon, 1.0 on anything else.
float HydrogenBondLength(const TMolecule& m, int atom) {
  return m.Atoms[atom].Element == Carbon ? 1.09f : 1.0f;
}

}  // namespace

// Goes through the bonds by number and stops at max, so the result is in bond order and a small
// max gives the lowest-numbered bonds. Atoms come from live bonds only.
std::vector<int> Neighbours(const TMolecule& m, int atom, int max) {
  std::vector<int> result;
  for (int b = 1; b <= m.BondCount && static_cast<int>(result.size()) < max; ++b) {
    const TBondRec& bond = m.Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    if (bond.Atom1 == atom)
      result.push_back(bond.Atom2);
    else if (bond.Atom2 == atom)
      result.push_back(bond.Atom1);
  }
  return result;
}

// Matches the pair in either order and skips deleted bonds, unlike FindBond; 0 when there is none.
int FindLiveBond(const TMolecule& m, int a, int b) {
  for (int k = 1; k <= m.BondCount; ++k) {
    const TBondRec& bond = m.Bonds[k];
    if (!IsDeleted(bond.Flags) &&
        ((bond.Atom1 == a && bond.Atom2 == b) || (bond.Atom1 == b && bond.Atom2 == a)))
      return k;
  }
  return 0;
}

// Hydrogen has fixed lengths; other elements get the middle of the bonding window times the sum of
// the radii. With factors of 0.6 and 1.2 and radii of 0.7 and 0.8, that is 0.9 * 1.5 = 1.35.
float NewBondLength(const TMolecule& m, int parent, int element) {
  if (element == Hydrogen) return HydrogenBondLength(m, parent);
  const TFigData& fig = m.Fig();
  auto radius = [&](int e) { return float(fig.ElementTable[std::clamp(e, 1, MaxElement)].Radius); };
  return (fig.BondLengthMinFactor + fig.BondLengthMaxFactor) / 2 *
         (radius(element) + radius(m.Atoms[parent].Element));
}

int AddAtom(TMolecule& m, int parent, int element, int type) {
  if (parent == 0) {
    // Without a parent the atom goes on the X axis, 1.5 beyond the largest X. The search starts at
    // 0, so an empty model, or one wholly at negative X, gives X = 1.5.
    double maxX = 0;
    for (int i = 1; i <= m.AtomCount; ++i) maxX = std::max(maxX, m.Atoms[i].X);
    const int a = AppendAtomAt(m, element, type, {maxX + 1.5, 0, 0});
    AdjustHydrogens(m, a);
    return a;
  }
  const TNeighbourLists neighbours(m);
  // The direction is worked out from the bonds the parent has now, before the new atom exists.
  const TVec3 d = NewBondDirections(m, neighbours, parent, 1)[0];
  const int a =
      AppendAtomAt(m, element, type, m.Position(parent) + d * double(NewBondLength(m, parent, element)));
  // The bond has to be there before AdjustHydrogens counts, or the new atom would get one hydrogen
  // too many.
  m.AppendBond(parent, a, 0);
  AdjustHydrogens(m, a);
  m.SetRotationCentre(ExcludeAfterEdit);
  return a;
}

// Takes all the directions at once, so the new hydrogens are placed with regard to each other.
// Each bond is also entered in neighbours, which lets a sweep such as FillValencies reuse the
// lists; that caller also sets the rotation centre itself.
void AddHydrogens(TMolecule& m, TNeighbourLists& neighbours, int atom, int count) {
  const double length = HydrogenBondLength(m, atom);
  for (const TVec3& d : NewBondDirections(m, neighbours, atom, count)) {
    const int h = AppendAtomAt(m, Hydrogen, HydrogenType, m.Position(atom) + d * length);
    neighbours.AddBond(atom, h, m.AppendBond(atom, h, 0));
  }
}

void AddHydrogens(TMolecule& m, int atom, int count) {
  if (atom == 0) return;
  TNeighbourLists neighbours(m);
  AddHydrogens(m, neighbours, atom, count);
  m.SetRotationCentre(ExcludeAfterEdit);
}

// Compares the type's valency with the number of live bonds and adds or deletes hydrogens to
// match. With valency 4 and 2 neighbours, missing is 2 and two hydrogens are added; with valency 3
// and 4 neighbours it is -1 and one is deleted. Nothing happens when AutoValency is off or the
// type lies outside 1 to 24.
void AdjustHydrogens(TMolecule& m, int atom) {
  const int type = m.Atoms[atom].AtomType;
  if (!m.AutoValency || type < 1 || type > 24) return;
  const std::vector<int> neighbours = Neighbours(m, atom, MaxCountedNeighbours);
  int missing = m.Fig().AtomTypeTable[type].Valency - static_cast<int>(neighbours.size());
  if (missing == 1 && m.Atoms[atom].Element == Hydrogen) {
    DeleteAtom(m, atom);  // an unbonded hydrogen
    return;
  }
  if (missing > 4) return;  // no valency in the table asks for it
  if (missing > 0) {
    AddHydrogens(m, atom, missing);
    return;
  }
  // Starts from the highest-numbered bond, so the hydrogens bonded last go first. Neighbours that
  // are not hydrogen stay, even if the atom then still has too many bonds. The list is a copy, so
  // deleting does not disturb the loop.
  for (auto it = neighbours.rbegin(); it != neighbours.rend() && missing < 0; ++it)
    if (m.Atoms[*it].Element == Hydrogen) {
      DeleteAtom(m, *it);
      ++missing;
    }
}

void SetElementAndType(TMolecule& m, int i, int element, int type) {
  if (i <= 0 || i > m.AtomCount) return;
  // The fields are 8 bits wide, so values are clamped instead of wrapping: element 300 is stored
  // as 255.
  m.Atoms[i].Element = static_cast<std::uint8_t>(std::clamp(element, 0, 255));
  m.Atoms[i].AtomType = static_cast<std::int8_t>(std::clamp(type, -128, 127));
  AdjustHydrogens(m, i);
}

void DeleteAtom(TMolecule& m, int i) {
  if (i == 0) return;
  // Has to come before the first flag is set; the bonds and the atom then belong to the same
  // deletion.
  m.RememberDeleted();
  for (int b = 1; b <= m.BondCount; ++b)
    if (m.Bonds[b].Atom1 == i || m.Bonds[b].Atom2 == i) m.Bonds[b].Flags |= afDeleted;
  m.Atoms[i].Flags |= afDeleted;
  m.SetRotationCentre(ExcludeAfterEdit);
}

// Deleted bonds count here too, so the result may be a bond that FindLiveBond passes over.
int FindBond(const TMolecule& m, int a, int b) {
  for (int k = 1; k <= m.BondCount; ++k) {
    const TBondRec& bond = m.Bonds[k];
    if ((bond.Atom1 == a && bond.Atom2 == b) || (bond.Atom1 == b && bond.Atom2 == a)) return k;
  }
  return 0;
}

void MakeBond(TMolecule& m, int a, int b) {
  if (b == 0 || a == 0 || a == b || FindLiveBond(m, a, b) != 0) return;
  // The lower number is stored first, so with the positive bond number SetBondLength below holds
  // the lower atom and moves the higher one.
  const int bond = m.AppendBond(std::min(a, b), std::max(a, b), 0);
  if (!m.AutoValency) return;
  AdjustHydrogens(m, a);
  AdjustHydrogens(m, b);
  // Only a longer bond is pulled in to 1.5. This comes after the hydrogens are adjusted, so
  // surplus ones are already deleted.
  if (m.Distance(a, b) > 1.5) SetBondLength(m, bond, 1.5f);
}

void DeleteBond(TMolecule& m, int b) {
  if (b <= 0 || b > m.BondCount) return;
  // Moves the two sides 3.0 apart while the bond still defines them; once it is flagged, the
  // hydrogens that replace it are added to the separated ends. In a ring nothing moves.
  if (m.AutoValency) SetBondLength(m, b, 3.0f);
  m.RememberDeleted();
  m.Bonds[b].Flags |= afDeleted;
  AdjustHydrogens(m, m.Bonds[b].Atom1);
  AdjustHydrogens(m, m.Bonds[b].Atom2);
}

void DeleteFlagged(TMolecule& m, std::uint8_t mask) {
  // Called once for the whole set, where DeleteAtom in a loop would call it for each atom.
  m.RememberDeleted();
  for (int i = 1; i <= m.AtomCount; ++i) {
    if (!(m.Atoms[i].Flags & mask)) continue;
    for (int b = 1; b <= m.BondCount; ++b)
      if (m.Bonds[b].Atom1 == i || m.Bonds[b].Atom2 == i) m.Bonds[b].Flags |= afDeleted;
    m.Atoms[i].Flags |= afDeleted;
  }
  m.SetRotationCentre(ExcludeAfterEdit);
}

void DeleteFragment(TMolecule& m, int i) {
  if (i == 0) return;
  m.RememberDeleted();
  m.MarkFragment(i, afDeleted);
  m.SetRotationCentre(ExcludeAfterEdit);
}

namespace {

struct TBondSides {
  int Fixed = 0, Moving = 0;
};

// The sign chooses the side that moves. If bond 5 joins atoms 3 and 8, then 5 holds 3 and moves 8,
// while -5 holds 8 and moves 3. A number out of range gives zeros, which the callers test through
// Moving.
TBondSides SidesOf(const TMolecule& m, int signedBond) {
  const int b = std::abs(signedBond);
  if (b == 0 || b > m.BondCount) return {};
  const TBondRec& bond = m.Bonds[b];
  return signedBond > 0 ? TBondSides{bond.Atom1, bond.Atom2} : TBondSides{bond.Atom2, bond.Atom1};
}

// Marks the moving atom's side of the bond with afMark (everything else unmarked).
void MarkMovingSide(TMolecule& m, int signedBond, int moving) {
  TBondRec& bond = m.Bonds[std::abs(signedBond)];
  // The bond is flagged deleted for a moment so that marking does not pass through it, then gets
  // its old flags back. If the atoms are also joined another way, as in a ring, the mark reaches
  // the fixed atom too.
  const std::uint8_t flags = bond.Flags;
  m.ClearFlags(afMark);
  bond.Flags |= afDeleted;
  m.MarkFragment(moving, afMark);
  bond.Flags = flags;
}

// Moves the moving side along the bond by shift times the bond vector.
void ShiftMovingSide(TMolecule& m, int signedBond, double shift) {
  const TBondSides s = SidesOf(m, signedBond);
  MarkMovingSide(m, signedBond, s.Moving);
  // A marked fixed atom means that the bond lies in a ring: both ends would move together and the
  // length would not change, so the shift is left out.
  if (!(m.Atoms[s.Fixed].Flags & afMark)) {
    const TVec3 d = (m.Position(s.Moving) - m.Position(s.Fixed)) * shift;
    for (int i = 1; i <= m.AtomCount; ++i)
      if (m.Atoms[i].Flags & afMark) m.SetPosition(i, m.Position(i) + d);
  }
  m.ClearFlags(afMark);
  m.SetRotationCentre(ExcludeAfterEdit);
}

}  // namespace

// Turns the marked atoms about the axis through centre, right-handed by angle radians
// (Rodrigues' formula).
void TurnMarked(TMolecule& m, const TVec3& centre, TVec3 axis, double angle) {
  const double len = std::sqrt(Dot(axis, axis));
  // An axis without length has no direction and could not be normalised; the atoms stay where they
  // are.
  if (len == 0) return;
  axis = axis * (1 / len);
  const double c = std::cos(angle), s = std::sin(angle);
  for (int i = 1; i <= m.AtomCount; ++i) {
    if (!(m.Atoms[i].Flags & afMark)) continue;
    const TVec3 p = m.Position(i) - centre;
    m.SetPosition(i, centre + p * c + Cross(axis, p) * s + axis * (Dot(axis, p) * (1 - c)));
  }
}

void SetBondLength(TMolecule& m, int signedBond, float length) {
  const TBondSides s = SidesOf(m, signedBond);
  if (s.Moving == 0 || length == 0) return;
  const double d = m.Distance(s.Fixed, s.Moving);
  if (d == 0) return;  // coincident atoms give the bond no direction
  // The shift is a fraction of the present bond: from 1.2 to 1.5 it is 0.25, which moves the side
  // by 0.25 * 1.2 = 0.3.
  ShiftMovingSide(m, signedBond, (length - d) / d);
}

void ChangeBondLength(TMolecule& m, int signedBond, float delta) {
  const TBondSides s = SidesOf(m, signedBond);
  if (s.Moving == 0 || delta == 0) return;
  const double d = m.Distance(s.Fixed, s.Moving);
  // A shortening greater than the bond itself would carry the moving atom through the fixed one,
  // so a delta of -2 on a length of 1.5 is ignored.
  if (d == 0 || d + delta < 0) return;
  ShiftMovingSide(m, signedBond, delta / d);
}

void RotateAboutBond(TMolecule& m, int signedBond, bool wholeFragment, float angle) {
  const TBondSides s = SidesOf(m, signedBond);
  if (s.Moving == 0) return;
  // With the whole fragment marked, both sides turn together as a rigid body; otherwise only the
  // moving side turns, which changes the torsion. Both bond atoms lie on the axis and keep their
  // places.
  if (wholeFragment) {
    m.ClearFlags(afMark);
    m.MarkFragment(s.Moving, afMark);
  } else {
    MarkMovingSide(m, signedBond, s.Moving);
  }
  const TVec3 f = m.Position(s.Fixed);
  // The angle is in radians; the minus sign makes a positive one turn left-handed about the axis
  // from the fixed to the moving atom.
  TurnMarked(m, f, m.Position(s.Moving) - f, -angle);
  m.ClearFlags(afMark);
  m.SetRotationCentre(ExcludeAfterEdit);
}

// Swaps the directions of the first two neighbours in bond order, each with its whole branch, and
// leaves the other neighbours alone. The angle and the axis are taken once, before the first turn
// moves anything.
void ChangeChirality(TMolecule& m, int c) {
  if (c <= 0 || c > m.AtomCount) return;
  const std::vector<int> n = Neighbours(m, c, 2);
  if (n.size() < 2) return;
  const int s1 = n[0], s2 = n[1];
  const double theta = m.Angle(s1, c, s2) * M_PI / 180;
  const TVec3 centre = m.Position(c);
  auto unit = [](const TVec3& v) { return v * (1 / std::sqrt(Dot(v, v) + 1.0e-20)); };
  // u2 points towards the centre, so the negated cross product below is the normal about which a
  // right-handed turn by theta brings s1 onto the direction of s2.
  const TVec3 u1 = unit(m.Position(s1) - centre), u2 = unit(centre - m.Position(s2));
  TVec3 axis = -Cross(u1, u2);
  // When the sine of the angle is below 0.1 the normal is poorly defined, so a perpendicular to u1
  // in the XY plane replaces it.
  if (Dot(axis, axis) < 0.01) axis = {-u1.Y, u1.X, 0};
  // Each branch turns through the angle between them, so the two swap directions.
  for (const auto& [atom, turn] : {std::pair{s1, theta}, std::pair{s2, -theta}}) {
    const int bond = FindLiveBond(m, c, atom);
    MarkMovingSide(m, m.Bonds[bond].Atom1 == c ? bond : -bond, atom);
    TurnMarked(m, centre, axis, turn);
    m.ClearFlags(afMark);
  }
  m.SetRotationCentre(ExcludeAfterEdit);
}

// Merges a into b: moves a's fragment so that a lands on b, deletes the hydrogens of a and hands
// its other bonds to b. Does nothing unless the elements are equal.
void FuseAtoms(TMolecule& m, int a, int b) {
  if (a == 0 || b == 0 || a == b || m.Atoms[a].Element != m.Atoms[b].Element) return;
  m.ClearFlags(afMark);
  m.MarkFragment(a, afMark);
  // If b is in the same fragment it would move along with a, so the atoms then stay in place and
  // only the bonds change.
  if (!(m.Atoms[b].Flags & afMark)) {
    const TVec3 d = m.Position(b) - m.Position(a);
    for (int i = 1; i <= m.AtomCount; ++i)
      if (m.Atoms[i].Flags & afMark) m.SetPosition(i, m.Position(i) + d);
  }
  for (int k = 1; k <= m.BondCount; ++k) {
    TBondRec& bond = m.Bonds[k];
    if (bond.Atom1 != a && bond.Atom2 != a) continue;
    const int other = bond.Atom1 == a ? bond.Atom2 : bond.Atom1;
    if (m.Atoms[other].Element == Hydrogen)
      DeleteAtom(m, other);
    else if (bond.Atom1 == a)
      bond.Atom1 = b;
    else
      bond.Atom2 = b;
  }
  // Has to follow the rewiring, because DeleteAtom flags every bond that still names a.
  DeleteAtom(m, a);
  m.ClearFlags(afMark);
}
