#include "edit/connectivity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "base/host.h"
#include "base/msgconst.h"
#include "edit/edit.h"
#include "model/cellgrid.h"
#include "model/elemdata.h"

namespace {

// Excluded, hidden and deleted atoms and bonds are left out, as a save leaves them out.
constexpr std::uint8_t NotChecked = ExcludeForSave;
constexpr const char* NotBondedCaption = "Atoms not bonded";

bool IsChecked(std::uint8_t flags) { return (flags & NotChecked) == 0; }

double RadiusOf(const TAtoms& m, int i) {
  return m.Fig().ElementTable[std::min<int>(m.Atoms[i].Element, MaxElement)].Radius;
}

// The distance right-aligned in 7 characters with 2 decimals.
std::string DistanceText(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%7.2f", d);
  return text;
}

// The type an atom without one is taken to have: its element's usual one.
int UsualType(int element) {
  static constexpr std::pair<int, int> Types[] = {{6, 1},   {7, 8},   {8, 11},  {9, 16}, {15, 14},
                                                  {16, 12}, {17, 17}, {35, 18}, {53, 19}};
  for (const auto& [e, type] : Types)
    if (e == element) return type;
  return 15;
}

std::string PairText(const TAtoms& m, int i, int j) {
  return AtomDescription(m, i) + "\r" + AtomDescription(m, j) + "\r";
}

// The live bonds (not deleted; hidden and excluded ones count) by their atom pair, kept
// up to date as the run makes bonds.
class TBondPairs {
 public:
  explicit TBondPairs(const TAtoms& m) {
    Pairs.reserve(static_cast<std::size_t>(m.BondCount) * 2);
    for (int b = 1; b <= m.BondCount; ++b)
      if (!IsDeleted(m.Bonds[b].Flags)) Add(m.Bonds[b].Atom1, m.Bonds[b].Atom2);
  }
  bool Has(int a, int b) const { return Pairs.count(Key(a, b)) != 0; }
  void Add(int a, int b) { Pairs.insert(Key(a, b)); }

 private:
  static std::uint64_t Key(int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(std::min(a, b))) << 32) |
           static_cast<std::uint32_t>(std::max(a, b));
  }
  std::unordered_set<std::uint64_t> Pairs;
};

enum class TPairResult { Next, Fused, Cancelled };

// One pair of the bond search, as the all-pairs loop takes it.
class TBondSearch {
 public:
  TBondSearch(TMolecule& m, bool automatic, THost& host, int firstAtom)
      : M(m),
        FirstAtom(firstAtom),
        Automatic(automatic),
        Host(host),
        MinFactor(m.Fig().BondLengthMinFactor),
        MaxFactor(m.Fig().BondLengthMaxFactor),
        WiderFactor(std::max(MinFactor, MaxFactor) < 1.5 ? std::max(MinFactor, MaxFactor) : 1.5),
        Bonds(m) {}

  bool Live(int i) const { return i >= FirstAtom && IsChecked(M.Atoms[i].Flags); }

  // No pair with its atoms farther apart than this along an axis can do anything: beyond
  // 1.5 (ri + rj) in the sum of the axes the pair is skipped, and a bond or a warning needs
  // a distance below the larger factor times (ri + rj).
  double Reach() const {
    double largest = 0;
    for (int i = 1; i <= M.AtomCount; ++i)
      if (Live(i)) largest = std::max(largest, RadiusOf(M, i));
    return WiderFactor * 2 * largest;
  }

  // False only for a pair that Take would pass over whatever the bonds are: a quick
  // test that leaves a little room for rounding.
  bool MayAct(int i, int j) const {
    const TPair p = PairOf(i, j);
    const double reach = WiderFactor * p.S;
    return p.Dx * p.Dx + p.Dy * p.Dy + p.Dz * p.Dz <= reach * reach * 1.000001;
  }

  TPairResult Take(int i, int j) {
    if (!Live(i) || !Live(j)) return TPairResult::Next;
    const TPair p = PairOf(i, j);
    const double s = p.S;
    if (!(std::fabs(p.Dx) + std::fabs(p.Dy) + std::fabs(p.Dz) < 1.5 * s)) return TPairResult::Next;
    const double d = std::sqrt(p.Dx * p.Dx + p.Dy * p.Dy + p.Dz * p.Dz);
    if (d < MinFactor * s) return TooClose(i, j, d);
    if (!(d < MaxFactor * s) || Bonds.Has(i, j)) return TPairResult::Next;
    if (!Automatic) {
      const TAnswer answer =
          Host.Ask(NotBondedCaption, PairText(M, i, j) + "D=" + DistanceText(d) + " A. Make bond?", true);
      if (answer == TAnswer::Cancel) return TPairResult::Cancelled;
      if (answer == TAnswer::No) return TPairResult::Next;
    }
    M.AppendBond(i, j, 0);
    Bonds.Add(i, j);
    return TPairResult::Next;
  }

 private:
  // The coordinate differences of a pair and the sum of its radii.
  struct TPair {
    double Dx, Dy, Dz, S;
  };
  TPair PairOf(int i, int j) const {
    const TAtomRec &a = M.Atoms[i], &b = M.Atoms[j];
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, RadiusOf(M, i) + RadiusOf(M, j)};
  }

  TPairResult TooClose(int i, int j, double d) {
    const std::string text = PairText(M, i, j) + "D =" + DistanceText(d) + " A. Atoms too close";
    if (M.Atoms[i].Element != M.Atoms[j].Element)
      return Host.Confirm(NotBondedCaption, text) ? TPairResult::Next : TPairResult::Cancelled;
    switch (Host.Ask(NotBondedCaption, text + ". Fuse?", true)) {
      case TAnswer::Cancel:
        return TPairResult::Cancelled;
      case TAnswer::No:
        return TPairResult::Next;
      case TAnswer::Yes:
        break;
    }
    FuseAtoms(M, i, j);
    Bonds = TBondPairs(M);  // fusing rewires and deletes bonds
    return TPairResult::Fused;
  }

  TMolecule& M;
  int FirstAtom;
  bool Automatic;
  THost& Host;
  double MinFactor, MaxFactor;
  double WiderFactor;  // the larger factor, at most 1.5 (the axis-sum test's)
  TBondPairs Bonds;
};

// The live atoms of the model in a cell grid, by atom number.
void BuildAtomGrid(const TMolecule& m, const TBondSearch& search, TCellGrid& grid) {
  std::vector<TVec3> points;
  std::vector<int> ids;
  points.reserve(static_cast<std::size_t>(m.AtomCount));
  ids.reserve(static_cast<std::size_t>(m.AtomCount));
  for (int i = 1; i <= m.AtomCount; ++i)
    if (search.Live(i)) {
      points.push_back(m.Position(i));
      ids.push_back(i);
    }
  grid.Build(points, ids, search.Reach());
}

}  // namespace

std::string AtomDescription(const TAtoms& m, int i) {
  char number[16];
  std::snprintf(number, sizeof number, "%4d", i);
  const TAtomRec& a = m.Atoms[i];
  std::string text = std::string("Atom") + number + " ";
  text += m.Fig().ElementTable[std::min<int>(a.Element, MaxElement)].Symbol.View();
  text += a.AtomName.View();
  if (text.size() > 12) text.resize(12);
  return text;
}

bool CheckBondLengths(TMolecule& m, THost& host) {
  const double minFactor = m.Fig().BondLengthMinFactor, maxFactor = m.Fig().BondLengthMaxFactor;
  for (int k = 1; k <= m.BondCount; ++k) {
    const TBondRec& bond = m.Bonds[k];
    if (!IsChecked(bond.Flags)) continue;
    const double d = m.Distance(bond.Atom1, bond.Atom2);
    const double ratio = d / (RadiusOf(m, bond.Atom1) + RadiusOf(m, bond.Atom2));
    if (minFactor <= ratio && ratio <= maxFactor) continue;
    const std::string text = "Bond length outside limits.\r" + PairText(m, bond.Atom1, bond.Atom2) +
                             "D=" + DistanceText(d) + " A. Delete bond?";
    const TAnswer answer = host.Ask("Confirm", text, true);
    if (answer == TAnswer::Cancel) return false;
    if (answer == TAnswer::Yes) {
      m.RememberDeleted();
      m.Bonds[k].Flags |= afDeleted;
    }
  }
  ShowMessageNumber(host, msgCheckFinished);
  return true;
}

bool FindBondsAllPairs(TMolecule& m, bool automatic, THost& host) {
  TBondSearch search(m, automatic, host, 1);
  for (int i = 1; i < m.AtomCount; ++i)
    for (int j = i + 1; j <= m.AtomCount; ++j)
      if (search.Take(i, j) == TPairResult::Cancelled) return false;
  ShowMessageNumber(host, msgCheckFinished);
  return true;
}

bool FindBonds(TMolecule& m, bool automatic, THost& host, int firstAtom) {
  // The pairs of the all-pairs loop that can do anything are those of atoms in the same or
  // neighbouring cells; they are taken in the loop's order: by first atom, then by second.
  TBondSearch search(m, automatic, host, firstAtom);
  TCellGrid grid;
  BuildAtomGrid(m, search, grid);
  std::vector<int> partners;
  for (int i = std::max(firstAtom, 1); i < m.AtomCount; ++i) {
    if (!search.Live(i)) continue;
    partners.clear();
    grid.ForEachNear(m.Position(i), [&](int j) {
      if (j > i && search.MayAct(i, j)) partners.push_back(j);
    });
    std::sort(partners.begin(), partners.end());
    for (int j : partners) {
      const TPairResult result = search.Take(i, j);
      if (result == TPairResult::Cancelled) return false;
      if (result == TPairResult::Fused) {
        // Atom i is gone into j and its fragment moved: place the atoms again.
        BuildAtomGrid(m, search, grid);
        break;
      }
    }
  }
  ShowMessageNumber(host, msgCheckFinished);
  return true;
}

void FillValencies(TMolecule& m, THost& host) {
  std::vector<std::uint8_t> bondCount(static_cast<std::size_t>(m.AtomCount) + 1, 0);
  for (int k = 1; k <= m.BondCount; ++k) {
    const TBondRec& bond = m.Bonds[k];
    if (!IsChecked(bond.Flags)) continue;
    for (int a : {bond.Atom1, bond.Atom2})
      if (a >= 1 && a <= m.AtomCount && bondCount[a] < 255) ++bondCount[a];
  }
  auto loneHydrogen = [&](int a) { return m.Atoms[a].Element == 1 && bondCount[a] == 1; };
  const int atomCount = m.AtomCount;  // hydrogens added on the way are not visited
  for (int i = 1; i <= atomCount; ++i) {
    if (!IsChecked(m.Atoms[i].Flags)) continue;
    int type = std::abs(m.Atoms[i].AtomType);
    if (type < 1 || type > MaxAtomType) type = UsualType(m.Atoms[i].Element);
    int missing = m.Fig().AtomTypeTable[type].Valency - bondCount[i];
    switch (missing) {
      case 1:
        AddAtom(m, i, 1, 15);
        break;
      case 2:
        Add2Hydrogens(m, i);
        break;
      case 3:
        Add3Hydrogens(m, i);
        break;
      case 4:
        Add2Hydrogens(m, i);
        Add2Hydrogens(m, i);
        break;
      case 5:
        Add3Hydrogens(m, i);
        Add2Hydrogens(m, i);
        break;
      default:
        break;
    }
    for (int k = 1; k <= m.BondCount && missing < 0; ++k) {
      const TBondRec& bond = m.Bonds[k];
      if (!IsChecked(bond.Flags)) continue;
      const int other = bond.Atom1 == i ? bond.Atom2 : bond.Atom2 == i ? bond.Atom1 : 0;
      if (other != 0 && loneHydrogen(other)) {
        DeleteAtom(m, other);
        ++missing;
      }
    }
  }
  SetStatusText(host, "Fill Valencies finished");
}
