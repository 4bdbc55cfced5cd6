#include "files/molfile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "base/host.h"
#include "base/ioerror.h"
#include "base/msgconst.h"
#include "base/safewrite.h"
#include "base/textbuilder.h"
#include "base/textreader.h"
#include "files/cifimport.h"
#include "files/modelformat.h"
#include "files/xyzfile.h"
#include "model/atoms.h"
#include "model/elemdata.h"

const char* const NonVexaFormatWarning =
    "Non-VEXA format .mol file.\rVEXA cannot save changes to this file in its original format. \r"
    "You are advised to save it under a new name.";

namespace {

constexpr double DegToRad = M_PI / 180.0;
constexpr std::size_t TitleSkip = 38;       // columns before the cell lengths on line 1
constexpr std::size_t AnglesSkip = 21;      // columns before the cell angles on line 2
constexpr std::size_t MaxRestOfLine = 120;  // what is read after the coordinates
constexpr int MaxConnectionFields = 20;

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::uint16_t SymbolKey(std::string_view s) {
  if (s.empty() || s.size() > 2) return 0;
  auto c1 = static_cast<unsigned char>(Upper(s[0]));
  auto c2 = static_cast<unsigned char>(s.size() == 2 ? Upper(s[1]) : 0);
  return static_cast<std::uint16_t>(c1 << 8 | c2);
}

// Columns col..col+width-1 (1-based) of a line, clipped to what the line holds.
std::string_view Columns(std::string_view line, std::size_t col, std::size_t width) {
  if (col - 1 >= line.size()) return {};
  return line.substr(col - 1, width);
}

}  // namespace

// Atom numbers (the number, connection fields and bond-order partners) take four columns.
// With 10 000 atoms or more they cannot, so such files widen those fields to the digits
// of the atom count, which line 3 gives before any atom line is read. Files of up to
// 9 999 atoms are unaffected.
int AtomNumberWidth(long long atomCount) {
  int digits = 1;
  for (long long n = atomCount; n >= 10; n /= 10) ++digits;
  return std::max(4, digits);
}

namespace {

// Orders outside 0..3 are not bond orders: they become automatic.
int SaneOrder(int order) { return (order >= 0 && order <= 3) ? order : 0; }

// A real in single precision; beyond its range the result is infinite, which the
// coordinate check then refuses (a plain conversion would be undefined).
float ToSingle(double v) {
  if (std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
  return v > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

std::int8_t SaneType(int type) { return (type >= -128 && type <= 127) ? static_cast<std::int8_t>(type) : 0; }

// Fractional to Cartesian coordinates. The cell is worked out in double precision, and
// the unit cube (the cell every .mol file Vexa writes carries) is no transform at all:
// cos 90 degrees is not 0 in single precision, and coordinates would drift on every read.
struct TCellTransform {
  double M11 = 1, M21 = 0, M22 = 1, M31 = 0, M32 = 0, M33 = 1;
  bool IsIdentity = true;

  TCellTransform(double a, double b, double c, double alpha, double beta, double gamma) {
    if (a == 1 && b == 1 && c == 1 && alpha == 90 && beta == 90 && gamma == 90) return;
    IsIdentity = false;
    const double ca = std::cos(alpha * DegToRad), sa = std::sin(alpha * DegToRad);
    const double cb = std::cos(beta * DegToRad), sb = std::sin(beta * DegToRad);
    const double cg = std::cos(gamma * DegToRad);
    const double t = (ca * cb - cg) / (sa * sb);
    const double u = std::sqrt(1 - t * t);
    M11 = a * sb * u;
    M21 = -a * sb * t;
    M22 = b * sa;
    M31 = a * cb;
    M32 = b * ca;
    M33 = c;
  }
  static TCellTransform Identity() { return TCellTransform(1, 1, 1, 90, 90, 90); }

  // False when the result is not a finite point (a degenerate cell or absurd numbers).
  bool Apply(float f1, float f2, float f3, TAtomRec& atom) const {
    const float x = IsIdentity ? f1 : ToSingle(M11 * f1);
    const float y = IsIdentity ? f2 : ToSingle(M21 * f1 + M22 * f2);
    const float z = IsIdentity ? f3 : ToSingle(M31 * f1 + M32 * f2 + M33 * f3);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    atom.X = x;
    atom.Y = y;
    atom.Z = z;
    return true;
  }
};

void ResetBoundingBox(TAtoms& atoms) {
  atoms.MinX = atoms.MinY = atoms.MinZ = 1.0e20;
  atoms.MaxX = atoms.MaxY = atoms.MaxZ = -1.0e20;
}

void WidenBoundingBox(TAtoms& atoms, const TAtomRec& a) {
  atoms.MinX = std::min(atoms.MinX, a.X);
  atoms.MaxX = std::max(atoms.MaxX, a.X);
  atoms.MinY = std::min(atoms.MinY, a.Y);
  atoms.MaxY = std::max(atoms.MaxY, a.Y);
  atoms.MinZ = std::min(atoms.MinZ, a.Z);
  atoms.MaxZ = std::max(atoms.MaxZ, a.Z);
}

// Up to three reals on the rest of the current line; missing ones keep their defaults.
void ReadOptionalReals(TTextReader& r, float (&values)[3]) {
  for (float& v : values) {
    r.SkipBlanks();
    if (r.Eoln()) break;
    v = ToSingle(r.ReadReal());
  }
  r.ReadLn();
}

// Prepares atom i: all fields zero, DrawIndex its own number.
TAtomRec& ClearedAtom(TAtoms& atoms, int i) {
  atoms.EnsureAtomCapacity(i);
  TAtomRec& a = atoms.Atoms[i];
  a = TAtomRec{};
  a.DrawIndex = i;
  return a;
}

// The PDB label record's value: chain ("." for none), residue name, residue number with
// any insertion code right after it, atom name, and "H" for a hetero group's atom,
// separated by blanks. A value that is not all there leaves the atom without a label.
void ReadLabel(std::string_view value, TPdbLabel& label) {
  std::string_view field[5];
  for (std::string_view& f : field) {
    value = Trim(value);
    const std::size_t end = std::min(value.find(' '), value.size());
    f = value.substr(0, end);
    value.remove_prefix(end);
  }
  std::string_view number = field[2];
  char insertion = ' ';
  if (!number.empty() && std::isalpha(static_cast<unsigned char>(number.back()))) {
    insertion = number.back();
    number.remove_suffix(1);
  }
  int n = 0;
  if (field[3].empty() || !ParseInt(number, n)) return;
  label = TPdbLabel{field[3],  field[1],        field[0] == "." ? std::string_view() : field[0],
                    insertion, field[4] == "H", n};
}

void WriteLabel(TTextBuilder& out, const TPdbLabel& label) {
  out.Text(" ;R ");
  out.Text(label.Chain.Empty() ? std::string_view(".") : label.Chain.View());
  out.Char(' ');
  out.Text(label.ResidueName.View());
  out.Char(' ');
  out.Int(label.ResidueNumber, 1);
  if (std::isalpha(static_cast<unsigned char>(label.InsertionCode))) out.Char(label.InsertionCode);
  out.Char(' ');
  out.Text(label.Name.View());
  if (label.Hetero) out.Text(" H");
}

// The records after the connection fields: ";P", ";T", ";C" and ";B".
struct TAtomRecords {
  bool HasOrders = false;
  std::string_view OrderPairs;  // the value of the last record on the line
};

TAtomRecords ReadRecords(std::string_view text, TAtomRec& atom) {
  TAtomRecords result;
  while (!text.empty() && text.front() == ';') {
    std::size_t next = text.find(';', 1);
    std::string_view record = text.substr(0, next);
    text = next == std::string_view::npos ? std::string_view() : text.substr(next);
    char key = record.size() > 1 ? Upper(record[1]) : ' ';
    std::string_view value = record.size() > 2 ? record.substr(2) : std::string_view();
    result.OrderPairs = value;
    switch (key) {
      case 'B':
        result.HasOrders = true;
        break;
      case 'C': {
        double charge = 0;
        atom.Charge = ParseReal(value, charge) && std::isfinite(charge) ? charge : 0.0;
        break;
      }
      case 'P': {
        int number = 0;
        if (value.size() > 1) atom.ResidueCode = Upper(value[1]);
        atom.ResidueNumber = value.size() > 2 && ParseInt(value.substr(2), number) ? number : 0;
        break;
      }
      case 'R':
        ReadLabel(value, atom.Label);
        break;
      case 'T': {
        int type = 0;
        atom.AtomType = ParseInt(value, type) ? SaneType(type) : 0;
        break;
      }
      default:
        break;
    }
  }
  return result;
}

// The forced order that the bond-order pairs (partner in width columns, order in four)
// give partner p, or 0.
int OrderForPartner(std::string_view pairs, int partner, std::size_t width) {
  for (std::size_t k = 0; k + width + 4 <= pairs.size(); k += width + 4) {
    int p = 0, order = 0;
    if (ParseInt(pairs.substr(k, width), p) && p == partner && ParseInt(pairs.substr(k + width, 4), order))
      return SaneOrder(order);
  }
  return 0;
}

// Bonds from atom i to later atoms of this file, from its connection fields.
void ReadConnections(TAtoms& atoms, std::string_view text, int i, int s, int n, std::size_t width,
                     const TAtomRecords& records) {
  for (int field = 0; !text.empty() && field < MaxConnectionFields; ++field) {
    std::string_view f = text.substr(0, width);
    text.remove_prefix(f.size());
    if (f.size() == width && f.find_first_not_of(' ') == std::string_view::npos) continue;  // no partner
    while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
    int p = 0;
    if (!ParseInt(f, p)) return;
    long long q = static_cast<long long>(s) + p;
    if (q > i && q <= static_cast<long long>(s) + n) {
      int order = records.HasOrders ? OrderForPartner(records.OrderPairs, p, width) : 0;
      atoms.AppendBond(i, static_cast<int>(q), order);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Symbols

int ElementOfNumericType(int type) {
  switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
      return 6;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 23:
      return 7;
    case 10:
    case 11:
    case 22:
    case 24:
      return 8;
    case 12:
    case 13:
      return 16;
    case 14:
      return 15;
    case 15:
      return 1;
    case 16:
      return 9;
    case 17:
      return 17;
    case 18:
      return 35;
    case 19:
      return 53;
    default:
      return 100;
  }
}

TElementLookup::TElementLookup(const TFigData& fig) {
  std::memset(ByKey, 0, sizeof ByKey);
  for (int k = 99; k >= 1; --k)  // downwards, so that the first equal symbol wins
    if (std::uint16_t key = SymbolKey(fig.ElementTable[k].Symbol.View()))
      ByKey[key] = static_cast<std::uint8_t>(k);
}

void TElementLookup::Resolve(std::string_view symbol, std::uint8_t& element, std::int8_t& atomType) const {
  int type = 0;
  if (!symbol.empty() && symbol.back() != ' ' && ParseInt(symbol, type)) {
    atomType = SaneType(type);
    element = static_cast<std::uint8_t>(ElementOfNumericType(type));
    return;
  }
  atomType = 0;
  std::uint8_t found = ByKey[SymbolKey(symbol)];
  element = found ? found : 100;
}

// ---------------------------------------------------------------------------------------
// Reading .mol

namespace {

// The atom lines of a .mol file whose header claimed n atoms. Every atom takes a line, so
// the store is made room for no more atoms than the file has lines left: a claimed count
// the file does not hold reserves nothing.
bool ReadAtomLines(TAtoms& atoms, TTextReader& r, const TCellTransform& transform, int n) {
  const int s = atoms.AtomCount;
  if (n > std::numeric_limits<int>::max() - s) return false;
  const std::string_view rest = std::string_view(r.Text()).substr(r.Position());
  const auto lines = std::count_if(rest.begin(), rest.end(), [](char c) { return c == '\n' || c == '\r'; });
  atoms.EnsureAtomCapacity(s + static_cast<int>(std::min<std::ptrdiff_t>(n, lines + 1)));
  const TElementLookup lookup(atoms.Fig());
  const std::size_t width = static_cast<std::size_t>(AtomNumberWidth(n));
  // Standard files keep the classic limit on what follows the coordinates; wide ones
  // have wider fields, so their lines are taken whole.
  const std::size_t restLimit = width == 4 ? MaxRestOfLine : std::string_view::npos;
  for (int i = s + 1; i <= s + n; ++i) {
    if (i > atoms.AtomCapacity) atoms.SetAtomCapacity(std::min(s + n, std::max(i, 2 * atoms.AtomCapacity)));
    TAtomRec& atom = ClearedAtom(atoms, i);
    r.ReadLn();
    std::string_view number = r.ReadChars(width);
    std::string_view symbol = r.ReadChars(2);
    atom.AtomName = r.ReadChars(4);
    if (!symbol.empty() && symbol[0] == ' ') symbol.remove_prefix(1);
    lookup.Resolve(symbol, atom.Element, atom.AtomType);
    int seq = 0;
    atom.SeqNumber = ParseInt(number, seq) ? seq : 0;

    float f1 = ToSingle(r.ReadReal());
    float f2 = ToSingle(r.ReadReal());
    float f3 = ToSingle(r.ReadReal());
    r.ReadChars(1);
    if (r.Failed()) return false;
    if (!transform.Apply(f1, f2, f3, atom)) return false;
    WidenBoundingBox(atoms, atom);

    std::string_view rest = r.ReadRest(restLimit);
    atom.ResidueCode = ' ';
    atom.ResidueNumber = 0;
    atom.Charge = 0;
    std::size_t semicolon = rest.find(';');
    TAtomRecords records;
    if (semicolon != std::string_view::npos) records = ReadRecords(rest.substr(semicolon), atom);
    ReadConnections(atoms, rest.substr(0, semicolon), i, s, n, width, records);
    atoms.AtomCount = i;
  }
  return true;
}

}  // namespace

bool ReadMolPass(TAtoms& atoms, TTextReader& r) {
  ResetBoundingBox(atoms);
  float cell[3] = {1, 1, 1}, angles[3] = {90, 90, 90};
  r.ReadChars(TitleSkip);
  ReadOptionalReals(r, cell);
  r.ReadChars(AnglesSkip);
  ReadOptionalReals(r, angles);
  if (r.Failed()) return false;
  const TCellTransform transform(cell[0], cell[1], cell[2], angles[0], angles[1], angles[2]);

  int n = r.ReadInt();
  r.ReadLn();
  if (r.Failed() || n < 0) return false;
  const int b0 = atoms.BondCount;
  if (ReadAtomLines(atoms, r, transform, n)) return true;
  // Bonds to atoms that the pass never reached would point past the store.
  int kept = b0;
  for (int b = b0 + 1; b <= atoms.BondCount; ++b)
    if (atoms.Bonds[b].Atom1 <= atoms.AtomCount && atoms.Bonds[b].Atom2 <= atoms.AtomCount)
      atoms.Bonds[++kept] = atoms.Bonds[b];
  atoms.BondCount = kept;
  return false;
}

// ---------------------------------------------------------------------------------------
// MDL import

namespace {

// Charges from "M  CHG" lines (also the one-blank form "M CHG"): a count and that many
// pairs of atom number and charge. The first such line replaces the charges of the atom
// block; later lines add to it, as molfiles spread many charges over several lines.
// Reading stops at "M  END", so a second molecule of an SD file cannot touch the first.
void ReadChargeLines(TAtoms& atoms, TTextReader& r, int s, int na) {
  bool first = true;
  while (!r.Eof()) {
    std::string_view line = r.ReadChars(80);
    r.ReadLn();
    if (line.substr(0, 6) == "M  END") break;
    std::size_t countColumn;
    if (line.substr(0, 6) == "M  CHG")
      countColumn = 7;
    else if (line.substr(0, 5) == "M CHG")
      countColumn = 6;
    else
      continue;
    int count = 0;
    if (!ParseInt(Columns(line, countColumn, 3), count)) continue;
    if (first) {
      for (int i = s + 1; i <= s + na; ++i) atoms.Atoms[i].Charge = 0;
      first = false;
    }
    TTextReader pairs(std::string(line.substr(std::min(line.size(), countColumn + 2))));
    for (int k = 0; k < count; ++k) {
      int atom = pairs.ReadInt();
      int charge = pairs.ReadInt();
      if (pairs.Failed()) break;
      if (atom >= 1 && atom <= na) atoms.Atoms[s + atom].Charge = charge;
    }
  }
}

}  // namespace

void ReadMDLPass(TAtoms& atoms, TTextReader& r) {
  ResetBoundingBox(atoms);
  const TCellTransform transform = TCellTransform::Identity();
  r.SkipLines(3);
  std::string_view counts = r.ReadChars(80);
  r.ReadLn();
  if (r.Failed()) return;
  int na = 0, nb = 0;
  if (!ParseInt(Columns(counts, 1, 3), na) || !ParseInt(Columns(counts, 4, 3), nb) || na < 0 || nb < 0) {
    r.SetError(ioInvalidNumber);
    return;
  }
  const int s = atoms.AtomCount;
  if (na > std::numeric_limits<int>::max() - s || nb > std::numeric_limits<int>::max() - atoms.BondCount) {
    r.SetError(ioInvalidNumber);
    return;
  }
  atoms.EnsureAtomCapacity(s + na);
  atoms.EnsureBondCapacity(atoms.BondCount + nb);

  const TElementLookup lookup(atoms.Fig());
  for (int i = s + 1; i <= s + na; ++i) {
    std::string_view line = r.ReadChars(80);
    r.ReadLn();
    if (r.Failed()) return;
    TAtomRec& atom = ClearedAtom(atoms, i);
    double x = 0, y = 0, z = 0;
    if (!ParseReal(Columns(line, 1, 10), x) || !ParseReal(Columns(line, 11, 10), y) ||
        !ParseReal(Columns(line, 21, 10), z) ||
        !transform.Apply(ToSingle(x), ToSingle(y), ToSingle(z), atom)) {
      r.SetError(ioInvalidNumber);
      return;
    }
    std::string_view symbol = Columns(line, 32, 3).substr(0, 2);
    if (symbol.size() == 2 && symbol[1] == ' ') symbol.remove_suffix(1);
    if (!symbol.empty() && symbol[0] == ' ') symbol.remove_prefix(1);
    lookup.Resolve(symbol, atom.Element, atom.AtomType);
    int chargeCode = 0, hydrogens = 0;
    ParseInt(Columns(line, 37, 3), chargeCode);
    ParseInt(Columns(line, 43, 3), hydrogens);
    atom.Charge = chargeCode != 0 ? 4 - chargeCode : 0;
    // Hydrogens to add wait in Flags until the molecule layer adds them.
    if (hydrogens - 1 > 0) atom.Flags = static_cast<std::uint8_t>(std::min(hydrogens - 1, 255));
    atom.AtomName = "    ";
    atom.ResidueCode = ' ';
    atom.SeqNumber = i;
    WidenBoundingBox(atoms, atom);
  }

  int bonds = atoms.BondCount;
  for (int k = 0; k < nb; ++k) {
    std::string_view line = r.ReadChars(80);
    r.ReadLn();
    if (r.Failed()) return;
    int a1 = 0, a2 = 0, order = 0;
    if (!ParseInt(Columns(line, 1, 3), a1) || !ParseInt(Columns(line, 4, 3), a2) ||
        !ParseInt(Columns(line, 7, 3), order)) {
      r.SetError(ioInvalidNumber);
      return;
    }
    // A bond naming an atom outside this molecule, or one atom twice, is dropped.
    if (a1 < 1 || a1 > na || a2 < 1 || a2 > na || a1 == a2) continue;
    // Single, double and triple bonds keep their order; aromatic (4) and query types are
    // left to the typing.
    atoms.Bonds[++bonds] = TBondRec{s + a1, s + a2, 0, SaneOrder(order)};
  }
  ReadChargeLines(atoms, r, s, na);
  atoms.AtomCount = s + na;
  atoms.BondCount = bonds;
}

// ---------------------------------------------------------------------------------------
// Writing .mol

std::string FormatMolText(const TAtoms& atoms, std::uint8_t excludeMask) {
  // File numbers of the written atoms, and each atom's written bonds in bond order.
  std::vector<int> fileNumber(static_cast<std::size_t>(atoms.AtomCount) + 1, 0);
  int n = 0;
  for (int i = 1; i <= atoms.AtomCount; ++i)
    if ((atoms.Atoms[i].Flags & excludeMask) == 0) fileNumber[i] = ++n;
  auto written = [&](const TBondRec& b) {
    return (b.Flags & excludeMask) == 0 && fileNumber[b.Atom1] != 0 && fileNumber[b.Atom2] != 0;
  };
  std::vector<int> firstBond(static_cast<std::size_t>(atoms.AtomCount) + 2, 0);  // offsets into bondsOf
  for (int b = 1; b <= atoms.BondCount; ++b)
    if (written(atoms.Bonds[b])) {
      ++firstBond[atoms.Bonds[b].Atom1 + 1];
      ++firstBond[atoms.Bonds[b].Atom2 + 1];
    }
  for (int i = 1; i <= atoms.AtomCount + 1; ++i) firstBond[i] += firstBond[i - 1];
  std::vector<int> bondsOf(static_cast<std::size_t>(firstBond[atoms.AtomCount + 1]));
  std::vector<int> fill(firstBond.begin(), firstBond.end() - 1);
  for (int b = 1; b <= atoms.BondCount; ++b)
    if (written(atoms.Bonds[b])) {
      bondsOf[fill[atoms.Bonds[b].Atom1]++] = b;
      bondsOf[fill[atoms.Bonds[b].Atom2]++] = b;
    }

  TTextBuilder out;
  out.Reserve(static_cast<std::size_t>(n) * 110 + 128);
  out.Text("                                         1.000   1.000   1.000\r\n");
  out.Text("                       90.000  90.000  90.000\r\n");
  out.Int(n, 4);
  out.Text("\r\n\r\n");
  const int width = AtomNumberWidth(n);
  for (int i = 1; i <= atoms.AtomCount; ++i) {
    if (!fileNumber[i]) continue;
    const TAtomRec& a = atoms.Atoms[i];
    const int element = (a.Element >= 1 && a.Element <= MaxElement) ? a.Element : MaxElement;
    auto partner = [&](const TBondRec& b) { return fileNumber[b.Atom1 == i ? b.Atom2 : b.Atom1]; };
    out.Int(fileNumber[i], width);
    out.Right(atoms.Fig().ElementTable[element].Symbol.View(), 2);
    out.Right(a.AtomName.View(), 4);
    out.Fixed(a.X, 5, 10);
    // Coordinates are read in free format: one that fills its ten columns (-100 and
    // below) gets a blank of its own, or it would run into the one before.
    out.Fixed(a.Y, 5, 10, true);
    out.Fixed(a.Z, 5, 10, true);
    out.Char(' ');
    int fields = 0;
    for (int k = firstBond[i]; k < firstBond[i + 1]; ++k, ++fields)
      out.Int(partner(atoms.Bonds[bondsOf[k]]), width);
    out.Blanks((4 - fields) * width);
    if (a.ResidueNumber > 0) {
      out.Text(" ;P ");
      out.Char(a.ResidueCode);
      out.Int(a.ResidueNumber, 4);
    }
    if (a.AtomType != 0) {
      out.Text(" ;T ");
      out.Int(std::abs(int(a.AtomType)), 2);
    }
    if (std::fabs(a.Charge) > 1.0e-20) {
      out.Text(" ;C ");
      out.Fixed(a.Charge, 3, 6);
    }
    if (!a.Label.Empty()) WriteLabel(out, a.Label);
    out.Text(" ;B");
    for (int k = firstBond[i]; k < firstBond[i + 1]; ++k) {
      const TBondRec& b = atoms.Bonds[bondsOf[k]];
      if (b.Order <= 0) continue;
      out.Int(partner(b), width);
      out.Int(b.Order, 4);
    }
    out.Text("\r\n");
  }
  return std::move(out.Str());
}

bool SaveModelFile(const TAtoms& atoms, const std::string& name, std::uint8_t excludeMask, THost& host,
                   TModelFormat format) {
  return SaveModelsFile({&atoms}, name, excludeMask, host, format);
}

bool SaveModelsFile(const std::vector<const TAtoms*>& models, const std::string& name,
                    std::uint8_t excludeMask, THost& host, TModelFormat asked) {
  const TModelFormat format = FormatToWrite(name, asked);
  if (format == TModelFormat::Unknown) {
    host.ShowMessage("VEXA Message", UnknownFormatText(name), TMsgIcon::Error);
    return false;
  }
  return !ReportFileError(host, WriteFileSafely(name, ModelFileContent(models, name, format, excludeMask)),
                          name, faWrite);
}

// ---------------------------------------------------------------------------------------
// Loading

namespace {

// The warning after an MDL import, naming the record read from a file of several.
std::string MdlWarning(const TLoadDetails& d) {
  std::string text = NonVexaFormatWarning;
  if (d.RecordCount > 1)
    text += fmt::format("\r\rThis file holds {} molecules; molecule {} was read.", d.RecordCount, d.Record);
  return text;
}

// The data items after "M  END", up to the record's "$$$$": a header line "> ... <NAME>"
// and the value's lines up to a blank line.
std::vector<std::pair<std::string, std::string>> ReadDataItems(TTextReader& r) {
  std::vector<std::pair<std::string, std::string>> items;
  while (!r.Eof()) {
    const std::string_view line = r.ReadLine();
    if (line.substr(0, 4) == "$$$$") break;
    const std::size_t open = line.find('<'), close = line.find('>', open + 1);
    if (line.empty() || line[0] != '>' || open == std::string_view::npos || close == std::string_view::npos)
      continue;
    std::string value;
    while (!r.Eof()) {
      const std::string_view v = r.ReadLine();
      if (Trim(v).empty() || v.substr(0, 4) == "$$$$") break;
      value += (value.empty() ? "" : "\n") + std::string(v);
    }
    items.emplace_back(line.substr(open + 1, close - open - 1), value);
  }
  return items;
}

// Reads record d.Record of an MDL file's text, whose records are given; a record beyond
// the file's reads nothing.
int ReadMdlRecordOf(TAtoms& atoms, std::string_view text, const std::vector<TMdlRecord>& records, THost& host,
                    TLoadDetails& d) {
  d.ImportedMdl = true;
  d.RecordCount = static_cast<int>(records.size());
  if (d.Record < 1 || d.Record > d.RecordCount) return ioOK;
  const auto k = static_cast<std::size_t>(d.Record - 1);
  const TMdlRecord& record = records[k];
  // The record's own lines alone, up to the next record: one cut short cannot read on into
  // the next, and a record reads the same whether the file is read whole or record by record.
  const std::size_t end = k + 1 < records.size() ? records[k + 1].Offset : text.size();
  TTextReader r(std::string(text.substr(record.Offset, end - record.Offset)));
  const bool first = atoms.AtomCount == 0;  // a molecule added to others keeps their title
  ReadMDLPass(atoms, r);
  const int error = r.IOResult();
  if (!error && first) {
    atoms.Title = record.Title;
    atoms.DataItems = ReadDataItems(r);
  }
  // A file that is neither format gets the error alone, not the warning before it.
  if (!error) host.ShowMessage("Warning", MdlWarning(d), TMsgIcon::Warning);
  return error;
}

int ReadMdlRecord(TAtoms& atoms, TTextReader& r, THost& host, TLoadDetails& d) {
  return ReadMdlRecordOf(atoms, r.Text(), MdlRecords(r.Text()), host, d);
}

int LoadFromReader(TAtoms& atoms, TTextReader& r, THost& host, TLoadDetails* details = nullptr) {
  const int s = atoms.AtomCount, b0 = atoms.BondCount;
  TLoadDetails local;
  TLoadDetails& d = details ? *details : local;
  d.ImportedMdl = false;
  d.RecordCount = 1;
  if (ReadMolPass(atoms, r)) return ioOK;

  // Not in Vexa's format. What the pass completed is set aside, so that an MDL import
  // does not land behind half-read atoms; it comes back if the import fails as well.
  std::vector<TAtomRec> partAtoms;
  std::vector<TBondRec> partBonds;
  if (atoms.AtomCount > s)
    partAtoms.assign(atoms.Atoms.begin() + s + 1, atoms.Atoms.begin() + atoms.AtomCount + 1);
  if (atoms.BondCount > b0)
    partBonds.assign(atoms.Bonds.begin() + b0 + 1, atoms.Bonds.begin() + atoms.BondCount + 1);
  atoms.AtomCount = s;
  atoms.BondCount = b0;
  r.IOResult();
  const int error = ReadMdlRecord(atoms, r, host, d);
  if (error && atoms.AtomCount == s && !partAtoms.empty()) {
    atoms.EnsureAtomCapacity(s + static_cast<int>(partAtoms.size()));
    atoms.EnsureBondCapacity(b0 + static_cast<int>(partBonds.size()));
    for (std::size_t k = 0; k < partAtoms.size(); ++k) atoms.Atoms[s + 1 + k] = partAtoms[k];
    for (std::size_t k = 0; k < partBonds.size(); ++k) atoms.Bonds[b0 + 1 + k] = partBonds[k];
    atoms.AtomCount = s + static_cast<int>(partAtoms.size());
    atoms.BondCount = b0 + static_cast<int>(partBonds.size());
    atoms.SetLoadedBox(s + 1);
  }
  return error;
}

}  // namespace

std::vector<TMdlRecord> MdlRecords(std::string_view text) {
  // A record is the lines before its "$$$$" line: its title is line 1, its atom count the
  // first three columns of line 4. Records of blank lines only are no molecules.
  std::vector<TMdlRecord> records;
  TMdlRecord record{0, "", -1};
  int line = 0;
  bool blank = true;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view l = text.substr(pos, end - pos);
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    pos = end;
    if (l.substr(0, 4) == "$$$$") {
      if (!blank) records.push_back(std::move(record));
      record = TMdlRecord{pos, "", -1};
      line = 0;
      blank = true;
      continue;
    }
    int atoms = 0;
    if (line == 0) record.Title = std::string(Trim(l));
    if (line == 3 && ParseInt(l.substr(0, 3), atoms)) record.Atoms = atoms;
    blank = blank && Trim(l).empty();
    ++line;
  }
  if (!blank || records.empty()) records.push_back(std::move(record));
  return records;
}

int LoadModelText(TAtoms& atoms, std::string text, THost& host) {
  TTextReader r(std::move(text));
  return LoadFromReader(atoms, r, host);
}

int OpenModelText(TTextReader& r, const std::string& name) {
  if (int error = r.Open(name)) return error;
  if (!IsGzipFileName(name)) return ioOK;
  std::string text, why;
  if (!Gunzip(r.Text(), name, text, why)) return ioReadPastEnd;  // damaged or too large
  r = TTextReader(std::move(text));
  return ioOK;
}

int LoadModelFile(TAtoms& atoms, const std::string& name, THost& host, TLoadDetails* details) {
  TTextReader r;
  // A file that cannot be opened at all is reported as it is, not imported as MDL.
  if (int error = OpenModelText(r, name)) return error;
  if (ModelFormatOf(name) == TModelFormat::Xyz) {
    if (details) details->ImportedXyz = true;
    return ReadXyz(atoms, r);
  }
  return LoadFromReader(atoms, r, host, details);
}

int ReadMdlTextRecord(TAtoms& atoms, const TMdlText& text, THost& host, TLoadDetails& details) {
  return ReadMdlRecordOf(atoms, text.Text, text.Records, host, details);
}

int LoadMDLFile(TAtoms& atoms, const std::string& name, THost& host) {
  TTextReader r;
  if (int error = OpenModelText(r, name)) return error;
  TLoadDetails d;
  return ReadMdlRecord(atoms, r, host, d);
}
