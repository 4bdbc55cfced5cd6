// Defining and deleting ribbons. The stretch of a ribbon is found by cutting bonds for a
// moment (marking them deleted) and asking what is still connected; every cut is put back
// to the bond's own flags, so the deletion marks end exactly as they were.

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "base/host.h"
#include "base/textreader.h"
#include "document/model.h"
#include "document/ribbons.h"

namespace {

constexpr int Hydrogen = 1, Carbon = 6, Nitrogen = 7;
const char* const RibbonErrorCaption = "Ribbon calculation error";
const char* const SameFragmentHint =
    "Both atoms must be in same fragment: the ribbon's first and last nitrogen must lie on one "
    "chain. Select two nitrogens, or the residues, of one chain and try again.";

// Bonds cut for the moment, each with the flags it had.
class TBondCuts {
 public:
  explicit TBondCuts(TModel& model) : Model(model) {}
  ~TBondCuts() { RestoreAll(); }
  TBondCuts(const TBondCuts&) = delete;
  TBondCuts& operator=(const TBondCuts&) = delete;

  void Cut(int b) {
    if (b == 0 || IsDeleted(Model.Bonds[b].Flags)) return;
    Saved.push_back({b, Model.Bonds[b].Flags});
    Model.Bonds[b].Flags |= afDeleted;
  }
  void Restore(int b) {
    const auto it = std::find_if(Saved.begin(), Saved.end(), [b](const TSaved& s) { return s.Bond == b; });
    if (it == Saved.end()) return;
    Model.Bonds[b].Flags = it->Flags;
    Saved.erase(it);
  }
  void RestoreAll() {
    for (auto it = Saved.rbegin(); it != Saved.rend(); ++it) Model.Bonds[it->Bond].Flags = it->Flags;
    Saved.clear();
  }

 private:
  struct TSaved {
    int Bond;
    std::uint8_t Flags;
  };
  TModel& Model;
  std::vector<TSaved> Saved;
};

// An alpha carbon by its name: the name follows the element symbol, so " CA " of a PDB
// file is kept as "A".
bool AlphaCarbonName(const TAtomRec& a) { return a.Element == Carbon && Trim(a.AtomName.View()) == "A"; }

bool Selected(const TAtomRec& a) { return (a.Flags & afSelected) && !IsDeleted(a.Flags); }

int OtherEnd(const TBondRec& bond, int atom) {
  if (bond.Atom1 == atom) return bond.Atom2;
  return bond.Atom2 == atom ? bond.Atom1 : 0;
}

int BondJoining(const TModel& m, int a, int b) {
  if (a == 0 || b == 0) return 0;
  for (int k = 1; k <= m.BondCount; ++k)
    if (OtherEnd(m.Bonds[k], a) == b) return k;
  return 0;
}

void RibbonError(THost& host, const char* text) {
  host.ShowMessage(RibbonErrorCaption, text, TMsgIcon::Error);
}

// The two nitrogens of a new ribbon from the selection; false after telling the user.
bool ChooseNitrogens(TModel& m, THost& host, bool byTwoNitrogens, bool toFirstBreak, int& first, int& last) {
  first = last = 0;
  if (byTwoNitrogens) {
    std::vector<int> chosen;
    for (int i = 1; i <= m.AtomCount && chosen.size() < 3; ++i)
      if (Selected(m.Atoms[i])) chosen.push_back(i);
    if (chosen.size() < 2) return RibbonError(host, "Fewer than two atoms selected"), false;
    if (chosen.size() > 2) return RibbonError(host, "More than two atoms selected"), false;
    if (m.Atoms[chosen[0]].Element != Nitrogen || m.Atoms[chosen[1]].Element != Nitrogen)
      return RibbonError(host, "Both atoms must be nitrogens"), false;
    TAtomList fragment;
    fragment.Reset(m.AtomCount);
    m.CollectFragment(chosen[0], fragment);
    if (!fragment.Has(chosen[1])) return RibbonError(host, SameFragmentHint), false;
    first = chosen[0];
    last = chosen[1];
    return true;
  }
  auto selectedNitrogen = [&m](int i) { return Selected(m.Atoms[i]) && m.Atoms[i].Element == Nitrogen; };
  for (int i = 1; i <= m.AtomCount && first == 0; ++i)
    if (selectedNitrogen(i)) first = i;
  if (first != 0 && !toFirstBreak) {
    for (int i = m.AtomCount; i > first && last == 0; --i)
      if (selectedNitrogen(i)) last = i;
  } else if (first != 0) {
    // The last selected nitrogen before the first atom that is not selected.
    for (int i = first + 1; i <= m.AtomCount && (Selected(m.Atoms[i]) || IsDeleted(m.Atoms[i].Flags)); ++i)
      if (selectedNitrogen(i)) last = i;
  }
  if (first == last || last == 0) {
    host.ShowMessage(RibbonErrorCaption, "Chain too short to display as ribbon!", TMsgIcon::Error);
    return false;
  }
  return true;
}

// Sets or clears afRibbon on the ribbon's stretch: the fragment of its first end with the
// bonds to the atoms beyond its two ends cut for the moment.
void MarkStretch(TModel& m, const TSheet& s, bool set) {
  TBondCuts ends(m);
  ends.Cut(BondJoining(m, s.FirstNitrogen, s.FirstNeighbour));
  ends.Cut(BondJoining(m, s.LastNitrogen, s.LastNeighbour));
  if (set)
    m.MarkFragment(s.FirstNitrogen, afRibbon);
  else
    m.UnmarkFragment(s.FirstNitrogen, afRibbon);
}

// Cuts the bond from a carbon outside the stretch to nitrogen: the carbon's side no longer
// holds other once the bond is cut.
void CutOuterBond(TModel& m, TBondCuts& cuts, int nitrogen, int other, int& neighbour, int& bond) {
  TAtomList side;
  for (int b = 1; b <= m.BondCount; ++b) {
    const int c = OtherEnd(m.Bonds[b], nitrogen);
    if (c == 0 || IsDeleted(m.Bonds[b].Flags) || m.Atoms[c].Element != Carbon) continue;
    cuts.Cut(b);
    side.Reset(m.AtomCount);
    m.CollectFragment(c, side);
    if (side.Has(other)) {
      cuts.Restore(b);
    } else {
      neighbour = c;
      bond = b;
    }
  }
}

// True when b is bonded to a through any bonds that are not deleted, whatever their
// order in the bond list (a replaced residue's or a file's late bonds among them).
bool Reaches(const TModel& m, int a, int b, TAtomList& reach) {
  reach.Reset(m.AtomCount);
  m.CollectFragment(a, reach);
  return reach.Has(b);
}

// Walks the backbone from the first nitrogen to the last, appending one guide pair at each
// alpha carbon (an atom entered from a nitrogen). The path is appended to walk.
void WalkBackbone(TModel& m, TBondCuts& cuts, const TAtomList& stretch, TSheet& s, std::vector<int>& walk) {
  TAtomList reach;
  std::vector<char> visited(static_cast<std::size_t>(m.AtomCount) + 1, 0);
  int cur = s.FirstNitrogen, prev = 0;
  while (true) {
    visited[static_cast<std::size_t>(cur)] = 1;
    walk.push_back(cur);
    if (cur == s.LastNitrogen) break;
    const bool alphaCarbon = prev != 0 && m.Atoms[prev].Element == Nitrogen;
    int next = 0;
    bool pairFound = false, ringStep = false;
    for (int b = 1; b <= m.BondCount && !(next != 0 && pairFound); ++b) {
      const int nb = OtherEnd(m.Bonds[b], cur);
      if (nb == 0 || IsDeleted(m.Bonds[b].Flags) || nb == prev || !stretch.Has(nb) || visited[nb] ||
          m.Atoms[nb].Element == Hydrogen || IsDeleted(m.Atoms[nb].Flags))
        continue;
      cuts.Cut(b);
      if (!Reaches(m, cur, s.LastNitrogen, reach)) {
        next = nb;  // the only way on
        cuts.Restore(b);
      } else if (next == 0 && !ringStep && Reaches(m, cur, nb, reach)) {
        next = nb;  // into a ring; the first ring bond is the way on
        ringStep = true;
        cuts.Restore(b);
      } else if (alphaCarbon && !pairFound) {
        s.GuidePairs.push_back({cur, nb});
        pairFound = true;
        if (!ringStep) cuts.Restore(b);  // else it stays cut, which opens the ring
      } else {
        cuts.Restore(b);
      }
    }
    if (next != 0 && !pairFound && alphaCarbon) s.GuidePairs.push_back({cur, next});
    if (next == 0) break;
    prev = cur;
    cur = next;
  }
}

// One ribbon from the selection, as DefineRibbon says for a selection within one chain.
bool DefineOneRibbon(TModel& m, THost& host, bool byTwoNitrogens, bool toFirstBreak) {
  if (m.RibbonCount >= MaxRibbons) return false;
  int first = 0, last = 0;
  if (!ChooseNitrogens(m, host, byTwoNitrogens, toFirstBreak, first, last)) return false;

  TSheet s;
  s.FirstNitrogen = first;
  s.LastNitrogen = last;
  TBondCuts outer(m);
  CutOuterBond(m, outer, first, last, s.FirstNeighbour, s.FirstBond);
  CutOuterBond(m, outer, last, first, s.LastNeighbour, s.LastBond);
  TAtomList stretch;
  stretch.Reset(m.AtomCount);
  m.CollectFragment(first, stretch);
  if (!stretch.Has(last)) {
    RibbonError(host, SameFragmentHint);
    return false;
  }

  std::vector<int> walk;
  {
    TBondCuts walkCuts(m);
    WalkBackbone(m, walkCuts, stretch, s, walk);
  }
  s.PairCount = static_cast<int>(s.GuidePairs.size());
  if (s.PairCount == 0) {
    host.ShowMessage("Strand error", "Unable to calculate geometry", TMsgIcon::Warning);
    return false;
  }
  outer.RestoreAll();

  // The ribbon runs from the first pair's alpha carbon to the last one's: its ends become
  // the bonds from those atoms to the walk's atoms before and after them.
  m.ClearFlags(afSelected);
  const auto at = [&walk](int atom) { return std::find(walk.begin(), walk.end(), atom) - walk.begin(); };
  const auto firstAt = at(s.GuidePairs.front().Anchor), lastAt = at(s.GuidePairs.back().Anchor);
  s.FirstNitrogen = s.GuidePairs.front().Anchor;
  s.FirstNeighbour = firstAt > 0 ? walk[static_cast<std::size_t>(firstAt - 1)] : 0;
  s.LastNitrogen = s.GuidePairs.back().Anchor;
  s.LastNeighbour =
      lastAt + 1 < static_cast<long>(walk.size()) ? walk[static_cast<std::size_t>(lastAt + 1)] : 0;
  s.FirstBond = BondJoining(m, s.FirstNitrogen, s.FirstNeighbour);
  s.LastBond = BondJoining(m, s.LastNitrogen, s.LastNeighbour);
  MarkStretch(m, s, true);
  m.Sheets[static_cast<std::size_t>(++m.RibbonCount)] = std::move(s);
  return true;
}

bool IsResidueNitrogen(const TAtomRec& a) {
  return Selected(a) && a.Element == Nitrogen && a.ResidueCode >= 'A' && a.ResidueCode <= 'Z';
}

// The fragments of the selection's nitrogens, in atom order, each as the list of its
// atoms; a fragment is listed once.
std::vector<TAtomList> NitrogenFragments(const TModel& m) {
  std::vector<TAtomList> fragments;
  std::vector<char> seen(static_cast<std::size_t>(m.AtomCount) + 1, 0);
  for (int i = 1; i <= m.AtomCount; ++i) {
    if (seen[static_cast<std::size_t>(i)] || !Selected(m.Atoms[i]) || m.Atoms[i].Element != Nitrogen)
      continue;
    TAtomList& fragment = fragments.emplace_back();
    fragment.Reset(m.AtomCount);
    m.CollectFragment(i, fragment);
    for (int a : fragment.Items) seen[static_cast<std::size_t>(a)] = 1;
  }
  return fragments;
}

}  // namespace

bool DefineRibbon(TModel& m, THost& host, bool byTwoNitrogens, bool toFirstBreak) {
  if (byTwoNitrogens) return DefineOneRibbon(m, host, true, false);
  const std::vector<TAtomList> fragments = NitrogenFragments(m);
  if (fragments.size() <= 1) return DefineOneRibbon(m, host, false, toFirstBreak);

  // A selection over several molecules (Select All on chains with ligands and water): a
  // ribbon for each chain, that is each fragment with two selected residue nitrogens; the
  // other molecules are left alone.
  std::vector<int> selection;
  for (int i = 1; i <= m.AtomCount; ++i)
    if (Selected(m.Atoms[i])) selection.push_back(i);
  std::vector<const TAtomList*> chains;
  for (const TAtomList& fragment : fragments)
    if (std::count_if(fragment.Items.begin(), fragment.Items.end(),
                      [&m](int a) { return IsResidueNitrogen(m.Atoms[a]); }) >= 2)
      chains.push_back(&fragment);
  int defined = 0;
  for (const TAtomList* chain : chains) {
    m.ClearFlags(afSelected);
    for (int a : selection)
      if (chain->Has(a)) m.Atoms[a].Flags |= afSelected;
    if (DefineOneRibbon(m, host, false, toFirstBreak)) ++defined;
  }
  m.ClearFlags(afSelected);
  if (defined > 0) return true;
  for (int a : selection) m.Atoms[a].Flags |= afSelected;  // nothing defined: the selection stays
  if (chains.empty()) RibbonError(host, "No protein chain selected: select the residues of a chain.");
  return false;
}

std::string RibbonListLine(const TModel& m, int slot) {
  const TSheet& s = m.Sheets[static_cast<std::size_t>(slot)];
  return fmt::format("Ribbon {}: {} segments, first nitrogen {}, last nitrogen {}", slot, s.PairCount,
                     s.FirstNitrogen, s.LastNitrogen);
}

void DeleteRibbons(TModel& m, const std::vector<int>& slots) {
  std::vector<TSheet> kept;
  for (int k = 1; k <= m.RibbonCount; ++k) {
    TSheet& s = m.Sheets[static_cast<std::size_t>(k)];
    if (std::find(slots.begin(), slots.end(), k) == slots.end()) {
      kept.push_back(std::move(s));
      continue;
    }
    // Atom numbers may have changed hands since; only numbers still in use are followed.
    if (s.FirstNitrogen >= 1 && s.FirstNitrogen <= m.AtomCount) MarkStretch(m, s, false);
  }
  for (int k = 1; k <= MaxRibbons; ++k) m.Sheets[static_cast<std::size_t>(k)].Clear();
  m.RibbonCount = static_cast<int>(kept.size());
  for (std::size_t k = 0; k < kept.size(); ++k) m.Sheets[k + 1] = std::move(kept[k]);
}

int DefineChainRibbons(TModel& m, THost& host) {
  TAtomList chain;
  std::vector<char> seen(static_cast<std::size_t>(m.AtomCount) + 1, 0);
  int defined = 0;
  for (int i = 1; i <= m.AtomCount && m.RibbonCount < MaxRibbons; ++i) {
    if (seen[static_cast<std::size_t>(i)] || IsDeleted(m.Atoms[i].Flags) || m.Atoms[i].Element != Nitrogen)
      continue;
    chain.Reset(m.AtomCount);
    m.CollectFragment(i, chain);
    int alphaCarbons = 0;
    for (int a : chain.Items) {
      seen[static_cast<std::size_t>(a)] = 1;
      if (AlphaCarbonName(m.Atoms[a])) ++alphaCarbons;
    }
    if (alphaCarbons < 2) continue;  // not a protein chain
    m.ClearFlags(afSelected);
    for (int a : chain.Items) m.Atoms[a].Flags |= afSelected;
    if (DefineRibbon(m, host, false, true)) ++defined;
  }
  m.ClearFlags(afSelected);
  return defined;
}
