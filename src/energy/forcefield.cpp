#include "energy/forcefield.h"

#include <cstdlib>
#include <utility>

#include "base/textreader.h"
#include "energy/finetypes.h"
#include "model/atoms.h"

namespace {

constexpr float DefaultBondK = 300.0f, DefaultBondR0 = 1.5f;
constexpr float HydrogenAngleK = 0.012f, UnknownAngleK = 0.02f, UnknownAngleTheta0 = 109.5f;
constexpr float DefaultTorsionV = 0.1f;
constexpr int DefaultTorsionN = 3;
constexpr int HydrogenType = 15;
constexpr int AnyEnd = 0;  // an angle entry's end type that stands for any end

constexpr float DefaultAngleTable[15] = {0,      109.47f, 120.0f, 120.0f, 180.0f,  109.47f, 109.47f, 120.0f,
                                         120.0f, 120.0f,  109.5f, 0.0f,   109.47f, 109.47f, 109.47f};

// A count line: the count, then the rest of the line is skipped.
int ReadCount(TTextReader& r) {
  const int n = r.ReadInt();
  r.ReadLn();
  return n;
}

// One section: its count line (at most limit entries), then the entries, one a line. An
// entry is read into list when wanted, else its line is skipped. False on a read error;
// tooMany is set for a count above the limit.
template <typename Entry, typename ReadEntry>
bool ReadSection(TTextReader& r, int limit, bool wanted, std::vector<Entry>& list, ReadEntry readEntry,
                 bool& tooMany) {
  const int n = ReadCount(r);
  if (r.IOResult() != 0) return false;
  if (n > limit) {
    tooMany = true;
    return false;
  }
  for (int k = 0; k < n; ++k) {
    if (wanted) list.push_back(readEntry());
    r.ReadLn();
  }
  return r.IOResult() == 0;
}

// The bond order an entry names after its numbers ("single", "double", "triple"), or 0.
int ReadOrderWord(TTextReader& r) {
  std::string_view rest = r.ReadRest();
  const std::size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  rest.remove_prefix(start);
  const std::string_view word = rest.substr(0, rest.find_first_of(" \t"));
  return word == "single" ? 1 : word == "double" ? 2 : word == "triple" ? 3 : 0;
}

// The type pairs to try for two atoms, finest first: both finer types, either one, then
// the atom types.
struct TKeyPairs {
  int Count = 0;
  int First[4], Second[4];
  TKeyPairs(TParamKey a, TParamKey b) {
    auto add = [this](int x, int y) { First[Count] = x, Second[Count++] = y; };
    if (a.Fine && b.Fine) add(a.Fine, b.Fine);
    if (a.Fine) add(a.Fine, b.Type);
    if (b.Fine) add(a.Type, b.Fine);
    add(a.Type, b.Type);
  }
};

// The entry for two atoms: for the finest type pair that has one, the first entry that
// names the bond's order, else the first that names none. ends(entry) gives the entry's
// two types; reversed tells that the entry lists them the other way round. Null when
// no pair has an entry.
template <typename Entry, typename Ends>
const Entry* FindPairEntry(const std::vector<Entry>& entries, TParamKey a, TParamKey b, int order, Ends ends,
                           bool& reversed) {
  const TKeyPairs pairs(a, b);
  for (int k = 0; k < pairs.Count; ++k) {
    const int x = pairs.First[k], y = pairs.Second[k];
    const Entry* anyOrder = nullptr;
    for (const Entry& e : entries) {
      const auto [t1, t2] = ends(e);
      if (!((t1 == x && t2 == y) || (t1 == y && t2 == x))) continue;
      if (e.Order == 0 && !anyOrder) anyOrder = &e;
      if (e.Order != 0 && e.Order == order) {
        anyOrder = &e;
        break;
      }
    }
    if (anyOrder) {
      reversed = !(ends(*anyOrder).first == x && ends(*anyOrder).second == y);
      return anyOrder;
    }
  }
  return nullptr;
}

}  // namespace

TEnergyFileResult ReadEnergyFile(TTextReader& r, int sections, TForceField& ff) {
  ff = TForceField{};
  bool tooMany = false;
  auto real = [&r] { return float(r.ReadReal()); };
  if (!ReadSection(
          r, MaxBondEntries, sections & esBonds, ff.Bonds,
          [&] {
            TBondEntry e;
            e.T1 = r.ReadInt();
            e.T2 = r.ReadInt();
            e.K = real();
            e.R0 = real();
            e.Q1 = real();
            e.Q2 = real();
            e.Order = ReadOrderWord(r);
            return e;
          },
          tooMany))
    return tooMany ? efTooManyBonds : efReadError;
  ff.CompleteSections |= sections & esBonds;
  if (!(sections & (esAngles | esTorsions | esVdw))) return efOK;  // nothing further is wanted
  if (!ReadSection(
          r, MaxAngleEntries, sections & esAngles, ff.Angles,
          [&] {
            TAngleEntry e;
            e.TA = r.ReadInt();
            e.TC = r.ReadInt();
            e.TB = r.ReadInt();
            e.K = real();
            e.Theta0 = real();
            return e;
          },
          tooMany))
    return tooMany ? efTooManyAngles : efReadError;
  ff.CompleteSections |= sections & esAngles;
  if (!ReadSection(
          r, MaxTorsionEntries, sections & esTorsions, ff.Torsions,
          [&] {
            TTorsionEntry e;
            e.TB = r.ReadInt();
            e.TC = r.ReadInt();
            e.V = real();
            e.N = static_cast<signed char>(r.ReadInt());  // a signed byte in the program
            e.Order = ReadOrderWord(r);
            return e;
          },
          tooMany))
    return tooMany ? efTooManyTorsions : efReadError;
  ff.CompleteSections |= sections & esTorsions;
  if (!(sections & esVdw)) return efOK;

  for (int c = 1; c <= VdwClassCount; ++c) ff.VdwRadius[static_cast<std::size_t>(c)] = float(r.ReadReal());
  r.ReadLn();
  for (int i = 1; i <= VdwClassCount; ++i) {
    for (int j = 1; j <= VdwClassCount; ++j)
      ff.VdwWell[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = float(r.ReadReal());
    r.ReadLn();
  }
  if (r.IOResult() != 0) return efReadError;
  // Only the values on and above the diagonal count.
  for (int i = 1; i <= VdwClassCount; ++i)
    for (int j = i + 1; j <= VdwClassCount; ++j)
      ff.VdwWell[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] =
          ff.VdwWell[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  ff.CompleteSections |= esVdw;
  return efOK;
}

TEnergyFileResult ReadEnergyFile(const std::string& name, int sections, TForceField& ff) {
  TTextReader reader;
  if (reader.Open(name)) return efOpenError;
  return ReadEnergyFile(reader, sections, ff);
}

void TForceFieldFile::Load() {
  std::call_once(Loaded, [this] { Outcome = ReadEnergyFile(FileName, esAll, Field); });
}

const TForceField* TForceFieldFile::Parameters(int sections) {
  Load();
  return (Field.CompleteSections & sections) == sections ? &Field : nullptr;
}

TEnergyFileResult TForceFieldFile::Failure() {
  Load();
  return Outcome;
}

TBondParameters BondParameters(const TForceField& ff, TParamKey a, TParamKey b, int order) {
  bool reversed = false;
  const TBondEntry* e = FindPairEntry(
      ff.Bonds, a, b, order, [](const TBondEntry& e) { return std::pair(e.T1, e.T2); }, reversed);
  if (!e) return {DefaultBondK, DefaultBondR0, 0, 0, false};
  if (reversed) return {e->K, e->R0, e->Q2, e->Q1, true};  // the increment stays with its type
  return {e->K, e->R0, e->Q1, e->Q2, true};
}

float DefaultAngle(int centreType) {
  return (centreType >= 1 && centreType <= 14) ? DefaultAngleTable[centreType] : UnknownAngleTheta0;
}

TAngleParameters AngleParameters(const TForceField& ff, TParamKey a, TParamKey centre, TParamKey b) {
  const TKeyPairs ends(a, b);
  auto matching = [&](int c, int x, int y) -> const TAngleEntry* {
    for (const TAngleEntry& e : ff.Angles)
      if (e.TC == c && ((e.TA == x && e.TB == y) || (e.TA == y && e.TB == x))) return &e;
    return nullptr;
  };
  // The ends as they are; then an entry with end type 0, which stands for any end: one
  // end known, then none.
  auto find = [&](int c) -> const TAngleEntry* {
    for (int k = 0; k < ends.Count; ++k)
      if (const TAngleEntry* e = matching(c, ends.First[k], ends.Second[k])) return e;
    for (int end : {a.Fine, a.Type, b.Fine, b.Type})
      if (end != 0)
        if (const TAngleEntry* e = matching(c, end, AnyEnd)) return e;
    return matching(c, AnyEnd, AnyEnd);
  };
  // A finer centre has its own entries, hydrogen ends included.
  if (centre.Fine != 0)
    if (const TAngleEntry* e = find(centre.Fine)) return {e->K, e->Theta0, true};
  const int c = centre.Type;
  const bool knownCentre = c >= 1 && c <= 14;
  if (knownCentre && (a.Type == HydrogenType || b.Type == HydrogenType))
    return {HydrogenAngleK, DefaultAngle(c), true};
  if (const TAngleEntry* e = find(c)) return {e->K, e->Theta0, true};
  return {UnknownAngleK, knownCentre ? DefaultAngle(c) : UnknownAngleTheta0, false};
}

TTorsionParameters TorsionParameters(const TForceField& ff, TParamKey b, TParamKey c, int order) {
  bool reversed = false;
  const TTorsionEntry* e = FindPairEntry(
      ff.Torsions, b, c, order, [](const TTorsionEntry& e) { return std::pair(e.TB, e.TC); }, reversed);
  if (!e) return {DefaultTorsionV, DefaultTorsionN, false};
  return {e->V, e->N, true};
}

int AssignIncrementCharges(TAtoms& atoms, const TForceField& ff, bool markedOnly,
                           std::vector<int>* unknownBonds) {
  auto chosen = [&](int i) { return !markedOnly || (atoms.Atoms[i].Flags & afMark); };
  for (int i = 1; i <= atoms.AtomCount; ++i)
    if (chosen(i)) atoms.Atoms[i].Charge = 0;
  int unknown = 0;
  const std::vector<TParamKey> keys = ParameterKeys(atoms);
  for (int b = 1; b <= atoms.BondCount; ++b) {
    const TBondRec& bond = atoms.Bonds[b];
    if (IsDeleted(bond.Flags) || !chosen(bond.Atom1)) continue;
    const TBondParameters p = BondParameters(ff, keys[std::size_t(bond.Atom1)], keys[std::size_t(bond.Atom2)],
                                             atoms.EffectiveBondOrder(b));
    if (!p.Known) {
      ++unknown;
      if (unknownBonds) unknownBonds->push_back(b);
      continue;
    }
    atoms.Atoms[bond.Atom1].Charge += p.QAtom1;
    atoms.Atoms[bond.Atom2].Charge += p.QAtom2;
  }
  return unknown;
}

int VdwClassOfElement(int element) {
  if (element < 1 || element > 53) return NoVdwClass;
  if (element <= 5) return 1;
  if (element == 6 || (element >= 10 && element <= 14)) return 2;
  if (element == 7) return 3;
  if (element == 8) return 4;
  if (element == 9) return 5;
  if (element == 17) return 7;
  if (element == 35) return 8;
  if (element == 53) return 9;
  return 6;  // P, S, and 18..34, 36..52
}

std::vector<int> VdwClasses(const TAtoms& atoms) {
  std::vector<int> classes(static_cast<std::size_t>(atoms.AtomCount) + 1, NoVdwClass);
  for (int i = 1; i <= atoms.AtomCount; ++i)
    classes[static_cast<std::size_t>(i)] = VdwClassOfElement(atoms.Atoms[i].Element);
  for (int b = 1; b <= atoms.BondCount; ++b) {
    const int a1 = atoms.Bonds[b].Atom1, a2 = atoms.Bonds[b].Atom2;
    const int e1 = atoms.Atoms[a1].Element, e2 = atoms.Atoms[a2].Element;
    if (e1 == 1 && (e2 == 7 || e2 == 8)) classes[static_cast<std::size_t>(a1)] = 10;
    if (e2 == 1 && (e1 == 7 || e1 == 8)) classes[static_cast<std::size_t>(a2)] = 10;
  }
  return classes;
}
