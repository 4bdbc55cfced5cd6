/*
 * Answers what a mouse tool does by looking up its row in a constant table, one row for each mode.
 * The mode's number is the row's index, so nothing is searched. That rests on the rows standing in
 * numerical order, which is checked while compiling, before ToolInfo can rely on it. A number
 * outside the table is answered with the row of tmNone, so a caller gets a usable row whatever it
 * passes.
 */
#include "document/tools.h"

#include <array>

namespace {

using G = TToolGroup;
using P = TPick;
using U = TPopup;
using K = TGestureKind;
using D = TDragKind;

// The columns follow the fields of TToolInfo: mode, tool bar, pick, atom tip, pop-up menu, gesture
// and drag. The size is one more than ToolModeCount because tmNone takes row 0. A new mode needs
// its enum value, a higher ToolModeCount and a row at that index.
constexpr std::array<TToolInfo, ToolModeCount + 1> ToolTable = {{
    {tmNone, G::None, P::Nothing, false, U::None, K::Click, D::None},
    {tmSelectAtoms, G::Atom, P::Atom, true, U::Atom, K::Band, D::None},
    {tmSelectFragment, G::Fragment, P::Atom, false, U::Fragment, K::Click, D::None},
    {tmSelectBond, G::Bond, P::Bond, false, U::Bond, K::Click, D::None},
    {tmPanView, G::None, P::Nothing, false, U::None, K::ViewDrag, D::Translate},
    {tmRotateView, G::None, P::Nothing, false, U::None, K::ViewDrag, D::Rotate},
    {tmSpinView, G::None, P::Nothing, false, U::None, K::ViewDrag, D::Spin},
    {tmZoom, G::None, P::Nothing, false, U::None, K::ViewDrag, D::Zoom},
    {tmTranslateAtoms, G::Atom, P::Atom, false, U::Atom, K::AtomDrag, D::Translate},
    {tmRotateAtoms, G::Atom, P::Atom, false, U::Atom, K::AtomDrag, D::Rotate},
    {tmSpinAtoms, G::Atom, P::Atom, false, U::Atom, K::AtomDrag, D::Spin},
    {tmZtranslateAtoms, G::Atom, P::Atom, false, U::Atom, K::AtomDrag, D::ZTranslate},
    {tmTranslateFragment, G::Fragment, P::Atom, false, U::Fragment, K::FragmentDrag, D::Translate},
    {tmRotateFragment, G::Fragment, P::Atom, false, U::Fragment, K::FragmentDrag, D::Rotate},
    {tmSpinFragment, G::Fragment, P::Atom, false, U::Fragment, K::FragmentDrag, D::Spin},
    {tmZtranslateFragment, G::Fragment, P::Atom, false, U::Fragment, K::FragmentDrag, D::ZTranslate},
    {tmRotateAboutAtom, G::Atom, P::Nothing, false, U::None, K::ViewDrag, D::RotateAboutAtom},
    {tmSpinAboutAtom, G::Atom, P::Nothing, false, U::None, K::ViewDrag, D::SpinAboutAtom},
    {tmBondLength, G::Bond, P::Bond, false, U::Bond, K::BondDrag, D::BondLength},
    {tmSpinBond, G::Bond, P::Bond, false, U::Bond, K::BondDrag, D::SpinBond},
    {tmRotateBond, G::Bond, P::Bond, false, U::Bond, K::BondDrag, D::Rotate},
    {tmMonitor, G::None, P::Atom, true, U::None, K::TwoAtoms, D::None},
    {tmCalculations, G::None, P::Atom, true, U::None, K::Click, D::None},
    {tmAnnotate, G::None, P::Atom, false, U::Annotation, K::Annotation, D::MoveAnnotation},
    {tmMakeBond, G::Bond, P::Atom, false, U::None, K::TwoAtoms, D::None},
    {tmFuseAtoms, G::Atom, P::Atom, false, U::None, K::TwoAtoms, D::None},
    {tmSelectResidue, G::Residue, P::Atom, true, U::Residue, K::Click, D::None},
    {tmProjectBond, G::Bond, P::Bond, false, U::None, K::Click, D::None},
    {tmAdd2Hydrogens, G::Atom, P::Atom, false, U::None, K::Click, D::None},
    {tmAdd3Hydrogens, G::Atom, P::Atom, false, U::None, K::Click, D::None},
    {tmForceSingleBond, G::Bond, P::Bond, false, U::None, K::Click, D::None},
    {tmForceDoubleBond, G::Bond, P::Bond, false, U::None, K::Click, D::None},
    {tmDefaultBondType, G::Bond, P::Bond, false, U::None, K::Click, D::None},
    {tmDeleteBond, G::Bond, P::Bond, false, U::None, K::Click, D::None},
}};

// Every row stands at its own number, so that a look-up is an index.
constexpr bool RowsInOrder() {
  // Row 7 must hold tmZoom, for example; with the rows of modes 4 and 5 swapped, row 4 would hold
  // 5 and the check fails. A row left out at the end is filled with zeros, so its mode reads 0 and
  // is caught as well.
  for (std::size_t k = 0; k < ToolTable.size(); ++k)
    if (static_cast<std::size_t>(ToolTable[k].Mode) != k) return false;
  return true;
}
static_assert(RowsInOrder(), "the tool table must list the modes in order");

}  // namespace

// The reference points into the static table, so it stays valid for the whole run.
const TToolInfo& ToolInfo(TToolMode mode) {
  const int k = static_cast<int>(mode);
  // The range is tested on the signed number, before the conversion: 33 gives the last row, while
  // 34 and -1 both give row 0.
  return ToolTable[static_cast<std::size_t>(k >= 0 && k <= ToolModeCount ? k : 0)];
}
