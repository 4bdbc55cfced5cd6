// Display styles and the colour and backbone commands of the Style and View menus.

#include <algorithm>
#include <array>

#include "document/model.h"

namespace {
// Atomic numbers, compared with the Element field of the atoms.
constexpr int Hydrogen = 1, Nitrogen = 7;
// One-based positions in StyleKeys: the fifth key is "charges" and the sixth "electrostatic".
// Moving a key means changing these too.
constexpr int dsChargeDistribution = 5, dsElectrostatic = 6;
// A key's position gives its style number, counting from 1, so the order here is the numbering
// stored in DisplayStyle.
const char* const StyleKeys[] = {"bonds",   "lines",         "ball-and-stick", "space-filling",
                                 "charges", "electrostatic", "classic"};
}  // namespace

// Written out separately from StyleKeys, so a new key has to be added in both places.
const char* const StyleNameList =
    "bonds, lines, ball-and-stick, space-filling, charges, electrostatic, classic";

// Exact, case-sensitive match: "space-filling" gives 4, and an unknown name gives 0, which is no
// style.
int StyleNamed(std::string_view name) {
  for (int k = 0; k < static_cast<int>(std::size(StyleKeys)); ++k)
    if (name == StyleKeys[k]) return k + 1;
  return 0;
}

// With atoms selected only those change, otherwise all do. Hydrogens are passed over, even
// selected ones, unless hydrogensToo is set.
void TModel::SetStyle(int style, bool hydrogensToo) {
  const bool selectedOnly = CountFlagged(afSelected) > 0;
  for (int i = 1; i <= AtomCount; ++i) {
    if (selectedOnly && !(Atoms[i].Flags & afSelected)) continue;
    if (Atoms[i].Element == Hydrogen && !hydrogensToo) continue;
    ScreenAtoms[static_cast<std::size_t>(i)].DisplayStyle = static_cast<std::uint8_t>(style);
  }
  // Comes after the loop because the charge range is taken from the atoms that now have one of
  // these styles.
  if (style == dsChargeDistribution || style == dsElectrostatic) ScaleFromCharges();
}

void TModel::SetHydrogenStyle(int style) {
  ShowHydrogens();
  for (int i = 1; i <= AtomCount; ++i)
    if (Atoms[i].Element == Hydrogen)
      ScreenAtoms[static_cast<std::size_t>(i)].DisplayStyle = static_cast<std::uint8_t>(style);
}

// The range starts inverted, so when no atom has a charge style SurfaceMax stays below SurfaceMin.
void TModel::ScaleFromCharges() {
  SurfaceMax = -1.0e20;
  SurfaceMin = 1.0e20;
  for (int i = 1; i <= AtomCount; ++i) {
    const int style = ScreenAtoms[static_cast<std::size_t>(i)].DisplayStyle;
    if (style != dsChargeDistribution && style != dsElectrostatic) continue;
    SurfaceMax = std::max(SurfaceMax, Atoms[i].Charge);
    SurfaceMin = std::min(SurfaceMin, Atoms[i].Charge);
  }
}

// Hiding first hides the whole fragment of atom 1, then uncovers three atoms per residue while
// following the chain from nitrogen to nitrogen.
void TModel::ShowMainChain(bool show) {
  if (AtomCount == 0) return;
  if (show) {
    UnmarkFragment(1, afHidden);
    return;
  }
  MarkFragment(1, afHidden);
  // The backbone triple of a residue starting at atom n: N, CA, C in the builder's order.
  const bool caSecond = AtomCount >= 2 && !Atoms[2].AtomName.Empty() && Atoms[2].AtomName.View()[0] == 'A';
  auto triple = [&](int n) {
    return caSecond ? std::array<int, 3>{n, n + 2, n + 1} : std::array<int, 3>{n, n + 1, n + 3};
  };
  auto showTriple = [&](const std::array<int, 3>& t) {
    for (int a : t)
      if (a >= 1 && a <= AtomCount) Atoms[a].Flags &= ~afHidden;
    return t[1];  // the link atom
  };
  int link = showTriple(caSecond ? std::array<int, 3>{1, 3, 2} : std::array<int, 3>{1, 2, 4});
  // One pass in bond order: a bond from the link atom to a nitrogen starts the next triple there.
  // With link 3 and a bond 3-12 to a nitrogen, atoms 12, 14 and 13 appear when caSecond holds, and
  // 14 becomes the link. Bonds already passed are not looked at again.
  for (int b = 1; b <= BondCount; ++b) {
    const TBondRec& bond = Bonds[b];
    int other = bond.Atom1 == link ? bond.Atom2 : bond.Atom2 == link ? bond.Atom1 : 0;
    if (other && Atoms[other].Element == Nitrogen) link = showTriple(triple(other));
  }
  // Runs once the atoms are settled, since a bond is hidden when either of its ends is.
  for (int b = 1; b <= BondCount; ++b) {
    TBondRec& bond = Bonds[b];
    if ((Atoms[bond.Atom1].Flags | Atoms[bond.Atom2].Flags) & afHidden)
      bond.Flags |= afHidden;
    else
      bond.Flags &= ~afHidden;
  }
}

void TModel::RestoreDefaultColours() {
  for (int i = 0; i < 16; ++i) SetColour(i, DefaultColours[static_cast<std::size_t>(i)]);
  BuildPalette();
}
