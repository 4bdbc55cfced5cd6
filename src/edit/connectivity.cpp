#include "edit/connectivity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include <fmt/core.h>

#include "base/host.h"
#include "base/msgconst.h"
#include "edit/edit.h"
#include "edit/newbonds.h"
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
  TBondSearch(TMolecule& m, bool automatic, THost& host, int firstAtom, int askLimit = -1)
      : M(m),
        FirstAtom(firstAtom),
        Automatic(automatic),
        AskLimit(askLimit),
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
  // test that leaves a little room for rounding. Past the ask limit, a pair too close is
  // counted here, as Take would count it, and passed over.
  bool MayAct(int i, int j) {
    const TPair p = PairOf(i, j);
    const double reach = WiderFactor * p.S;
    const double square = p.Dx * p.Dx + p.Dy * p.Dy + p.Dz * p.Dz;
    if (square > reach * reach * 1.000001) return false;
    if (AskLimit < 0 || Asked < AskLimit || !(std::sqrt(square) < MinFactor * p.S)) return true;
    ++Unasked;
    return false;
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

  // The coordinate differences of a pair and the sum of its radii.
  struct TPair {
    double Dx, Dy, Dz, S;
  };
  TPair PairOf(int i, int j) const {
    const TAtomRec &a = M.Atoms[i], &b = M.Atoms[j];
    return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, RadiusOf(M, i) + RadiusOf(M, j)};
  }

  // The pairs too close that were left as they are without a question, past the limit.
  long long Unasked = 0;

 private:
  TPairResult TooClose(int i, int j, double d) {
    if (AskLimit >= 0 && Asked >= AskLimit) {
      ++Unasked;
      return TPairResult::Next;
    }
    ++Asked;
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
  int AskLimit, Asked = 0;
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

bool FindBonds(TMolecule& m, bool automatic, THost& host, int firstAtom, int askLimit) {
  // The pairs of the all-pairs loop that can do anything are those of atoms in the same or
  // neighbouring cells; they are taken in the loop's order: by first atom, then by second.
  TBondSearch search(m, automatic, host, firstAtom, askLimit);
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
  if (search.Unasked > 0)
    host.ShowMessage(NotBondedCaption,
                     fmt::format("{} more pairs of atoms too close were left as they are.", search.Unasked),
                     TMsgIcon::Information);
  ShowMessageNumber(host, msgCheckFinished);
  return true;
}

void FillValencies(TMolecule& m, THost& host) {
  // One sweep with the bonds listed once: each atom's hydrogens are added or removed
  // without searching the whole model again.
  TNeighbourLists neighbours(m);
  auto checkedBonds = [&](int a) {
    int n = 0;
    for (const TNeighbourLists::TEntry& e : neighbours.Of(a)) n += IsChecked(m.Bonds[e.Bond].Flags);
    return n;
  };
  std::vector<char> doomed(static_cast<std::size_t>(m.AtomCount) + 1, 0);
  bool deleting = false;
  const int atomCount = m.AtomCount;  // hydrogens added on the way are not visited
  for (int i = 1; i <= atomCount; ++i) {
    if (!IsChecked(m.Atoms[i].Flags)) continue;
    int missing = m.Fig().AtomTypeTable[EffectiveType(m, i)].Valency - checkedBonds(i);
    if (missing > 0 && missing <= 5) AddHydrogens(m, neighbours, i, missing);
    for (const TNeighbourLists::TEntry& e : neighbours.Of(i)) {
      if (missing >= 0) break;
      if (!IsChecked(m.Bonds[e.Bond].Flags) || m.Atoms[e.Atom].Element != 1 || checkedBonds(e.Atom) != 1 ||
          doomed[static_cast<std::size_t>(e.Atom)])
        continue;
      doomed[static_cast<std::size_t>(e.Atom)] = 1;
      deleting = true;
      ++missing;
    }
  }
  if (deleting) {
    // The surplus hydrogens and their bonds go as one undoable step.
    m.RememberDeleted();
    for (int a = 1; a <= atomCount; ++a)
      if (doomed[static_cast<std::size_t>(a)]) m.Atoms[a].Flags |= afDeleted;
    for (int b = 1; b <= m.BondCount; ++b) {
      const TBondRec& bond = m.Bonds[b];
      if ((bond.Atom1 <= atomCount && doomed[static_cast<std::size_t>(bond.Atom1)]) ||
          (bond.Atom2 <= atomCount && doomed[static_cast<std::size_t>(bond.Atom2)]))
        m.Bonds[b].Flags |= afDeleted;
    }
  }
  m.SetRotationCentre(ExcludeAfterEdit);
  SetStatusText(host, "Fill Valencies finished");
}
