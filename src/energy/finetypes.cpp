#include "energy/finetypes.h"

#include <array>
#include <cstdlib>

#include "model/atoms.h"

namespace {

constexpr int C = 6, N = 7, O = 8, S = 16;
constexpr int CarboxylateOxygen = 24, AromaticCarbon = 3, Sp2Carbon = 2, EtherOxygen = 10,
              CarbonylOxygen = 11;

struct TNeighbour {
  int Atom, Order;
};

// Live neighbours of every atom with the effective order of the bond to each.
std::vector<std::vector<TNeighbour>> Neighbours(const TAtoms& a) {
  std::vector<std::vector<TNeighbour>> list(std::size_t(a.AtomCount) + 1);
  for (int b = 1; b <= a.BondCount; ++b) {
    const TBondRec& bond = a.Bonds[b];
    if (IsDeleted(bond.Flags) || bond.Atom1 == bond.Atom2) continue;
    const int order = a.EffectiveBondOrder(b);
    list[std::size_t(bond.Atom1)].push_back({bond.Atom2, order});
    list[std::size_t(bond.Atom2)].push_back({bond.Atom1, order});
  }
  return list;
}

class TRing5Finder {
 public:
  TRing5Finder(const TAtoms& a, const std::vector<std::vector<TNeighbour>>& n, std::vector<TParamKey>& keys)
      : A(a), Near(n), Keys(keys) {}

  // Every five-membered ring once: its smallest atom first, and its second atom below its
  // last, so that the two directions round the ring count once.
  void Run() {
    for (int s = 1; s <= A.AtomCount; ++s) {
      Ring[0] = s;
      Extend(1);
    }
  }

 private:
  const std::vector<TNeighbour>& Of(int atom) const { return Near[std::size_t(atom)]; }
  bool Bonded(int x, int y) const {
    for (const TNeighbour& n : Of(x))
      if (n.Atom == y) return true;
    return false;
  }

  void Extend(int depth) {
    const int last = Ring[std::size_t(depth - 1)];
    for (const TNeighbour& n : Of(last)) {
      const int next = n.Atom;
      if (next <= Ring[0]) continue;
      bool used = false;
      for (int k = 1; k < depth; ++k) used = used || Ring[std::size_t(k)] == next;
      if (used) continue;
      Ring[std::size_t(depth)] = next;
      if (depth < 4)
        Extend(depth + 1);
      else if (Ring[1] < next && Bonded(next, Ring[0]))
        Classify();
    }
  }

  // A ring is aromatic when it holds six pi electrons: one from each atom with a double
  // bond inside the ring, two from the one donor.
  void Classify() {
    int electrons = 0, donor = -1;
    for (int k = 0; k < 5; ++k) {
      const int atom = Ring[std::size_t(k)];
      const int before = Ring[std::size_t((k + 4) % 5)], after = Ring[std::size_t((k + 1) % 5)];
      bool ringDouble = false, otherDouble = false;
      for (const TNeighbour& n : Of(atom)) {
        if (n.Order < 2) continue;
        (n.Atom == before || n.Atom == after ? ringDouble : otherDouble) = true;
      }
      if (ringDouble) {
        ++electrons;
        continue;
      }
      if (otherDouble || !IsDonor(atom) || donor >= 0) return;
      donor = k;
      electrons += 2;
    }
    if (electrons != 6 || donor < 0) return;
    for (int k = 0; k < 5; ++k) {
      const int atom = Ring[std::size_t(k)];
      TParamKey& key = Keys[std::size_t(atom)];
      if (key.Fine != ftNone || key.Type == AromaticCarbon) continue;
      const int element = A.Atoms[atom].Element;
      const bool alpha = k == (donor + 1) % 5 || k == (donor + 4) % 5;
      if (k == donor)
        key.Fine = element == N ? ftRing5NitrogenDonor : element == S ? ftRing5Sulfur : ftRing5Oxygen;
      else if (element == C)
        key.Fine = alpha ? ftRing5CarbonAlpha : ftRing5CarbonBeta;
      else if (element == N)
        key.Fine = alpha ? ftRing5NitrogenAlpha : ftRing5NitrogenBeta;
    }
  }

  // An NH (or N-substituted) nitrogen with three single bonds, or an oxygen or sulfur with
  // two, gives its lone pair to the ring.
  bool IsDonor(int atom) const {
    const int element = A.Atoms[atom].Element;
    const std::size_t count = Of(atom).size();
    return (element == N && count == 3) || ((element == O || element == S) && count == 2);
  }

  const TAtoms& A;
  const std::vector<std::vector<TNeighbour>>& Near;
  std::vector<TParamKey>& Keys;
  std::array<int, 5> Ring{};
};

}  // namespace

std::vector<TParamKey> ParameterKeys(const TAtoms& a) {
  std::vector<TParamKey> keys(std::size_t(a.AtomCount) + 1);
  for (int i = 1; i <= a.AtomCount; ++i) keys[std::size_t(i)].Type = std::abs(int(a.Atoms[i].AtomType));
  const auto near = Neighbours(a);

  for (int i = 1; i <= a.AtomCount; ++i) {
    if (a.Atoms[i].Element != C) continue;
    int oxygens = 0;
    for (const TNeighbour& n : near[std::size_t(i)])
      oxygens += keys[std::size_t(n.Atom)].Type == CarboxylateOxygen;
    if (oxygens >= 2) keys[std::size_t(i)].Fine = ftCarboxylateCarbon;
  }
  TRing5Finder(a, near, keys).Run();

  // Oxygens with two single bonds, one of them to an sp2 carbon: on a carbonyl carbon
  // they are acid or ester oxygens, else phenol or enol oxygens.
  auto carbonyl = [&](int carbon) {
    for (const TNeighbour& n : near[std::size_t(carbon)])
      if (keys[std::size_t(n.Atom)].Type == CarbonylOxygen) return true;
    return false;
  };
  for (int i = 1; i <= a.AtomCount; ++i) {
    TParamKey& key = keys[std::size_t(i)];
    if (key.Type != EtherOxygen || key.Fine != ftNone) continue;
    for (const TNeighbour& n : near[std::size_t(i)]) {
      const int t = keys[std::size_t(n.Atom)].Type;
      if (a.Atoms[n.Atom].Element != C || (t != Sp2Carbon && t != AromaticCarbon)) continue;
      if (t == Sp2Carbon && carbonyl(n.Atom)) {
        key.Fine = ftAcidOxygen;
        break;
      }
      key.Fine = ftEnolOxygen;
    }
  }
  return keys;
}
