// Picking atoms and bonds on the screen, and the hover tips.

#include <cstdlib>

#include <fmt/core.h>

#include "document/model.h"

namespace {
constexpr int PickRange = 100;  // pixels, Manhattan distance
}

// Works on ScreenAtoms as they stand, without projecting anew, and returns 0 when no eligible atom
// is in range.
int TModel::PickAtom(int x, int y) const {
  int best = 0, bestDistance = PickRange;
  for (int i = 1; i <= AtomCount; ++i) {
    const std::uint8_t flags = Atoms[i].Flags;
    if ((flags & ExcludeForSave) || (ShowRibbons && (flags & afRibbon))) continue;
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    // An atom 30 pixels across and 40 down from the pointer counts as 70 away; at exactly 100 it
    // is out of reach, since the test below is strict.
    const int d = std::abs(s.SX - x) + std::abs(s.SY - y);
    if (d < bestDistance) {  // a later atom wins only when strictly nearer
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int TModel::PickBond(int x, int y) const {
  int best = 0, bestDistance = PickRange;
  for (int b = 1; b <= BondCount; ++b) {
    if (Bonds[b].Flags & ExcludeForSave) continue;
    const TScreenAtom& s1 = ScreenAtoms[static_cast<std::size_t>(Bonds[b].Atom1)];
    const TScreenAtom& s2 = ScreenAtoms[static_cast<std::size_t>(Bonds[b].Atom2)];
    // A bond is measured at its midpoint, so pointing near one end of a long bond can pick a
    // shorter neighbour.
    const int d = std::abs((s1.SX + s2.SX) / 2 - x) + std::abs((s1.SY + s2.SY) / 2 - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = b;
    }
  }
  return best;
}

std::string TModel::BondTipText(int b) const {
  const TBondRec& bond = Bonds[b];
  const char* mark = bond.Order == 1 ? " S " : bond.Order == 2 ? " D " : " - ";
  // Keeps the first five digits: atom 123456 reads 12345.
  auto number = [](int a) { return std::to_string(a).substr(0, 5); };
  return fmt::format("Bond {:4d}{} Atoms {} - {}", b, mark, number(bond.Atom1), number(bond.Atom2));
}

void TModel::SelectInRect(int left, int top, int right, int bottom, bool add) {
  if (!add) DeselectAll();
  for (int i = 1; i <= AtomCount; ++i) {
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    // Edges count as inside; left must not exceed right, nor top bottom, or nothing matches.
    if (s.SX >= left && s.SX <= right && s.SY >= top && s.SY <= bottom) Atoms[i].Flags |= afSelected;
  }
  // Runs last because it depends on the atom flags set above.
  SelectBondsOfSelectedAtoms();
}
