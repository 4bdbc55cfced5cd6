#include "edit/peptide.h"

#include <cctype>
#include <cmath>

#include "base/host.h"
#include "base/ioerror.h"
#include "base/msgconst.h"
#include "edit/edit.h"
#include "files/molfile.h"

namespace {

constexpr double PeptideBondLength = 1.42;  // angstrom, from the previous C to the new N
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

// Marks the atoms from first to the last atom.
void MarkFrom(TMolecule& m, int first) {
  m.ClearFlags(afMark);
  for (int i = first; i <= m.AtomCount; ++i) m.Atoms[i].Flags |= afMark;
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

// Joins the new residue (template atoms from first on, the whole rest of the model) to
// the last one: the two peptide planes parallel, the new N on the outward bisector of the
// old C's O-C-CA angle at 1.42 angstrom, and the old C on the outward bisector of the new
// N's H-N-CA angle, which puts the old C anti to the new H and gives the chain the phi
// and psi already set inside the residues.
void JoinToLast(TMolecule& m, const std::array<int, 5>& last, const std::array<int, 5>& now) {
  const TVec3 c = m.Position(last[brC]);
  const TVec3 a1 = Unit(m.Position(last[brO]) - c), a2 = Unit(m.Position(last[brCA]) - c);
  const TVec3 m1 = PlaneNormal(a1, a2);

  // The new residue's plane (N, CA, H) parallel to the old one's (C, O, CA).
  const TVec3 n = m.Position(now[brN]);
  const TVec3 b1 = Unit(m.Position(now[brCA]) - n), b2 = Unit(n - m.Position(now[brH]));
  const TVec3 m2 = PlaneNormal(b1, b2);
  const double cosine = std::clamp(Dot(m1, m2), -1.0, 1.0);
  MarkFrom(m, now[brN]);
  TurnMarked(m, n, PlaneNormal(m2, m1), std::acos(cosine));

  // In that plane, the new N's outward bisector against the old C's.
  const TVec3 outOfC = Unit(-a1 - a2);
  const TVec3 outOfN = Unit(-(Unit(m.Position(now[brCA]) - n) + Unit(m.Position(now[brH]) - n)));
  TurnMarked(m, n, m1, AngleAbout(outOfN, -outOfC, m1));

  // And the new N where the bond puts it.
  const TVec3 shift = c + outOfC * PeptideBondLength - n;
  for (int i = now[brN]; i <= m.AtomCount; ++i) m.SetPosition(i, m.Position(i) + shift);
  m.ClearFlags(afMark);
  MakeBond(m, last[brC], now[brN]);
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
  std::vector<char> inOld(std::size_t(m.AtomCount) + 1, 0);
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
  return first;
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

bool BuildResidues(TMolecule& m, const std::vector<int>& codes, TPeptideBuildState& state, float phi,
                   float psi, const std::string& folder, THost& host) {
  // The joins place every atom themselves: no hydrogens come and go on the way.
  const bool autoValency = m.AutoValency;
  m.AutoValency = false;
  bool ok = true;
  for (const int code : codes) {
    if (code < 1 || code > ResidueKinds) break;
    const int before = m.AtomCount;
    const std::string file = folder + ResidueKind(code).File;
    const int error = LoadModelFile(m, file, host);
    if (error != 0 || m.AtomCount < before + 5) {
      ReportFileError(host, error != 0 ? error : ioReadPastEnd, file, faRead);
      ok = false;
      break;
    }
    const std::array<int, 5> now = {before + 1, before + 2, before + 3, before + 4, before + 5};
    // Psi: O anti to the next residue's N; phi: H anti to the last residue's C.
    SetDihedral(m, now[brCA], now[brC], now[brN], now[brCA], now[brC], now[brO], psi + 180.0);
    SetDihedral(m, now[brCA], now[brN], now[brH], now[brN], now[brCA], now[brC], phi + 180.0);
    if (state.Last[brN] != 0) JoinToLast(m, state.Last, now);
    ++state.ResidueNumber;
    for (int i = before + 1; i <= m.AtomCount; ++i) m.Atoms[i].ResidueNumber = state.ResidueNumber;
    state.Last = now;
  }
  m.AutoValency = autoValency;
  return ok;
}

bool BuildPeptide(TMolecule& m, const std::vector<TPeptideSegment>& chain, const std::string& folder,
                  THost& host) {
  TPeptideBuildState state;
  for (const TPeptideSegment& segment : chain)
    if (!BuildResidues(m, segment.Codes, state, segment.Phi, segment.Psi, folder, host)) return false;
  return true;
}
