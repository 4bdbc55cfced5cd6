/*
 * Moves, marks, hides, compacts and places the atoms and bonds of a molecule, whose records are
 * numbered from 1. Motions and the rotation centre take the atoms that have no flag of the exclude
 * mask, so flags set by the marking methods decide what a later motion moves. Fragment work grows
 * an atom list over undeleted bonds and then changes flags on what it reached. Deletion is a flag
 * too, until CompactStorage closes the gaps and renumbers; atom numbers and lists from before that
 * call no longer hold.
 */
#include "model/molecule.h"

#include <algorithm>
#include <cmath>

#include "base/host.h"
#include "base/msgconst.h"

namespace {

// Coordinate K (0 X, 1 Y, 2 Z) of anything with X, Y and Z members.
template <int K, typename P>
auto& Coord(P& p) {
  // Returns a reference, so the turn and shift templates can write through it.
  if constexpr (K == 0)
    return p.X;
  else if constexpr (K == 1)
    return p.Y;
  else
    return p.Z;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rigid motions

// Turns coordinates A and B of the atoms and grid corners about the centre:
// a' = c a + s b, b' = -s a + c b. The axis vectors are held in screen axes, where a turn
// about Y or Z reads with the opposite sign.
template <int A, int B>
void TMolecule::TurnPlane(std::uint8_t excludeMask, int centreAtom, double angle, bool axesReversed) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Atom 0 stands for the stored centre. Turning about an atom leaves the stored centre where it
  // was.
  const TVec3 centre = centreAtom ? Position(centreAtom) : TVec3{CentreX, CentreY, CentreZ};
  const double ca = Coord<A>(centre), cb = Coord<B>(centre);
  // Both differences are taken before either coordinate is written, since each result needs both
  // old values. At a quarter turn (c = 0, s = 1) the offset (1, 0) becomes (0, -1).
  auto turn = [&](auto& p) {
    double da = Coord<A>(p) - ca, db = Coord<B>(p) - cb;
    Coord<A>(p) = ca + c * da + s * db;
    Coord<B>(p) = cb - s * da + c * db;
  };
  // One atom held back by the mask is enough to keep the axes still; a model without atoms counts
  // as whole. The grid corners turn in either case.
  bool everyAtom = true;
  for (int i = 1; i <= AtomCount; ++i)
    if ((Atoms[i].Flags & excludeMask) == 0)
      turn(Atoms[i]);
    else
      everyAtom = false;
  for (TGridCorner& g : GridCorners) turn(g);
  // The axes show the view's orientation: they turn when the whole model does, not when
  // one fragment turns within it (an edit, which undo takes back with the atoms alone).
  if (!everyAtom) return;
  // Changing the sign of the sine turns by the opposite angle: at a quarter turn the reversed case
  // takes (1, 0) to (0, 1).
  const double sv = axesReversed ? -s : s;
  for (TVec3& v : AxisVectors) {
    double a = Coord<A>(v), b = Coord<B>(v);
    Coord<A>(v) = c * a + sv * b;
    Coord<B>(v) = -sv * a + c * b;
  }
}

void TMolecule::RotateX(std::uint8_t excludeMask, int centreAtom, double angle) {
  TurnPlane<1, 2>(excludeMask, centreAtom, angle, false);
}
void TMolecule::RotateY(std::uint8_t excludeMask, int centreAtom, double angle) {
  TurnPlane<0, 2>(excludeMask, centreAtom, angle, true);
}
void TMolecule::RotateZ(std::uint8_t excludeMask, int centreAtom, double angle) {
  TurnPlane<0, 1>(excludeMask, centreAtom, angle, true);
}

// The rotation centre moves by d whatever the mask holds back. Grid corners and axis vectors stay.
template <int K>
void TMolecule::Shift(std::uint8_t excludeMask, double d) {
  for (int i = 1; i <= AtomCount; ++i)
    if ((Atoms[i].Flags & excludeMask) == 0) Coord<K>(Atoms[i]) += d;
  TVec3 centre{CentreX, CentreY, CentreZ};
  Coord<K>(centre) += d;
  CentreX = centre.X;
  CentreY = centre.Y;
  CentreZ = centre.Z;
}

void TMolecule::TranslateX(std::uint8_t excludeMask, double d) { Shift<0>(excludeMask, d); }
void TMolecule::TranslateY(std::uint8_t excludeMask, double d) { Shift<1>(excludeMask, d); }
void TMolecule::TranslateZ(std::uint8_t excludeMask, double d) { Shift<2>(excludeMask, d); }

// The centre is the plain mean of the atoms taken, without weights. When the mask leaves none, the
// old centre stays and no division by zero occurs.
void TMolecule::SetRotationCentre(std::uint8_t excludeMask) {
  TVec3 sum;
  int n = 0;
  for (int i = 1; i <= AtomCount; ++i)
    if ((Atoms[i].Flags & excludeMask) == 0) {
      sum += Position(i);
      ++n;
    }
  if (n == 0) return;
  CentreX = sum.X / n;
  CentreY = sum.Y / n;
  CentreZ = sum.Z / n;
}

void TMolecule::CentreOnAtom(int i) {
  if (i == 0) return;
  CentreX = Atoms[i].X;
  CentreY = Atoms[i].Y;
  CentreZ = Atoms[i].Z;
}

// ---------------------------------------------------------------------------------------
// Fragments and residues

void TMolecule::CollectFragment(int i, TAtomList& list) const {
  // The list must have been reset to AtomCount by the caller. Passes repeat until one adds
  // nothing, because a bond may be stored before the one that reaches it: starting at atom 1 with
  // bonds 2-3 and 1-2, the first pass adds 2 and the second adds 3. A bond with both ends in the
  // list adds nothing, so rings come to an end.
  list.Add(i);
  bool grew = true;
  while (grew) {
    grew = false;
    for (int b = 1; b <= BondCount; ++b) {
      const TBondRec& bond = Bonds[b];
      if (IsDeleted(bond.Flags)) continue;
      bool has1 = list.Has(bond.Atom1), has2 = list.Has(bond.Atom2);
      if (has1 != has2) {
        list.Add(has1 ? bond.Atom2 : bond.Atom1);
        grew = true;
      }
    }
  }
}

bool TMolecule::IsConnected(int a, int b, bool restart, TAtomList& list) const {
  // Without restart the list of an earlier call goes on growing, so several questions about the
  // same a need not begin again. That list must have been started from the same a.
  if (restart) {
    list.Reset(AtomCount);
    list.Add(a);
  } else if (list.Has(b)) {
    return true;
  }
  int first = 1;
  while (first <= BondCount && Bonds[first].Atom1 != a && Bonds[first].Atom2 != a) ++first;
  bool grew = true;
  while (grew) {
    grew = false;
    for (int k = first; k <= BondCount; ++k) {
      const TBondRec& bond = Bonds[k];
      if (IsDeleted(bond.Flags)) continue;
      bool has1 = list.Has(bond.Atom1), has2 = list.Has(bond.Atom2);
      if (has1 == has2) continue;
      int added = has1 ? bond.Atom2 : bond.Atom1;
      list.Add(added);
      // The search stops here, so after true the list may hold only part of the fragment.
      if (added == b) return true;
      grew = true;
    }
  }
  return false;
}

void TMolecule::SetFragmentMask(int i, std::uint8_t mask, bool set) {
  if (i == 0) return;
  TAtomList fragment;
  fragment.Reset(AtomCount);
  CollectFragment(i, fragment);
  auto apply = [mask, set](std::uint8_t& flags) { flags = set ? (flags | mask) : (flags & ~mask); };
  for (int a : fragment.Items) apply(Atoms[a].Flags);
  // Testing one end is enough: the collection ends only when each undeleted bond has both atoms in
  // the list or neither.
  for (int b = 1; b <= BondCount; ++b)
    if (!IsDeleted(Bonds[b].Flags) && fragment.Has(Bonds[b].Atom1)) apply(Bonds[b].Flags);
}

void TMolecule::SetResidueMask(int i, std::uint8_t mask, bool set) {
  if (i == 0) return;
  const int residue = Atoms[i].ResidueNumber;
  TAtomList fragment;
  fragment.Reset(AtomCount);
  CollectFragment(i, fragment);
  auto apply = [mask, set](std::uint8_t& flags) { flags = set ? (flags | mask) : (flags & ~mask); };
  // Another molecule may use the same residue number, so atoms are taken from the fragment of atom
  // i only.
  for (int a : fragment.Items)
    if (Atoms[a].ResidueNumber == residue) apply(Atoms[a].Flags);
  for (int b = 1; b <= BondCount; ++b) {
    const TBondRec& bond = Bonds[b];
    if (!IsDeleted(bond.Flags) && Atoms[bond.Atom1].ResidueNumber == residue &&
        Atoms[bond.Atom2].ResidueNumber == residue)
      apply(Bonds[b].Flags);
  }
}

void TMolecule::MarkFragment(int i, std::uint8_t mask) { SetFragmentMask(i, mask, true); }
void TMolecule::UnmarkFragment(int i, std::uint8_t mask) { SetFragmentMask(i, mask, false); }
// Atom i decides for the whole fragment, which ends in one state however mixed it was. With a mask
// of several bits, one bit set on atom i is enough to clear them all.
void TMolecule::ToggleFragment(int i, std::uint8_t mask) {
  if (i != 0) SetFragmentMask(i, mask, (Atoms[i].Flags & mask) == 0);
}
void TMolecule::MarkResidue(int i, std::uint8_t mask) { SetResidueMask(i, mask, true); }
void TMolecule::UnmarkResidue(int i, std::uint8_t mask) { SetResidueMask(i, mask, false); }
void TMolecule::ToggleResidue(int i, std::uint8_t mask) {
  if (i != 0) SetResidueMask(i, mask, (Atoms[i].Flags & mask) == 0);
}

// ---------------------------------------------------------------------------------------
// Delete memory, hiding and selection

namespace {
// Applies f to the flags of every atom and bond.
template <typename F>
void ForAllFlags(TAtoms& m, F f) {
  // Deleted records are visited as well, which Undelete depends on.
  for (int i = 1; i <= m.AtomCount; ++i) f(m.Atoms[i].Flags);
  for (int b = 1; b <= m.BondCount; ++b) f(m.Bonds[b].Flags);
}
}  // namespace

// Puts the present deletions in the earlier group, so that the next Undelete takes back only those
// made after this call.
void TMolecule::RememberDeleted() {
  ForAllFlags(*this, [](std::uint8_t& f) {
    if (f & afDeleted) f = (f & 127) | afDeletedEarlier;
  });
}

// The mask 63 clears both deletion marks, then the earlier group becomes deleted again. Delete
// atom 1, call RememberDeleted, delete atom 2: Undelete brings back 2, and a second Undelete
// brings back 1.
void TMolecule::Undelete() {
  ForAllFlags(*this, [](std::uint8_t& f) {
    bool earlier = f & afDeletedEarlier;
    f = (f & 63) | (earlier ? afDeleted : 0);
  });
  SetRotationCentre(ExcludeAfterEdit);
}

// The mask bits are used up: a record that gets hidden loses them.
void TMolecule::HideFlagged(std::uint8_t mask) {
  ForAllFlags(*this, [mask](std::uint8_t& f) {
    if (f & mask) f = (f | afHidden) & ~mask;
  });
  SetRotationCentre(ExcludeAfterEdit);
}

// Marks left from other work are cleared first, or their atoms would be hidden along with the
// fragment.
void TMolecule::HideFragment(int i) {
  ClearFlags(afMark);
  MarkFragment(i, afMark);
  HideFlagged(afMark);
}

void TMolecule::HideHydrogens() {
  for (int i = 1; i <= AtomCount; ++i)
    if (Atoms[i].Element == 1) Atoms[i].Flags |= afHidden;
  // Runs after the atoms are done, since a bond is hidden when either end is, for whatever reason.
  for (int b = 1; b <= BondCount; ++b)
    if ((Atoms[Bonds[b].Atom1].Flags | Atoms[Bonds[b].Atom2].Flags) & afHidden) Bonds[b].Flags |= afHidden;
}

void TMolecule::ShowHydrogens() {
  for (int i = 1; i <= AtomCount; ++i)
    if (Atoms[i].Element == 1) Atoms[i].Flags &= ~afHidden;
  // A bond comes back only when both ends are visible, so one to a heavy atom hidden by other
  // means stays hidden.
  for (int b = 1; b <= BondCount; ++b)
    if (((Atoms[Bonds[b].Atom1].Flags | Atoms[Bonds[b].Atom2].Flags) & afHidden) == 0)
      Bonds[b].Flags &= ~afHidden;
}

void TMolecule::ShowAll() {
  ClearFlags(afHidden);
  SetRotationCentre(ExcludeAfterEdit);
}

void TMolecule::ClearLocked() {
  ClearFlags(afLocked);
  SetRotationCentre(ExcludeAfterEdit);
}

void TMolecule::UnlockFragment(int i) {
  UnmarkFragment(i, afLocked);
  SetRotationCentre(ExcludeAfterEdit);
}

void TMolecule::SelectBondsOfSelectedAtoms() {
  for (int b = 1; b <= BondCount; ++b) {
    TBondRec& bond = Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    // The AND of all three is non-zero only when both atoms are selected; a bond with one selected
    // end loses its own selection.
    if (Atoms[bond.Atom1].Flags & Atoms[bond.Atom2].Flags & afSelected)
      bond.Flags |= afSelected;
    else
      bond.Flags &= ~afSelected;
  }
}

// With atom 2 of 4 deleted, newNumber maps 1, 3, 4 to 1, 2, 3 and a bond 3-4 becomes 2-3. Deleted
// atoms map to 0, so an undeleted bond must not have a deleted end.
void TMolecule::CompactStorage() {
  std::vector<int> newNumber(static_cast<std::size_t>(AtomCount) + 1, 0);
  int atoms = 0;
  for (int i = 1; i <= AtomCount; ++i)
    if (!IsDeleted(Atoms[i].Flags)) newNumber[i] = ++atoms;
  int bonds = 0;
  for (int b = 1; b <= BondCount; ++b) {
    TBondRec bond = Bonds[b];
    if (IsDeleted(bond.Flags)) continue;
    bond.Atom1 = newNumber[bond.Atom1];
    bond.Atom2 = newNumber[bond.Atom2];
    Bonds[++bonds] = bond;
  }
  // Moving records in place works in ascending order, because k is never above i and so no record
  // still to be read is overwritten.
  for (int i = 1; i <= AtomCount; ++i)
    if (int k = newNumber[i]) {
      Atoms[k] = Atoms[i];
      Atoms[k].DrawIndex = k;
    }
  AtomCount = atoms;
  BondCount = bonds;
  SetBondCapacity(BondCount);
  SetAtomCapacity(AtomCount);
}

// ---------------------------------------------------------------------------------------
// Placing merged atoms

std::array<float, 6> TMolecule::BoxOfAtoms() const {
  // Single precision, as the placement computes it: x1, x2, y1, y2, z1, z2.
  std::array<float, 6> box = {0, 0, 0, 0, 0, 0};
  if (AtomCount == 0) return box;
  // Inverted limits let the first atom set all six. Flags are not looked at, so deleted and hidden
  // atoms widen the box too.
  box = {1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f};
  for (int i = 1; i <= AtomCount; ++i) {
    const float p[3] = {float(Atoms[i].X), float(Atoms[i].Y), float(Atoms[i].Z)};
    for (std::size_t k = 0; k < 3; ++k) {
      box[2 * k] = std::min(box[2 * k], p[k]);
      box[2 * k + 1] = std::max(box[2 * k + 1], p[k]);
    }
  }
  return box;
}

// Atoms 1 to s are the old ones and oldBox is their box; MinX to MaxZ are used as the box of the
// atoms after s. The two boxes are set side by side along x, with their joint span centred on 0.
void TMolecule::PlaceMergedAtoms(int s, const std::array<float, 6>& oldBox) {
  const double ox1 = oldBox[0], ox2 = oldBox[1], oy1 = oldBox[2], oy2 = oldBox[3], oz1 = oldBox[4],
               oz2 = oldBox[5];
  const double w = MaxX - MinX, h = MaxY - MinY, t = MaxZ - MinZ;
  // Makes height the larger of the two: an old box from 0 to 4 and h = 6 give y1 = -2 and height
  // 6. Depth works the same way.
  const double y1 = (oy2 - oy1 >= h) ? oy1 : oy2 - h;
  const double z1 = (oz2 - oz1 >= t) ? oz1 : oz2 - t;
  const double height = oy2 - y1, depth = oz2 - z1;
  // A merged molecule keeps clear of the model: boxes this far apart leave no atom of one
  // within van der Waals contact of the other. A model loaded on its own sits where the
  // unit gap of the formula puts it.
  const double gap = s > 0 ? MergedMoleculeGap : 1.0;

  // Along x, with an old box from 0 to 4, w = 2 and a gap of 3, the shift is -4.5: the old box
  // ends at -4.5 to -0.5 and the new one at 2.5 to 4.5.
  const TVec3 oldShift{-(ox1 + ox2 + w + gap) / 2, -(oy1 + oy2) / 2, -(oz1 + oz2) / 2};
  for (int i = 1; i <= s; ++i) {
    SetPosition(i, Position(i) + oldShift);
    // The old atoms come out locked; ClearLocked or UnlockFragment frees them.
    Atoms[i].Flags |= afLocked;
    Atoms[i].DrawIndex = i;
  }
  // In y and z the new box is aligned with the upper edge of the joint box, while the old one is
  // centred on 0.
  const TVec3 newShift{ox2 + w - MaxX + oldShift.X + gap, height / 2 - MaxY, depth / 2 - MaxZ};
  for (int i = s + 1; i <= AtomCount; ++i) SetPosition(i, Position(i) + newShift);

  // The view takes the diagonal of the joint box plus 2. For a model loaded alone, measuring 3 by
  // 4 by 12 with an all-zero old box, that is 13 + 2 = 15, and z runs from -6 to 6.
  const double width = ox2 + w - ox1 + (gap - 1);
  ViewSize = std::sqrt(width * width + height * height + depth * depth) + 2.0;
  ZMax = depth / 2;
  ZMin = -depth / 2;
  SetRotationCentre(ExcludeAfterEdit);
}
