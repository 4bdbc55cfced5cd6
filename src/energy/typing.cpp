#include "energy/typing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "model/atoms.h"

namespace {

constexpr int Untypable = 99, OtherElement = 29, CarboxylateOxygen = 24;
constexpr int H = 1, C = 6, N = 7, O = 8, F = 9, P = 15, S = 16, Cl = 17, Br = 35, I = 53;

// Per atom: the neighbour count over live bonds, and the first three neighbours in bond
// order (the rules look at those only).
struct TCensus {
  std::vector<int> Count;
  std::vector<std::array<int, 3>> First;
  int Neighbour(int atom, int k) const {
    return First[static_cast<std::size_t>(atom)][static_cast<std::size_t>(k)];
  }
  int Recorded(int atom) const { return std::min(Count[static_cast<std::size_t>(atom)], 3); }
  int N(int atom) const { return Count[static_cast<std::size_t>(atom)]; }
};

bool Live(const TBondRec& b) { return (b.Flags & 192) == 0; }

TCensus TakeCensus(const TAtoms& a) {
  TCensus c;
  c.Count.assign(static_cast<std::size_t>(a.AtomCount) + 1, 0);
  c.First.assign(static_cast<std::size_t>(a.AtomCount) + 1, {0, 0, 0});
  auto record = [&c](int atom, int other) {
    int& n = c.Count[static_cast<std::size_t>(atom)];
    if (n < 3) c.First[static_cast<std::size_t>(atom)][static_cast<std::size_t>(n)] = other;
    ++n;
  };
  for (int b = 1; b <= a.BondCount; ++b) {
    const TBondRec& bond = a.Bonds[b];
    if (!Live(bond)) continue;
    record(bond.Atom1, bond.Atom2);
    record(bond.Atom2, bond.Atom1);
  }
  return c;
}

int ElementType(const TAtoms& a, const TCensus& c, int i) {
  const int n = c.N(i);
  auto element = [&a](int atom) { return static_cast<int>(a.Atoms[atom].Element); };
  auto anyNeighbour = [&](int atom, auto test) {
    for (int k = 0; k < c.Recorded(atom); ++k)
      if (test(c.Neighbour(atom, k))) return true;
    return false;
  };
  switch (element(i)) {
    case C:
      return n == 4 ? 1 : n == 3 ? 3 : n == 2 ? 4 : Untypable;
    case N:
      if (n == 4) return 5;
      if (n == 3) {  // an amide nitrogen: next to a carbon that carries a terminal oxygen
        const bool amide = anyNeighbour(i, [&](int x) {
          return element(x) == C && c.N(x) >= 1 && c.N(x) <= 3 &&
                 anyNeighbour(x, [&](int y) { return element(y) == O && c.N(y) == 1; });
        });
        return amide ? 9 : 6;
      }
      if (n == 2) return anyNeighbour(i, [&](int x) { return element(x) == N && c.N(x) == 1; }) ? 7 : 8;
      return n == 1 ? 23 : Untypable;
    case O:
      if (a.Atoms[i].AtomType == CarboxylateOxygen) return CarboxylateOxygen;  // set by hand and kept
      if (n == 2) return 10;
      if (n == 1) {  // a nitro oxygen: on a nitrogen that carries another oxygen
        const int x = c.Neighbour(i, 0);
        const bool nitro =
            element(x) == N && anyNeighbour(x, [&](int y) { return y != i && element(y) == O; });
        // A carboxylate oxygen: on an sp2 carbon that carries another lone oxygen; the
        // two share the double bond and the charge.
        const bool carboxylate = element(x) == C && c.N(x) == 3 && anyNeighbour(x, [&](int y) {
                                   return y != i && element(y) == O && c.N(y) == 1;
                                 });
        return nitro ? 22 : carboxylate ? CarboxylateOxygen : 11;
      }
      return Untypable;
    case S:
      return n >= 2 && n <= 6 ? 12 : n == 1 ? 13 : Untypable;
    case P:  // phosphines, and phosphates and phosphonates with their four partners
      return n == 3 ? 14 : n == 4 ? 27 : Untypable;
    case H:
      return n == 1 ? 15 : Untypable;
    case F:
      return n == 1 ? 16 : Untypable;
    case Cl:
      return n == 1 ? 17 : Untypable;
    case Br:
      return n == 1 ? 18 : Untypable;
    case I:
      return n == 1 ? 19 : Untypable;
    default:
      return OtherElement;
  }
}

// Molecules that arrive without their hydrogens (SD files from databases, ligands) leave
// the neighbour count short, and the rules above would take a carbon with two neighbours
// for sp. Where a molecule without hydrogens states its bond orders (any forced order in
// it: MDL files and SMILES state every one), an atom whose orders do not fill its valence
// is typed from them instead: a triple bond
// or two double bonds make it sp, one double bond sp2, none sp3; a whole-number charge
// (as MDL files give them) makes nitrogen N+ and oxygen or sulphur an anion.
struct TStatedOrders {
  std::vector<int> Valence;  // the sum of the orders, automatic bonds counted single
  std::vector<int> Pi;       // the orders beyond single of the forced double and triple bonds
  std::vector<int> Triples;
  std::vector<char> Stated;  // the atom's molecule has a bond of forced order and no hydrogen
};

TStatedOrders StatedOrders(const TAtoms& a) {
  const auto n = static_cast<std::size_t>(a.AtomCount) + 1;
  TStatedOrders s{std::vector<int>(n, 0), std::vector<int>(n, 0), std::vector<int>(n, 0),
                  std::vector<char>(n, 0)};
  // Molecules as sets: each atom points towards its molecule's representative.
  std::vector<int> parent(n);
  for (std::size_t i = 0; i < n; ++i) parent[i] = static_cast<int>(i);
  auto root = [&parent](int i) {
    while (parent[static_cast<std::size_t>(i)] != i)
      i = parent[static_cast<std::size_t>(i)] =
          parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    return i;
  };
  std::vector<char> stated(n, 0);
  for (int b = 1; b <= a.BondCount; ++b) {
    const TBondRec& bond = a.Bonds[b];
    if (!Live(bond)) continue;
    const int order = bond.Order > 0 ? bond.Order : 1;
    for (int atom : {bond.Atom1, bond.Atom2}) {
      const auto i = static_cast<std::size_t>(atom);
      s.Valence[i] += order;
      s.Pi[i] += order - 1;
      s.Triples[i] += order == 3;
    }
    const int r1 = root(bond.Atom1), r2 = root(bond.Atom2);
    parent[static_cast<std::size_t>(r1)] = r2;
    if (bond.Order > 0) stated[static_cast<std::size_t>(r2)] = 1;
  }
  // A molecule with a hydrogen has arrived with them: its neighbour counts hold.
  std::vector<char> hydrogens(n, 0);
  for (int i = 1; i <= a.AtomCount; ++i) {
    const auto r = static_cast<std::size_t>(root(i));
    stated[r] |= stated[static_cast<std::size_t>(i)];
    hydrogens[r] |= a.Atoms[i].Element == H;
  }
  for (int i = 1; i <= a.AtomCount; ++i) {
    const auto r = static_cast<std::size_t>(root(i));
    s.Stated[static_cast<std::size_t>(i)] = stated[r] && !hydrogens[r];
  }
  return s;
}

// The type of atom i from its stated orders, or 0 where its orders fill its valence (or
// its molecule states none): then the neighbour rules hold.
int TypeFromOrders(const TAtoms& a, const TStatedOrders& s, int i) {
  const auto k = static_cast<std::size_t>(i);
  if (!s.Stated[k]) return 0;
  const double q = a.Atoms[i].Charge;
  const int charge = q == static_cast<int>(q) ? static_cast<int>(q) : 0;
  const int pi = s.Pi[k], valence = s.Valence[k];
  switch (a.Atoms[i].Element) {
    case C:
      if (valence >= 4) return 0;
      return s.Triples[k] > 0 || pi >= 2 ? 4 : pi == 1 ? 2 : 1;
    case N:
      if (valence >= 3 + (charge > 0)) return 0;
      if (s.Triples[k] > 0) return 23;
      if (charge > 0) return pi >= 1 ? 21 : 5;
      return pi >= 1 ? 8 : 6;
    case O:
    case S:
      if (valence >= 2 + (charge < 0 ? -1 : 0)) return 0;
      if (charge < 0) return a.Atoms[i].Element == O ? CarboxylateOxygen : 13;
      return a.Atoms[i].Element == O ? (pi >= 1 ? 11 : 10) : (pi >= 1 ? 13 : 12);
    default:
      return 0;
  }
}

bool DoubleCapable(int t) { return t == 2 || t == 8 || t == 11 || t == 13; }

// The marks of the chain walk back to types: pairs + +, - -, + +, ... from the chain end.
int Decode(int t) {
  switch (t) {
    case 102:
    case 106:
      return 2;
    case 110:
    case 114:
      return -2;
    case 108:
    case 112:
      return 8;
    case 116:
    case 120:
      return -8;
    case 111:
    case 115:
      return 11;
    case 119:
    case 123:
      return -11;
    case 113:
    case 117:
      return 13;
    case 121:
    case 125:
      return -13;
    default:
      return t;
  }
}

}  // namespace

void AssignAtomTypes(TAtoms& a) {
  const TCensus c = TakeCensus(a);
  const int count = a.AtomCount;
  std::vector<int> type(static_cast<std::size_t>(count) + 1, 0);
  auto t = [&type](int i) -> int& { return type[static_cast<std::size_t>(i)]; };
  const TStatedOrders stated = StatedOrders(a);
  for (int i = 1; i <= count; ++i) {
    const int fromOrders = TypeFromOrders(a, stated, i);
    t(i) = fromOrders != 0 ? fromOrders : ElementType(a, c, i);
  }

  // Aromatic carbons need two aromatic (or sp2 nitrogen) neighbours; the rest are sp2.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 1; i <= count; ++i) {
      if (t(i) != 3) continue;
      int ring = 0;
      for (int k = 0; k < c.Recorded(i); ++k) ring += t(c.Neighbour(i, k)) == 3 || t(c.Neighbour(i, k)) == 8;
      if (ring < 2) {
        t(i) = 2;
        changed = true;
      }
    }
  }

  // An sp carbon between double-bond partners only (cumulated bonds) is marked -4.
  for (int i = 1; i <= count; ++i) {
    if (t(i) != 4) continue;
    t(i) = -4;
    for (int k = 0; k < c.Recorded(i); ++k)
      if (!DoubleCapable(t(c.Neighbour(i, k)))) t(i) = 4;
  }

  // Conjugated chains, walked from each end: the steps 100, 104, 108, 112 repeat along it.
  for (int i = 1; i <= count; ++i) {
    if (!DoubleCapable(t(i))) continue;
    int partners = 0, last = 0;
    for (int k = 0; k < c.Recorded(i); ++k)
      if (DoubleCapable(t(c.Neighbour(i, k)))) {
        ++partners;
        last = c.Neighbour(i, k);
      }
    if (partners != 1) continue;
    t(i) += 100;
    int step = 100;
    for (int at = last; at != 0;) {
      step = step == 112 ? 100 : step + 4;
      t(at) += step;
      int next = 0;
      for (int k = 0; k < c.Recorded(at); ++k)
        if (DoubleCapable(t(c.Neighbour(at, k)))) next = c.Neighbour(at, k);
      at = next;
    }
  }
  for (int i = 1; i <= count; ++i) {
    t(i) = Decode(t(i));
    a.Atoms[i].AtomType = static_cast<std::int8_t>(t(i));
  }

  // Check against the bond orders: double-bond types need one pi bond, triple-bond types two.
  std::vector<int> pi(static_cast<std::size_t>(count) + 1, 0);
  for (int b = 1; b <= a.BondCount; ++b) {
    if (!Live(a.Bonds[b])) continue;
    const int order = a.EffectiveBondOrder(b);
    const int add = order == 2 ? 1 : order == 3 ? 2 : 0;
    pi[static_cast<std::size_t>(a.Bonds[b].Atom1)] += add;
    pi[static_cast<std::size_t>(a.Bonds[b].Atom2)] += add;
  }
  // A carboxylate carbon's double bond is shared by its two oxygens, however it is drawn.
  for (int i = 1; i <= count; ++i) {
    int shared = 0;
    for (int k = 0; k < c.Recorded(i); ++k) shared += t(c.Neighbour(i, k)) == CarboxylateOxygen;
    if (shared >= 2) pi[static_cast<std::size_t>(i)] = std::max(pi[static_cast<std::size_t>(i)], 1);
  }
  for (int i = 1; i <= count; ++i) {
    const int abs = std::abs(t(i)), bonds = pi[static_cast<std::size_t>(i)];
    if (((abs == 2 || abs == 11 || abs == 13) && bonds != 1) ||
        ((abs == 4 || abs == 7 || abs == 23) && bonds != 2))
      a.Atoms[i].AtomType = Untypable;
  }
}
