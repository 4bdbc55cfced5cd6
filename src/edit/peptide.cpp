#include "edit/peptide.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "base/host.h"
#include "base/ioerror.h"
#include "base/msgconst.h"
#include "edit/edit.h"
#include "files/molfile.h"

namespace {

// The peptide bond from the previous C to the new N, and the angles CA-C-N and C-N-CA at
// the join (Engh and Huber: 1.329 angstrom, 117.2 and 121.7 degrees).
constexpr double PeptideBondLength = 1.33;  // angstrom
constexpr double JoinAngle = 120 * M_PI / 180;
constexpr double Tiny = 1.0e-20;
constexpr double Degree = M_PI / 180;

const std::array<TResidueKind, ResidueKinds + 1> Kinds = {{
    {"", ' ', ""},           {"Ala", 'A', "ala.ami"}, {"Glu", 'E', "glu.ami"}, {"Gln", 'Q', "gln.ami"},
    {"Asp", 'D', "asp.ami"}, {"Asn", 'N', "asn.ami"}, {"Leu", 'L', "leu.ami"}, {"Gly", 'G', "gly.ami"},
    {"Lys", 'K', "lys.ami"}, {"Ser", 'S', "ser.ami"}, {"Val", 'V', "val.ami"}, {"Arg", 'R', "arg.ami"},
    {"Thr", 'T', "thr.ami"}, {"Pro", 'P', "pro.ami"}, {"Ile", 'I', "ile.ami"}, {"Met", 'M', "met.ami"},
    {"Phe", 'F', "phe.ami"}, {"Tyr", 'Y', "tyr.ami"}, {"Cys", 'C', "cys.ami"}, {"Trp", 'W', "trp.ami"},
    {"His", 'H', "his.ami"},
}};

// Marks with afMark the side of the bond fixed-moving that holds moving: the fragment
// moving reaches with that bond left out. A ring bond marks the whole ring system.
void MarkSide(TMolecule& m, int fixed, int moving) {
  m.ClearFlags(afMark);
  const int bond = FindLiveBond(m, fixed, moving);
  const std::uint8_t flags = bond ? m.Bonds[bond].Flags : 0;
  if (bond) m.Bonds[bond].Flags |= afDeleted;
  m.MarkFragment(moving, afMark);
  if (bond) m.Bonds[bond].Flags = flags;
}

// The dihedral angle a-b-c-d in the usual (IUPAC) sense, in degrees, in which the alpha
// helix is right-handed at phi -57 and psi -47. Torsion measures the mirror image.
double Dihedral(const TMolecule& m, int a, int b, int c, int d) { return -m.Torsion(a, b, c, d); }

// Turns the moving side of the bond about the axis from fixed to moving so that the
// dihedral a-b-c-d (whose middle bond is that bond) becomes target degrees. A right-handed
// turn by x of the side holding d about b->c, or of the side holding a about c->b, raises
// the dihedral by x.
void SetDihedral(TMolecule& m, int fixed, int moving, int a, int b, int c, int d, double target) {
  MarkSide(m, fixed, moving);
  const double change = std::remainder(target - Dihedral(m, a, b, c, d), 360.0);
  TurnMarked(m, m.Position(moving), m.Position(moving) - m.Position(fixed), change * Degree);
  m.ClearFlags(afMark);
}

TVec3 Unit(const TVec3& v) { return Normalised(v, Tiny); }

// The unit normal a x b, or a vector at right angles to a when a and b are parallel. Only
// a truly degenerate cross product takes the fallback: a turn of nearly 180 degrees about
// any other axis than a x b would not carry one vector onto the other.
TVec3 PlaneNormal(const TVec3& a, const TVec3& b) {
  const TVec3 n = Cross(a, b);
  if (Dot(n, n) > 1e-18) return Unit(n);
  const TVec3 other = std::abs(a.X) < 0.9 ? TVec3{1, 0, 0} : TVec3{0, 1, 0};
  return Unit(Cross(a, other));
}

// The signed angle (radians) that turns u onto v right-handed about the unit axis, for u
// and v at right angles to it.
double AngleAbout(const TVec3& u, const TVec3& v, const TVec3& axis) {
  return std::atan2(Dot(Cross(u, v), axis), Dot(u, v));
}

// The direction of the join from atom x of a peptide plane: in the plane of x, its backbone
// partner and its third partner, at the join angle from the backbone partner, on the side
// away from the third.
TVec3 JoinDirection(const TVec3& x, const TVec3& backbone, const TVec3& third) {
  const TVec3 along = Unit(backbone - x), side = third - x;
  const TVec3 away = Unit(along * Dot(side, along) - side);
  return along * std::cos(JoinAngle) + away * std::sin(JoinAngle);
}

// Joins the new residue (piece, its template atoms N, C, O, CA, H first) to the last one
// of m: the two peptide planes parallel, the new N in the old C's O-C-CA plane at the
// join angle from CA, and the old C in the new N's H-N-CA plane at the join angle from
// CA on the side away from H. That puts the old C anti to the new H and keeps the phi and
// psi already set inside the residues.
void JoinToLast(const TMolecule& m, const std::array<int, 5>& last, TMolecule& piece) {
  const TVec3 c = m.Position(last[brC]), o = m.Position(last[brO]), ca = m.Position(last[brCA]);
  const TVec3 m1 = PlaneNormal(Unit(o - c), Unit(ca - c));
  auto at = [&piece](int role) { return piece.Position(1 + role); };

  // The new residue's plane (N, CA, H) parallel to the old one's (C, O, CA).
  const TVec3 n = at(brN);
  const TVec3 m2 = PlaneNormal(Unit(at(brCA) - n), Unit(n - at(brH)));
  piece.SetFlags(afMark);
  TurnMarked(piece, n, PlaneNormal(m2, m1), std::acos(std::clamp(Dot(m1, m2), -1.0, 1.0)));

  // In that plane, the new N's join direction against the old C's.
  const TVec3 outOfC = JoinDirection(c, ca, o);
  TurnMarked(piece, n, m1, AngleAbout(JoinDirection(n, at(brCA), at(brH)), -outOfC, m1));
  piece.ClearFlags(afMark);

  // And the new N where the bond puts it.
  const TVec3 shift = c + outOfC * PeptideBondLength - n;
  for (int i = 1; i <= piece.AtomCount; ++i) piece.SetPosition(i, piece.Position(i) + shift);
}

// Appends the atoms and bonds of from to m, numbered after m's atoms.
void AppendAtoms(TMolecule& m, const TAtoms& from) {
  const int offset = m.AtomCount, bondOffset = m.BondCount;
  m.EnsureAtomCapacity(offset + from.AtomCount);
  m.EnsureBondCapacity(bondOffset + from.BondCount);
  for (int i = 1; i <= from.AtomCount; ++i) {
    m.Atoms[offset + i] = from.Atoms[i];
    m.Atoms[offset + i].DrawIndex = offset + i;
  }
  for (int b = 1; b <= from.BondCount; ++b) {
    TBondRec bond = from.Bonds[b];
    bond.Atom1 += offset;
    bond.Atom2 += offset;
    m.Bonds[bondOffset + b] = bond;
  }
  m.AtomCount = offset + from.AtomCount;
  m.BondCount = bondOffset + from.BondCount;
}

// The backbone atoms of the residue marked with afMark, by element and name; 0 where
// there is none.
struct TBackbone {
  int N = 0, C = 0, O = 0, CA = 0, H = 0;
};
TBackbone MarkedBackbone(const TMolecule& m) {
  TBackbone b;
  for (int i = 1; i <= m.AtomCount; ++i) {
    const TAtomRec& a = m.Atoms[i];
    if (!(a.Flags & afMark) || IsDeleted(a.Flags)) continue;
    std::string_view name = a.AtomName.View();
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    int* role = name.empty() ? (a.Element == 7   ? &b.N
                                : a.Element == 6 ? &b.C
                                : a.Element == 8 ? &b.O
                                : a.Element == 1 ? &b.H
                                                 : nullptr)
                             : (a.Element == 6 && name == "A" ? &b.CA : nullptr);
    if (role && *role == 0) *role = i;
  }
  return b;
}

}  // namespace

void AlignResidue(TMolecule& m, int oldA, int newA, int oldB, int newB, int oldC, int newC) {
  // Orthonormal frames of the two atom triples; the turn takes the new frame onto the old.
  auto frame = [&m](int a, int b, int c, TVec3(&f)[3]) {
    f[0] = Unit(m.Position(b) - m.Position(a));
    const TVec3 side = m.Position(c) - m.Position(b);
    f[1] = Unit(side - f[0] * Dot(side, f[0]));
    f[2] = Cross(f[0], f[1]);
  };
  TVec3 from[3], to[3];
  frame(newA, newB, newC, from);
  frame(oldA, oldB, oldC, to);
  const TVec3 origin = m.Position(newA), target = m.Position(oldA);
  m.ClearFlags(afMark);
  m.MarkFragment(newA, afMark);
  for (int i = 1; i <= m.AtomCount; ++i) {
    if (!(m.Atoms[i].Flags & afMark)) continue;
    const TVec3 p = m.Position(i) - origin;
    m.SetPosition(i, target + to[0] * Dot(p, from[0]) + to[1] * Dot(p, from[1]) + to[2] * Dot(p, from[2]));
  }
  m.ClearFlags(afMark);
}

int ReplaceResidue(TMolecule& m, int atom, int code, const std::string& folder, THost& host) {
  if (atom < 1 || atom > m.AtomCount || code < 1 || code > ResidueKinds) return 0;
  m.ClearFlags(afMark);
  m.MarkResidue(atom, afMark);
  const TBackbone old = MarkedBackbone(m);
  if (!old.N || !old.C || !old.O || !old.CA) {
    m.ClearFlags(afMark);
    host.ShowMessage("VEXA Message", "The residue has no backbone atoms N, CA, C and O to replace.",
                     TMsgIcon::Information);
    return 0;
  }
  std::vector<char> inOld(std::size_t(m.AtomCount) + 1, 0);  // by atom number
  for (int i = 1; i <= m.AtomCount; ++i) inOld[std::size_t(i)] = (m.Atoms[i].Flags & afMark) != 0;
  // Where the old residue was bonded outside itself, through its N and its C.
  std::vector<std::pair<int, int>> outside;  // (old N or C, outside atom)
  for (int b = 1; b <= m.BondCount; ++b) {
    const TBondRec& bond = m.Bonds[b];
    if (IsDeleted(bond.Flags) || inOld[std::size_t(bond.Atom1)] == inOld[std::size_t(bond.Atom2)]) continue;
    const int in = inOld[std::size_t(bond.Atom1)] ? bond.Atom1 : bond.Atom2;
    if (in == old.N || in == old.C) outside.emplace_back(in, in == bond.Atom1 ? bond.Atom2 : bond.Atom1);
  }
  // The old residue's phi and psi: through H (or the previous C) and through O.
  int previousC = 0;
  for (const auto& [in, out] : outside)
    if (in == old.N) previousC = out;
  const double phi = old.H       ? Dihedral(m, old.H, old.N, old.CA, old.C) - 180.0
                     : previousC ? Dihedral(m, previousC, old.N, old.CA, old.C)
                                 : -60.0;
  const double psi = Dihedral(m, old.N, old.CA, old.C, old.O) - 180.0;

  const int first = m.AtomCount + 1;
  TPeptideBuildState state;
  state.ResidueNumber = m.Atoms[atom].ResidueNumber - 1;
  if (!BuildResidues(m, {code}, state, float(phi), float(psi), folder, host)) {
    m.ClearFlags(afMark);
    return 0;
  }
  // The new residue is not bonded to anything yet: its fragment is just itself.
  AlignResidue(m, old.N, first + brN, old.CA, first + brCA, old.C, first + brC);
  const bool autoValency = m.AutoValency;
  m.AutoValency = false;
  for (const auto& [in, out] : outside) MakeBond(m, in == old.N ? first + brN : first + brC, out);
  m.AutoValency = autoValency;
  m.ClearFlags(afMark);
  for (std::size_t k = 0; k < inOld.size(); ++k)
    if (inOld[k]) m.Atoms[k].Flags |= afMark;
  DeleteFlagged(m, afMark);
  m.ClearFlags(afMark);
  // The new residue takes the old one's place in the order of the atoms (and of a saved
  // file), ahead of the deleted atoms: walks along the chain by atom number go through it.
  const int place = static_cast<int>(std::find(inOld.begin(), inOld.end(), 1) - inOld.begin());
  std::vector<int> order = {0};
  order.reserve(std::size_t(m.AtomCount) + 1);
  for (int i = 1; i < place; ++i) order.push_back(i);
  for (int i = first; i <= m.AtomCount; ++i) order.push_back(i);
  for (int i = place; i < first; ++i) order.push_back(i);
  m.ReorderAtoms(order);
  return place;
}

const TResidueKind& ResidueKind(int code) { return Kinds[static_cast<std::size_t>(code)]; }

int ResidueCodeOfLetter(char letter) {
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (int code = 1; code <= ResidueKinds; ++code)
    if (Kinds[static_cast<std::size_t>(code)].One == upper) return code;
  return 0;
}

bool SequenceCodes(std::string_view sequence, std::vector<int>& codes, char& bad) {
  codes.clear();
  for (const char letter : sequence) {
    if (letter == ' ') continue;
    const int code = ResidueCodeOfLetter(letter);
    if (code == 0) {
      bad = letter;
      return false;
    }
    codes.push_back(code);
  }
  return true;
}

const std::vector<TStructureType>& PredefinedStructures() {
  static const std::vector<TStructureType> types = {
      {"Alpha R helix", -57, -47},        {"3-10 helix", -49, -26}, {"Antiparallel beta sheet", -139, 135},
      {"Parallel beta sheet", -119, 113}, {"Pi helix", -57, -70},
  };
  return types;
}

namespace {
const char* const StructureKeys[] = {"alpha", "3-10", "antiparallel", "parallel", "pi"};
}  // namespace

const char* const StructureNameList = "alpha, 3-10, antiparallel, parallel, pi";

int StructureNamed(std::string_view name) {
  for (int k = 0; k < static_cast<int>(std::size(StructureKeys)); ++k)
    if (name == StructureKeys[k]) return k;
  return -1;
}

bool BuildResidues(TMolecule& m, const std::vector<int>& codes, TPeptideBuildState& state, float phi,
                   float psi, const std::string& folder, THost& host) {
  // Each residue is shaped and placed as a model of its own, then appended: the work for
  // a residue does not grow with the chain. Each template is read once.
  std::array<std::unique_ptr<TMolecule>, ResidueKinds + 1> templates;
  for (const int code : codes) {
    if (code < 1 || code > ResidueKinds) break;
    std::unique_ptr<TMolecule>& kind = templates[static_cast<std::size_t>(code)];
    if (!kind) {
      kind = std::make_unique<TMolecule>(m.Fig());
      const std::string file = folder + ResidueKind(code).File;
      const int error = LoadModelFile(*kind, file, host);
      if (error != 0 || kind->AtomCount < 5) {
        ReportFileError(host, error != 0 ? error : ioReadPastEnd, file, faRead);
        return false;
      }
    }
    TMolecule piece(m.Fig());
    AppendAtoms(piece, *kind);
    const std::array<int, 5> own = {1 + brN, 1 + brC, 1 + brO, 1 + brCA, 1 + brH};
    // Psi: O anti to the next residue's N; phi: H anti to the last residue's C.
    SetDihedral(piece, own[brCA], own[brC], own[brN], own[brCA], own[brC], own[brO], psi + 180.0);
    SetDihedral(piece, own[brCA], own[brN], own[brH], own[brN], own[brCA], own[brC], phi + 180.0);
    if (state.Last[brN] != 0) JoinToLast(m, state.Last, piece);
    ++state.ResidueNumber;
    for (int i = 1; i <= piece.AtomCount; ++i) piece.Atoms[i].ResidueNumber = state.ResidueNumber;
    const int before = m.AtomCount;
    AppendAtoms(m, piece);
    if (state.Last[brN] != 0) m.AppendBond(state.Last[brC], before + 1 + brN, 0);
    for (std::size_t k = 0; k < own.size(); ++k) state.Last[k] = before + own[k];
  }
  return true;
}

bool BuildPeptide(TMolecule& m, const std::vector<TPeptideSegment>& chain, const std::string& folder,
                  THost& host) {
  TPeptideBuildState state;
  for (const TPeptideSegment& segment : chain)
    if (!BuildResidues(m, segment.Codes, state, segment.Phi, segment.Psi, folder, host)) return false;
  return true;
}
