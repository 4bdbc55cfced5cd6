#include "edit/edit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/elemdata.h"

namespace {

constexpr int Hydrogen = 1, Carbon = 6, Nitrogen = 7, Oxygen = 8, Sulphur = 16;
constexpr int HydrogenType = 15;
constexpr int MaxCountedNeighbours = 20;

TVec3f AtomPos(const TMolecule& m, int i) {
  return {float(m.Atoms[i].X), float(m.Atoms[i].Y), float(m.Atoms[i].Z)};
}

float Length(const TVec3f& v) { return std::sqrt(Dot(v, v) + 1.0e-20f); }

TVec3f Perp(const TVec3f& p) {
  if (std::fabs(p.X) + std::fabs(p.Y) <= 0.001f) return {0, 0, 1};
  return {-p.Y, p.X, 0};
}

// Appends a hydrogen at p bonded to atom.
void AppendHydrogen(TMolecule& m, int atom, const TVec3f& p) {
  int h = m.AppendAtom();
  m.Atoms[h].Element = Hydrogen;
  m.Atoms[h].AtomType = HydrogenType;
  m.SetPosition(h, {p.X, p.Y, p.Z});
  m.AppendBond(atom, h, 0);
}

float HydrogenBondLength(const TMolecule& m, int atom) {
  return m.Atoms[atom].Element == Carbon ? 1.09f : 1.0f;
}

}  // namespace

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

int FindLiveBond(const TMolecule& m, int a, int b) {
  for (int k = 1; k <= m.BondCount; ++k) {
    const TBondRec& bond = m.Bonds[k];
    if (!IsDeleted(bond.Flags) &&
        ((bond.Atom1 == a && bond.Atom2 == b) || (bond.Atom1 == b && bond.Atom2 == a)))
      return k;
  }
  return 0;
}

TLocalFrame LocalFrame(const TMolecule& m, int atom) {
  const std::vector<int> n = Neighbours(m, atom, 3);
  const TVec3f a = AtomPos(m, atom);
  TVec3f u{1, 0, 0}, v{0, 1, 0}, w{0, 0, 1};
  if (n.size() == 1) {
    u = a - AtomPos(m, n[0]);
    v = Perp(u);
    w = Cross(u, v);
  } else if (n.size() == 2) {
    const TVec3f n1 = AtomPos(m, n[0]), n2 = AtomPos(m, n[1]);
    w = n2 - n1;
    float d1 = Length(a - n1), d2 = Length(a - n2), d12 = Length(n1 - n2);
    if (d12 >= 0.99f * (d1 + d2))  // nearly in line
      u = Perp(w);
    else
      u = a - (d1 * n2 + d2 * n1) / (d1 + d2);
    v = Cross(u, w);
  } else if (n.size() >= 3) {
    const TVec3f n1 = AtomPos(m, n[0]);
    v = AtomPos(m, n[2]) - n1;
    w = AtomPos(m, n[1]) - n1;
    u = Cross(v, w);
    w = Cross(u, v);
  }
  return {Normalised(u, 1.0e-8f), Normalised(v, 1.0e-8f), Normalised(w, 1.0e-8f)};
}

float NewBondLength(const TMolecule& m, int parent, int element) {
  if (element == Hydrogen) return HydrogenBondLength(m, parent);
  const TFigData& fig = m.Fig();
  auto radius = [&](int e) { return float(fig.ElementTable[std::clamp(e, 1, MaxElement)].Radius); };
  return (fig.BondLengthMinFactor + fig.BondLengthMaxFactor) / 2 *
         (radius(element) + radius(m.Atoms[parent].Element));
}

int AddAtom(TMolecule& m, int parent, int element, int type) {
  if (parent == 0) {
    double maxX = 0;
    for (int i = 1; i <= m.AtomCount; ++i) maxX = std::max(maxX, m.Atoms[i].X);
    int a = m.AppendAtom();
    m.Atoms[a].Element = static_cast<std::uint8_t>(element);
    m.Atoms[a].AtomType = static_cast<std::int8_t>(type);
    m.SetPosition(a, {maxX + 1.5, 0, 0});
    AdjustHydrogens(m, a);
    return a;
  }
  const TLocalFrame f = LocalFrame(m, parent);
  const int parentElement = m.Atoms[parent].Element;
  const float length = NewBondLength(m, parent, element);
  TVec3f p = AtomPos(m, parent);
  if (parentElement == Nitrogen || parentElement == Oxygen || parentElement == Sulphur)
    p = p + 0.5f * length * f.U + 0.866f * length * f.V;
  else
    p = p + length * f.U;
  int a = m.AppendAtom();
  m.Atoms[a].Element = static_cast<std::uint8_t>(element);
  m.Atoms[a].AtomType = static_cast<std::int8_t>(type);
  m.SetPosition(a, {p.X, p.Y, p.Z});
  m.AppendBond(parent, a, 0);
  AdjustHydrogens(m, a);
  m.SetRotationCentre(ExcludeAfterEdit);
  return a;
}

void Add2Hydrogens(TMolecule& m, int atom) {
  if (atom == 0) return;
  const TLocalFrame f = LocalFrame(m, atom);
  const float l = HydrogenBondLength(m, atom);
  const TVec3f a = AtomPos(m, atom);
  AppendHydrogen(m, atom, a + 0.5773f * l * f.U + 0.8165f * l * f.V);
  AppendHydrogen(m, atom, a + 0.5773f * l * f.U - 0.8165f * l * f.V);
  m.SetRotationCentre(ExcludeAfterEdit);
}

void Add3Hydrogens(TMolecule& m, int atom) {
  if (atom == 0) return;
  const TLocalFrame f = LocalFrame(m, atom);
  const float l = HydrogenBondLength(m, atom);
  const TVec3f a = AtomPos(m, atom);
  AppendHydrogen(m, atom, a + 0.3333f * l * f.U + 0.8165f * l * f.V - 0.4714f * l * f.W);
  AppendHydrogen(m, atom, a + 0.3333f * l * f.U - 0.8165f * l * f.V - 0.4714f * l * f.W);
  AppendHydrogen(m, atom, a + 0.3333f * l * f.U + 0.9428f * l * f.W);
  m.SetRotationCentre(ExcludeAfterEdit);
}

void AdjustHydrogens(TMolecule& m, int atom) {
  const int type = m.Atoms[atom].AtomType;
  if (!m.AutoValency || type < 1 || type > 24) return;
  const std::vector<int> neighbours = Neighbours(m, atom, MaxCountedNeighbours);
  int missing = m.Fig().AtomTypeTable[type].Valency - static_cast<int>(neighbours.size());
  switch (missing) {
    case 0:
      return;
    case 1:
      if (m.Atoms[atom].Element == Hydrogen)
        DeleteAtom(m, atom);  // an unbonded hydrogen
      else
        AddAtom(m, atom, Hydrogen, HydrogenType);
      return;
    case 2:
      Add2Hydrogens(m, atom);
      return;
    case 3:
      Add3Hydrogens(m, atom);
      return;
    case 4:
      AddAtom(m, atom, Hydrogen, HydrogenType);
      Add3Hydrogens(m, atom);
      return;
    default:
      break;
  }
  if (missing > 0) return;  // more than four missing: no valency in the table asks for it
  for (auto it = neighbours.rbegin(); it != neighbours.rend() && missing < 0; ++it)
    if (m.Atoms[*it].Element == Hydrogen) {
      DeleteAtom(m, *it);
      ++missing;
    }
}

void SetElementAndType(TMolecule& m, int i, int element, int type) {
  if (i <= 0 || i > m.AtomCount) return;
  m.Atoms[i].Element = static_cast<std::uint8_t>(std::clamp(element, 0, 255));
  m.Atoms[i].AtomType = static_cast<std::int8_t>(std::clamp(type, -128, 127));
  AdjustHydrogens(m, i);
}

void DeleteAtom(TMolecule& m, int i) {
  if (i == 0) return;
  m.RememberDeleted();
  for (int b = 1; b <= m.BondCount; ++b)
    if (m.Bonds[b].Atom1 == i || m.Bonds[b].Atom2 == i) m.Bonds[b].Flags |= afDeleted;
  m.Atoms[i].Flags |= afDeleted;
  m.SetRotationCentre(ExcludeAfterEdit);
}

int FindBond(const TMolecule& m, int a, int b) {
  for (int k = 1; k <= m.BondCount; ++k) {
    const TBondRec& bond = m.Bonds[k];
    if ((bond.Atom1 == a && bond.Atom2 == b) || (bond.Atom1 == b && bond.Atom2 == a)) return k;
  }
  return 0;
}

void MakeBond(TMolecule& m, int a, int b) {
  if (b == 0 || a == 0 || a == b || FindLiveBond(m, a, b) != 0) return;
  const int bond = m.AppendBond(std::min(a, b), std::max(a, b), 0);
  if (!m.AutoValency) return;
  AdjustHydrogens(m, a);
  AdjustHydrogens(m, b);
  if (m.Distance(a, b) > 1.5) SetBondLength(m, bond, 1.5f);
}

void DeleteBond(TMolecule& m, int b) {
  if (b <= 0 || b > m.BondCount) return;
  if (m.AutoValency) SetBondLength(m, b, 3.0f);
  m.RememberDeleted();
  m.Bonds[b].Flags |= afDeleted;
  AdjustHydrogens(m, m.Bonds[b].Atom1);
  AdjustHydrogens(m, m.Bonds[b].Atom2);
}

void DeleteFlagged(TMolecule& m, std::uint8_t mask) {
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

TBondSides SidesOf(const TMolecule& m, int signedBond) {
  const int b = std::abs(signedBond);
  if (b == 0 || b > m.BondCount) return {};
  const TBondRec& bond = m.Bonds[b];
  return signedBond > 0 ? TBondSides{bond.Atom1, bond.Atom2} : TBondSides{bond.Atom2, bond.Atom1};
}

// Marks the moving atom's side of the bond with afMark (everything else unmarked).
void MarkMovingSide(TMolecule& m, int signedBond, int moving) {
  TBondRec& bond = m.Bonds[std::abs(signedBond)];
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
  ShiftMovingSide(m, signedBond, (length - d) / d);
}

void ChangeBondLength(TMolecule& m, int signedBond, float delta) {
  const TBondSides s = SidesOf(m, signedBond);
  if (s.Moving == 0 || delta == 0) return;
  const double d = m.Distance(s.Fixed, s.Moving);
  if (d == 0 || d + delta < 0) return;
  ShiftMovingSide(m, signedBond, delta / d);
}

void RotateAboutBond(TMolecule& m, int signedBond, bool wholeFragment, float angle) {
  const TBondSides s = SidesOf(m, signedBond);
  if (s.Moving == 0) return;
  if (wholeFragment) {
    m.ClearFlags(afMark);
    m.MarkFragment(s.Moving, afMark);
  } else {
    MarkMovingSide(m, signedBond, s.Moving);
  }
  const TVec3 f = m.Position(s.Fixed);
  TurnMarked(m, f, m.Position(s.Moving) - f, -angle);
  m.ClearFlags(afMark);
  m.SetRotationCentre(ExcludeAfterEdit);
}

void ChangeChirality(TMolecule& m, int c) {
  if (c <= 0 || c > m.AtomCount) return;
  const std::vector<int> n = Neighbours(m, c, 2);
  if (n.size() < 2) return;
  const int s1 = n[0], s2 = n[1];
  const double theta = m.Angle(s1, c, s2) * M_PI / 180;
  const TVec3 centre = m.Position(c);
  auto unit = [](const TVec3& v) { return v * (1 / std::sqrt(Dot(v, v) + 1.0e-20)); };
  const TVec3 u1 = unit(m.Position(s1) - centre), u2 = unit(centre - m.Position(s2));
  TVec3 axis = -Cross(u1, u2);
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

void FuseAtoms(TMolecule& m, int a, int b) {
  if (a == 0 || b == 0 || a == b || m.Atoms[a].Element != m.Atoms[b].Element) return;
  m.ClearFlags(afMark);
  m.MarkFragment(a, afMark);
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
  DeleteAtom(m, a);
  m.ClearFlags(afMark);
}
