#pragma once
// The mouse tools of a model window, and one table that says what each does: the left
// tool bar it belongs to, what it picks under the pointer, whether hovering an atom shows
// its tip, which pop-up menu a right click opens, which gesture a press starts and how a
// drag moves the model. Code asks the table, never a range of tool numbers.

enum class TToolMode : int {
  tmNone = 0,  // no tool: frame commands that are not tools
  tmSelectAtoms = 1,
  tmSelectFragment = 2,
  tmSelectBond = 3,
  tmPanView = 4,
  tmRotateView = 5,
  tmSpinView = 6,
  tmZoom = 7,
  tmTranslateAtoms = 8,
  tmRotateAtoms = 9,
  tmSpinAtoms = 10,
  tmZtranslateAtoms = 11,
  tmTranslateFragment = 12,
  tmRotateFragment = 13,
  tmSpinFragment = 14,
  tmZtranslateFragment = 15,
  tmRotateAboutAtom = 16,
  tmSpinAboutAtom = 17,
  tmBondLength = 18,
  tmSpinBond = 19,
  tmRotateBond = 20,
  tmMonitor = 21,
  tmCalculations = 22,
  tmAnnotate = 23,
  tmMakeBond = 24,
  tmFuseAtoms = 25,
  tmSelectResidue = 26,
  tmProjectBond = 27,
  tmAdd2Hydrogens = 28,
  tmAdd3Hydrogens = 29,
  tmForceSingleBond = 30,
  tmForceDoubleBond = 31,
  tmDefaultBondType = 32,
  tmDeleteBond = 33,
};
using enum TToolMode;
constexpr int ToolModeCount = 33;

enum class TToolGroup { None, Atom, Fragment, Bond, Residue };          // the frame's left tool bars
enum class TPick { Nothing, Atom, Bond };                               // what hovering marks
enum class TPopup { None, Atom, Fragment, Residue, Bond, Annotation };  // the right-click menu
// The gesture a left press starts: a selection band, a view drag, a drag of atoms or of
// their fragments, a drag along a bond, a line from one atom to another, an annotation
// (added or dragged), or a click on what is under the pointer.
enum class TGestureKind { Band, ViewDrag, AtomDrag, FragmentDrag, BondDrag, TwoAtoms, Annotation, Click };
// How a drag moves the model (atoms outside the lock, the view, a bond or an annotation).
enum class TDragKind {
  None,
  Translate,
  Rotate,
  Spin,
  Zoom,
  ZTranslate,
  RotateAboutAtom,
  SpinAboutAtom,
  BondLength,
  SpinBond,
  MoveAnnotation
};

struct TToolInfo {
  TToolMode Mode;
  TToolGroup Group;
  TPick Picks;
  bool ShowsAtomTip;
  TPopup Popup;
  TGestureKind Gesture;
  TDragKind Drag;
};

// The row of mode; tmNone (or any number outside the table) gets a row that does nothing.
const TToolInfo& ToolInfo(TToolMode mode);
