/*
 * Keeps the atom and bond arrays, whose records count from 1, and computes draw order and geometry
 * from them. Appending and copying first secure capacity through the virtual capacity methods,
 * then fill a record and raise the count, so a count stays within its array. Bonds refer to atoms
 * by number, so whatever renumbers atoms must translate the bonds too. The draw order is a
 * separate permutation stored in the DrawIndex fields, and sorting it moves no atom.
 */
#include "model/atoms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr double RadToDeg = 57.29577951308232;
constexpr double TinySquare = 1.0e-20;  // keeps square roots of zero lengths away from 0

// Depth-sort keys: the Z of each slot's atom as an unsigned integer that orders like the
// float, and the atom number. A three-pass radix sort (11 bits a pass) orders a million
// of them in a few milliseconds, where a comparison sort chasing DrawIndex through the
// wide atom records takes a hundred. Atoms whose Z agree to single precision count as
// ties, whose order is free.
struct TDrawKey {
  std::uint32_t Key;
  int Atom;
};

// Gives unsigned keys in the order of the floats: -2 becomes 3FFFFFFF, -1 becomes 407FFFFF and 1
// becomes BF800000 (hexadecimal).
std::uint32_t SortableKey(double z) {
  float f = static_cast<float>(z);
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  // Negative floats order backwards: flip all their bits; positive ones: set the sign bit.
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Sorts by the lowest 11 bits first. Each pass keeps the order of equal digits, so the work of
// earlier passes survives; three passes cover 33 bits, enough for the 32 of a key. One sweep can
// count the digits for all passes, because the passes only rearrange the keys.
void RadixSortKeys(std::vector<TDrawKey>& keys) {
  constexpr int Bits = 11, Buckets = 1 << Bits, Passes = 3;
  std::vector<TDrawKey> scratch(keys.size());
  std::vector<std::uint32_t> counts(Buckets * Passes, 0);
  for (const TDrawKey& k : keys)
    for (int p = 0; p < Passes; ++p) ++counts[p * Buckets + ((k.Key >> (p * Bits)) & (Buckets - 1))];
  TDrawKey* from = keys.data();
  TDrawKey* to = scratch.data();
  for (int p = 0; p < Passes; ++p) {
    std::uint32_t* count = &counts[p * Buckets];
    std::uint32_t sum = 0;
    // Turns counts into starting positions: 3, 0, 2 become 0, 3, 3.
    for (int b = 0; b < Buckets; ++b) {
      std::uint32_t c = count[b];
      count[b] = sum;
      sum += c;
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const TDrawKey& k = from[i];
      to[count[(k.Key >> (p * Bits)) & (Buckets - 1)]++] = k;
    }
    std::swap(from, to);
  }
  // After an odd number of passes the sorted keys lie in scratch.
  if (from != keys.data()) std::memcpy(keys.data(), from, keys.size() * sizeof(TDrawKey));
}

bool InSet(int t, std::initializer_list<int> set) {
  for (int s : set)
    if (t == s) return true;
  return false;
}

}  // namespace

void TAtoms::SetLoadedBox(int from) {
  MinX = MinY = MinZ = 1.0e20;
  MaxX = MaxY = MaxZ = -1.0e20;
  for (int i = from; i <= AtomCount; ++i) {
    const TAtomRec& a = Atoms[i];
    MinX = std::min(MinX, a.X), MaxX = std::max(MaxX, a.X);
    MinY = std::min(MinY, a.Y), MaxY = std::max(MaxY, a.Y);
    MinZ = std::min(MinZ, a.Z), MaxZ = std::max(MaxZ, a.Z);
  }
}

// Leaves AtomCount alone: a caller that goes below it must lower it first, as Clear does.
void TAtoms::SetAtomCapacity(int n) {
  if (n <= 0) {
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<TAtomRec>().swap(Atoms);
    AtomCapacity = 0;
    return;
  }
  Atoms.resize(static_cast<std::size_t>(n) + 1);
  AtomCapacity = n;
}

void TAtoms::SetBondCapacity(int n) {
  if (n <= 0) {
    std::vector<TBondRec>().swap(Bonds);
    BondCapacity = 0;
    return;
  }
  Bonds.resize(static_cast<std::size_t>(n) + 1);
  BondCapacity = n;
}

void TAtoms::Clear() {
  AtomCount = 0;
  BondCount = 0;
  Title.clear();
  DataItems.clear();
  SetAtomCapacity(0);
  SetBondCapacity(0);
}

// Each call beyond the capacity grows the array by one record, so a caller adding many atoms does
// better to call EnsureAtomCapacity first.
int TAtoms::AppendAtom() {
  EnsureAtomCapacity(AtomCount + 1);
  int i = AtomCount + 1;
  TAtomRec& a = Atoms[i];
  // The slot may still hold an old record, for instance after a failed load set AtomCount back.
  a = TAtomRec{};
  a.AtomName = "    ";
  a.ResidueCode = ' ';
  a.SeqNumber = i;
  a.DrawIndex = i;
  AtomCount = i;
  return i;
}

int TAtoms::AppendBond(int atom1, int atom2, int order) {
  EnsureBondCapacity(BondCount + 1);
  int b = BondCount + 1;
  Bonds[b] = TBondRec{atom1, atom2, 0, order};
  BondCount = b;
  return b;
}

// With order[1..3] = 3, 1, 2, atom 3 becomes 1, atom 1 becomes 2 and atom 2 becomes 3, so a bond
// 1-3 turns into 2-1. An atom missing from order would leave its bonds pointing at the unused slot
// 0.
void TAtoms::ReorderAtoms(const std::vector<int>& order) {
  std::vector<int> newNumber(static_cast<std::size_t>(AtomCount) + 1, 0);
  std::vector<TAtomRec> moved(static_cast<std::size_t>(AtomCount) + 1);
  for (int k = 1; k <= AtomCount; ++k) {
    const int old = order[static_cast<std::size_t>(k)];
    newNumber[static_cast<std::size_t>(old)] = k;
    moved[static_cast<std::size_t>(k)] = Atoms[static_cast<std::size_t>(old)];
    moved[static_cast<std::size_t>(k)].DrawIndex = k;
  }
  std::copy(moved.begin() + 1, moved.end(), Atoms.begin() + 1);
  for (int b = 1; b <= BondCount; ++b) {
    Bonds[b].Atom1 = newNumber[static_cast<std::size_t>(Bonds[b].Atom1)];
    Bonds[b].Atom2 = newNumber[static_cast<std::size_t>(Bonds[b].Atom2)];
  }
  // Called last, when atoms and bonds already carry the new numbers.
  AtomsRenumbered(newNumber);
}

// dest must be another store, since its arrays and counts grow while this one is swept.
void TAtoms::CopyFlaggedTo(TAtoms& dest, int mask) const {
  // newNumber[i]: the number atom i gets in dest, 0 when it is not copied.
  std::vector<int> newNumber(static_cast<std::size_t>(AtomCount) + 1, 0);
  // Copies are numbered on from dest's last atom: if dest has 10 atoms, flagged atoms 2 and 5
  // become 11 and 12.
  int d0 = dest.AtomCount;
  int n = 0;
  for (int i = 1; i <= AtomCount; ++i)
    if (Atoms[i].Flags & mask) newNumber[i] = d0 + ++n;
  if (n == 0) return;

  dest.EnsureAtomCapacity(d0 + n);
  for (int i = 1; i <= AtomCount; ++i) {
    int k = newNumber[i];
    if (k == 0) continue;
    dest.Atoms[k] = Atoms[i];
    dest.Atoms[k].DrawIndex = k;
  }
  dest.AtomCount = d0 + n;

  for (int b = 1; b <= BondCount; ++b) {
    const TBondRec& bond = Bonds[b];
    if ((Atoms[bond.Atom1].Flags & Atoms[bond.Atom2].Flags & mask) == 0) continue;
    // Room is made before the reference is taken, because growing may move the records.
    dest.EnsureBondCapacity(dest.BondCount + 1);
    TBondRec& copy = dest.Bonds[++dest.BondCount];
    copy = bond;
    copy.Atom1 = newNumber[bond.Atom1];
    copy.Atom2 = newNumber[bond.Atom2];
  }
}

void TAtoms::SetFlags(std::uint8_t mask) {
  for (int i = 1; i <= AtomCount; ++i) Atoms[i].Flags |= mask;
  for (int b = 1; b <= BondCount; ++b) Bonds[b].Flags |= mask;
}

void TAtoms::ClearFlags(std::uint8_t mask) {
  auto keep = static_cast<std::uint8_t>(~mask);
  for (int i = 1; i <= AtomCount; ++i) Atoms[i].Flags &= keep;
  for (int b = 1; b <= BondCount; ++b) Bonds[b].Flags &= keep;
}

// An atom with several of the bits counts once; bonds are not counted.
int TAtoms::CountFlagged(std::uint8_t mask) const {
  int n = 0;
  for (int i = 1; i <= AtomCount; ++i)
    if (Atoms[i].Flags & mask) ++n;
  return n;
}

// An invalid or single-slot range is left as it is. The sorted atoms go back into the slots they
// came from, so a permutation stays one.
void TAtoms::SortDrawOrder(int lo, int hi) {
  if (lo < 1 || hi > AtomCapacity || lo >= hi) return;
  std::vector<TDrawKey> keys(static_cast<std::size_t>(hi - lo + 1));
  if (lo == 1 && hi == AtomCount) {
    // All slots hold every atom once: read the atoms in store order, which streams
    // through memory instead of jumping about by the previous draw order.
    for (int atom = 1; atom <= hi; ++atom) keys[atom - 1] = {SortableKey(Atoms[atom].Z), atom};
  } else {
    for (int k = lo; k <= hi; ++k) {
      int atom = Atoms[k].DrawIndex;
      keys[k - lo] = {SortableKey(Atoms[atom].Z), atom};
    }
  }
  // For few keys, handling the radix sort's 3 * 2048 = 6144 counters would outweigh the sorting
  // itself.
  if (keys.size() < 512)
    std::sort(keys.begin(), keys.end(), [](const TDrawKey& a, const TDrawKey& b) { return a.Key < b.Key; });
  else
    RadixSortKeys(keys);
  // Written only after all keys are gathered, since the slots are fields of the same records.
  for (int k = lo; k <= hi; ++k) Atoms[k].DrawIndex = keys[k - lo].Atom;
}

// Two atoms at the same place give 1e-10, not 0.
double TAtoms::Distance(int i, int j) const {
  const TAtomRec &a = Atoms[i], &b = Atoms[j];
  double dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
  return std::sqrt(dx * dx + dy * dy + dz * dz + TinySquare);
}

double TAtoms::BondLength(int b) const { return Distance(Bonds[b].Atom2, Bonds[b].Atom1); }

// The angle at j. u points from j to i but w from k to j, hence the minus sign: atoms at x = 0, 1,
// 2 give a dot product of 1, c = -1 and 180 degrees.
double TAtoms::Angle(int i, int j, int k) const {
  TVec3 u = Normalised(Position(i) - Position(j), TinySquare);
  TVec3 w = Normalised(Position(j) - Position(k), TinySquare);
  double c = -Dot(u, w);
  if (std::fabs(c) < 1.0e-8) return 90.0;
  // Angles within about 0.26 degrees of 0 or 180 snap to them, which also keeps acos within its
  // domain.
  if (c > 0.99999) return 0.0;
  if (c < -0.99999) return 180.0;
  return std::acos(c) * RadToDeg;
}

// The angle between the normals p and q of the planes abc and bcd: 0 when a and d lie on the same
// side of the middle bond, 180 when opposite. If three successive atoms are in line, a normal
// vanishes and the result is 90.
double TAtoms::Torsion(int a, int b, int c, int d) const {
  TVec3 u1 = Normalised(Position(a) - Position(b), TinySquare);
  TVec3 u2 = Normalised(Position(b) - Position(c), TinySquare);
  TVec3 u3 = Normalised(Position(c) - Position(d), TinySquare);
  TVec3 p = Cross(u1, u2), q = Cross(u2, u3);
  double cosPhi = Dot(p, q) / std::sqrt(Dot(p, p) * Dot(q, q) + TinySquare);
  // Rounding can carry the cosine just past 1 or -1, where acos gives NaN.
  if (cosPhi < -1.0) cosPhi = -1.0;
  if (cosPhi >= 1.0) cosPhi = 1.0;
  double phi = std::acos(cosPhi) * RadToDeg;
  return Dot(Cross(p, q), u2) >= 0 ? phi : -phi;
}

// A forced order wins; otherwise the atom types decide. Types 2 and 2, or -2 and -2, give a double
// bond, but 2 and -2 a single one, so a chain 2, 2, -2, -2 alternates double, single, double. An
// untyped atom makes the product 0 and, unless its partner is -4, the bond single.
int TAtoms::EffectiveBondOrder(int b) const {
  const TBondRec& bond = Bonds[b];
  if (bond.Order != 0) return bond.Order;
  int t1 = Atoms[bond.Atom1].AtomType, t2 = Atoms[bond.Atom2].AtomType;
  if (t1 == -4 || t2 == -4) return 2;
  if (t1 * t2 > 0) {
    int a1 = std::abs(t1), a2 = std::abs(t2);
    if (InSet(a1, {2, 8, 11, 13}) && InSet(a2, {2, 8, 11, 13})) return 2;
    if (InSet(a1, {4, 7, 23}) && InSet(a2, {4, 7, 23})) return 3;
  }
  return 1;
}
