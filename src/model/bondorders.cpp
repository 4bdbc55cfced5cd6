#include "model/bondorders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/atoms.h"
#include "model/elemdata.h"

namespace {

constexpr int Nitrogen = 7, Oxygen = 8, Sulphur = 16;

// The valence an atom of this type has with its double bond, or 0 when its type asks for none.
int ValenceWithDoubleBond(int type) {
  switch (std::abs(type)) {
    case 2:  // C sp2
    case 3:  // C aromatic
      return 4;
    case 8:  // N sp2
      return 3;
    case 21:  // N+ sp2
      return 4;
    case 11:  // O sp2
    case 22:  // O nitro
    case 24:  // O carboxylate
    case 13:  // S sp2
      return 2;
    default:
      return 0;
  }
}

// Maximum matching over a small graph by augmenting paths, the vertices with the fewest
// choices first. Odd rings can hide an augmenting path from this search, which then
// leaves a double bond unplaced rather than misplaced.
class TMatching {
 public:
  explicit TMatching(int vertices) : Edges(static_cast<std::size_t>(vertices) + 1), Mate(Edges.size(), 0) {}
  void Add(int a, int b, int bond) {
    Edges[static_cast<std::size_t>(a)].push_back({b, bond});
    Edges[static_cast<std::size_t>(b)].push_back({a, bond});
  }
  // The bonds of a maximum matching found so.
  std::vector<int> Solve() {
    std::vector<int> order;
    for (int v = 1; v < static_cast<int>(Edges.size()); ++v)
      if (!Edges[static_cast<std::size_t>(v)].empty()) order.push_back(v);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return Edges[static_cast<std::size_t>(a)].size() < Edges[static_cast<std::size_t>(b)].size();
    });
    for (int v : order) {
      if (Mate[static_cast<std::size_t>(v)]) continue;
      Visited.assign(Edges.size(), 0);
      Augment(v);
    }
    std::vector<int> bonds;
    for (int v : order)
      for (const TEdge& e : Edges[static_cast<std::size_t>(v)])
        if (Mate[static_cast<std::size_t>(v)] == e.To && v < e.To) bonds.push_back(e.Bond);
    return bonds;
  }

 private:
  struct TEdge {
    int To, Bond;
  };
  // Looks for an alternating path from v to a free vertex and flips it.
  bool Augment(int v) {
    Visited[static_cast<std::size_t>(v)] = 1;
    for (const TEdge& e : Edges[static_cast<std::size_t>(v)]) {
      const int w = e.To;
      if (Visited[static_cast<std::size_t>(w)]) continue;
      Visited[static_cast<std::size_t>(w)] = 1;
      const int other = Mate[static_cast<std::size_t>(w)];
      if (other == 0 || (!Visited[static_cast<std::size_t>(other)] && Augment(other))) {
        Mate[static_cast<std::size_t>(v)] = w;
        Mate[static_cast<std::size_t>(w)] = v;
        return true;
      }
    }
    return false;
  }
  std::vector<std::vector<TEdge>> Edges;
  std::vector<int> Mate;
  std::vector<char> Visited;
};

bool Kept(const TAtoms& atoms, int b, std::uint8_t excludeMask) {
  const TBondRec& bond = atoms.Bonds[b];
  return (bond.Flags & excludeMask) == 0 && (atoms.Atoms[bond.Atom1].Flags & excludeMask) == 0 &&
         (atoms.Atoms[bond.Atom2].Flags & excludeMask) == 0;
}

std::vector<int> ValenceSums(const TAtoms& atoms, const std::vector<int>& orders) {
  std::vector<int> sum(static_cast<std::size_t>(atoms.AtomCount) + 1, 0);
  for (int b = 1; b <= atoms.BondCount; ++b) {
    sum[static_cast<std::size_t>(atoms.Bonds[b].Atom1)] += orders[static_cast<std::size_t>(b)];
    sum[static_cast<std::size_t>(atoms.Bonds[b].Atom2)] += orders[static_cast<std::size_t>(b)];
  }
  return sum;
}

}  // namespace

std::vector<int> KekuleBondOrders(const TAtoms& atoms, std::uint8_t excludeMask) {
  std::vector<int> orders(static_cast<std::size_t>(atoms.BondCount) + 1, 0);
  for (int b = 1; b <= atoms.BondCount; ++b)
    if (Kept(atoms, b, excludeMask)) orders[static_cast<std::size_t>(b)] = atoms.EffectiveBondOrder(b);
  const std::vector<int> sum = ValenceSums(atoms, orders);
  auto wantsDouble = [&](int i) {
    const int valence = ValenceWithDoubleBond(atoms.Atoms[i].AtomType);
    return valence > 0 && valence - sum[static_cast<std::size_t>(i)] >= 1;
  };
  TMatching matching(atoms.AtomCount);
  for (int b = 1; b <= atoms.BondCount; ++b) {
    const TBondRec& bond = atoms.Bonds[b];
    if (orders[static_cast<std::size_t>(b)] == 1 && bond.Order == 0 && wantsDouble(bond.Atom1) &&
        wantsDouble(bond.Atom2))
      matching.Add(bond.Atom1, bond.Atom2, b);
  }
  for (int b : matching.Solve()) orders[static_cast<std::size_t>(b)] = 2;
  return orders;
}

std::vector<int> FormalCharges(const TAtoms& atoms, const std::vector<int>& orders) {
  const std::vector<int> valence = ValenceSums(atoms, orders);
  std::vector<int> charges(static_cast<std::size_t>(atoms.AtomCount) + 1, 0);
  bool hydrogens = false;
  for (int i = 1; i <= atoms.AtomCount; ++i) hydrogens = hydrogens || atoms.Atoms[i].Element == 1;
  for (int i = 1; i <= atoms.AtomCount; ++i) {
    const TAtomRec& a = atoms.Atoms[i];
    const int v = valence[static_cast<std::size_t>(i)];
    int& charge = charges[static_cast<std::size_t>(i)];
    if (a.Charge != 0 && a.Charge == std::round(a.Charge) && std::fabs(a.Charge) <= 8)
      charge = static_cast<int>(a.Charge);
    else if (v == 0)
      charge = 0;  // an ion without its charge, or an atom alone: nothing to go by
    else if (a.Element == Nitrogen)
      charge = v == 4 ? 1 : 0;
    else if (a.Element == Oxygen || a.Element == Sulphur) {
      const int type = std::abs(int(a.AtomType));
      const bool hydrogenLeftOut =
          !hydrogens && type >= 1 && type <= MaxAtomType && atoms.Fig().AtomTypeTable[type].Valency > v;
      charge = v == 1 && !hydrogenLeftOut ? -1 : v == 3 && a.Element == Oxygen ? 1 : 0;
    }
  }
  return charges;
}
