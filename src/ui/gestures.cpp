#include "ui/gestures.h"

#include <algorithm>

#include "document/dragmap.h"
#include "document/modelcommands.h"
#include "document/tools.h"
#include "edit/edit.h"
#include "ui/modelwindow.h"

void TGesture::Move(TVEXAScreen& w, QPoint p) { w.HoverAt(p); }

namespace {

// Drags: every move applies the motion mapping of the mode and renders again.
class TDragGesture : public TGesture {
 public:
  using TGesture::TGesture;
  bool IsDrag() const override { return true; }
  void Move(TVEXAScreen& w, QPoint p) override {
    ApplyDrag(w.Model, Mode, p.x() - Last.x(), p.y() - Last.y(), Hooks(w));
    Last = p;
    w.Redraw();
  }
  void End(TVEXAScreen& w, QPoint, bool) override {
    w.Model.Dragging = false;
    w.HoverBond = 0;
  }

 protected:
  virtual TDragHooks Hooks(TVEXAScreen&) { return {}; }
  bool Start(TVEXAScreen& w) {
    w.Model.Dragging = true;
    return true;
  }
};

// Pan, rotate, spin and zoom the view, or turn it about the atom the frame's "about
// selected atom" command picked (CentreAtom), whatever is selected since.
class TViewDrag : public TDragGesture {
 public:
  using TDragGesture::TDragGesture;
  bool Begin(TVEXAScreen& w, QPoint) override {
    BeginViewDrag(w.Model);
    return Start(w);
  }
};

// Move, rotate, spin or z-translate the selected atoms (or the one under the pointer), or
// their whole fragments; everything else is locked.
class TAtomDrag : public TDragGesture {
 public:
  TAtomDrag(TToolMode mode, bool fragments) : TDragGesture(mode), Fragments(fragments) {}
  bool Begin(TVEXAScreen& w, QPoint p) override {
    TModel& m = w.Model;
    m.SetFlags(afLocked);
    const int picked = m.PickAtom(p.x(), p.y());
    bool any = false;
    auto unlock = [&](int i) {
      any = true;
      if (Fragments)
        m.UnlockFragment(i);
      else
        m.Atoms[i].Flags &= ~afLocked;
    };
    for (int i = 1; i <= m.AtomCount; ++i)
      if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) unlock(i);
    if (!any && picked != 0) unlock(picked);
    if (!any) return false;
    w.Changed(chModel);
    return Start(w);
  }

 private:
  const bool Fragments;
};

// Change a bond's length, spin its far side about it, or turn the part of atom 1 about
// atom 2.
class TBondDrag : public TDragGesture {
 public:
  using TDragGesture::TDragGesture;
  bool Begin(TVEXAScreen& w, QPoint p) override {
    TModel& m = w.Model;
    w.HoverBond = m.PickBond(p.x(), p.y());
    if (w.HoverBond == 0) return false;
    if (Mode == tmRotateBond) {
      TBondRec& bond = m.Bonds[w.HoverBond];
      m.SetFlags(afLocked);
      const std::uint8_t flags = bond.Flags;
      bond.Flags |= afDeleted;
      m.UnlockFragment(bond.Atom1);
      bond.Flags = flags;
      m.CentreOnAtom(bond.Atom2);
    }
    w.Changed(chModel);
    return Start(w);
  }

 protected:
  TDragHooks Hooks(TVEXAScreen& w) override {
    TDragHooks hooks;
    const int bond = w.HoverBond;
    TModel& m = w.Model;
    hooks.ChangeBondLength = [&m, bond](double delta) { ChangeBondLength(m, bond, float(delta)); };
    hooks.SpinBond = [&m, bond](double angle) { RotateAboutBond(m, bond, false, float(angle)); };
    return hooks;
  }
};

// Monitors, make bond and fuse atoms: a rubber line from the first atom to the second.
class TTwoAtomGesture : public TGesture {
 public:
  using TGesture::TGesture;
  bool Begin(TVEXAScreen& w, QPoint p) override {
    First = w.Model.PickAtom(p.x(), p.y());
    w.HoverAtom = First;
    LineEnd = p;
    w.RedrawMarks();
    return true;
  }
  void Move(TVEXAScreen& w, QPoint p) override {
    LineEnd = p;
    w.RedrawMarks();
  }
  void End(TVEXAScreen& w, QPoint p, bool) override {
    TModel& m = w.Model;
    if (First == 0) return;
    const int second = m.PickAtom(p.x(), p.y());
    if (second == 0 || second == First) return;
    switch (Mode) {
      case tmMakeBond:
        MakeBond(m, First, second);
        w.Changed(chTopology);
        break;
      case tmFuseAtoms:
        FuseAtoms(m, First, second);
        w.Changed(chTopology);
        break;
      default: {  // tmMonitor
        const int before = m.MonitorCount;
        m.AddMonitor(First, second);
        if (m.MonitorCount > before && !m.InterFragmentMonitor) {
          TAtomList fragment;
          m.CollectFragment(First, fragment);
          m.InterFragmentMonitor = !fragment.Has(second);
        }
      }
    }
  }
  TGestureMarks Marks() const override { return {First, LineEnd, std::nullopt}; }

 private:
  int First = 0;  // the atom pressed on, 0 for none
  QPoint LineEnd;
};

// Annotations: a press on one drags it; a click elsewhere adds one there.
class TAnnotationGesture : public TGesture {
 public:
  using TGesture::TGesture;
  bool Begin(TVEXAScreen& w, QPoint p) override {
    w.HoverAnnotation = w.AnnotationAt(p);
    return true;
  }
  void Move(TVEXAScreen& w, QPoint p) override {
    if (w.HoverAnnotation == 0) return;
    TModel& m = w.Model;
    TDragHooks hooks;
    TAnnotation* a = m.Annotations[w.HoverAnnotation].get();
    hooks.MoveAnnotation = [a](double dx, double dy) {
      a->OffsetX += dx;
      a->OffsetY += dy;
    };
    ApplyDrag(m, tmAnnotate, p.x() - Last.x(), p.y() - Last.y(), hooks);
    Last = p;
    w.Changed(chAnnotations);
  }
  void End(TVEXAScreen& w, QPoint p, bool) override {
    if (w.HoverAnnotation == 0) {
      const int anchor = w.HoverAtom;  // the dialog takes the pointer away from the window
      QString text;
      if (w.Dialogs.AnnotationText && w.Dialogs.AnnotationText(&w, "Annotation Text", text) &&
          !text.isEmpty()) {
        w.Model.AddAnnotation(text.toStdString(), p.x(), p.y(), anchor);
        w.Changed(chAnnotations);
      }
    }
    w.HoverAnnotation = 0;
  }
};

// Tools that act on the hovered item when the button comes up.
class TClickGesture : public TGesture {
 public:
  using TGesture::TGesture;
  bool Begin(TVEXAScreen& w, QPoint p) override {
    w.HoverAt(p);  // the press point decides even without a hover before it
    return true;
  }
  void End(TVEXAScreen& w, QPoint, bool ctrl) override {
    TModel& m = w.Model;
    const int atom = w.HoverAtom, bond = w.HoverBond;
    switch (Mode) {
      case tmSelectFragment:
        if (atom == 0) break;
        if (!ctrl) m.DeselectAll();
        ctrl ? m.ToggleFragment(atom, afSelected) : m.MarkFragment(atom, afSelected);
        m.SelectBondsOfSelectedAtoms();
        break;
      case tmSelectResidue:
        if (atom == 0) break;
        if (!ctrl) m.DeselectAll();
        ctrl ? m.ToggleResidue(atom, afSelected) : m.MarkResidue(atom, afSelected);
        m.SelectBondsOfSelectedAtoms();
        break;
      case tmCalculations:
        if (atom != 0) m.PushCalcAtom(atom);
        break;
      case tmProjectBond:
        if (bond != 0) m.ProjectAlongBond(m.Bonds[bond].Atom1, m.Bonds[bond].Atom2);
        break;
      case tmAdd2Hydrogens:
      case tmAdd3Hydrogens:
        if (atom == 0) break;
        AddHydrogensTo(w.Editor, atom, Mode == tmAdd2Hydrogens ? 2 : 3);
        w.HoverAtom = 0;
        break;
      case tmForceSingleBond:
      case tmForceDoubleBond:
      case tmDefaultBondType:
        if (bond == 0) break;
        m.Bonds[bond].Order = static_cast<std::uint8_t>(Mode == tmForceSingleBond   ? 1
                                                        : Mode == tmForceDoubleBond ? 2
                                                                                    : 0);
        w.Changed(chModel);
        break;
      case tmDeleteBond:
        if (bond == 0) break;
        DeleteBond(m, bond);
        w.HoverBond = 0;
        w.Changed(chModel);
        break;
      default:
        break;
    }
  }
};

// Selection by rectangle, or by clicking an atom.
class TBandGesture : public TGesture {
 public:
  using TGesture::TGesture;
  bool Begin(TVEXAScreen& w, QPoint p) override {
    Origin = p;
    w.HoverAt(p);
    Band = QRect(p, p);
    w.RedrawMarks();
    return true;
  }
  void Move(TVEXAScreen& w, QPoint p) override {
    Band = QRect(QPoint(std::min(Origin.x(), p.x()), std::min(Origin.y(), p.y())),
                 QPoint(std::max(Origin.x(), p.x()), std::max(Origin.y(), p.y())));
    w.RedrawMarks();
  }
  TGestureMarks Marks() const override { return {0, {}, Band}; }
  void End(TVEXAScreen& w, QPoint, bool ctrl) override {
    TModel& m = w.Model;
    const QRect r = Band;
    if (!ctrl) m.DeselectAll();
    // A band of 2 screen pixels or less is a click. QRect's right and bottom are
    // inclusive: the band spans right - left picture pixels.
    const double click = 2 * w.devicePixelRatioF();
    if (r.right() - r.left() > click && r.bottom() - r.top() > click)
      m.SelectInRect(r.left(), r.top(), r.right(), r.bottom(), true);
    else if (w.HoverAtom != 0)
      m.Atoms[w.HoverAtom].Flags ^= afSelected;
    m.SelectBondsOfSelectedAtoms();
  }

 private:
  QPoint Origin;
  QRect Band;
};

}  // namespace

std::unique_ptr<TGesture> MakeGesture(TToolMode mode) {
  switch (ToolInfo(mode).Gesture) {
    case TGestureKind::Band:
      return std::make_unique<TBandGesture>(mode);
    case TGestureKind::ViewDrag:
      return std::make_unique<TViewDrag>(mode);
    case TGestureKind::BondDrag:
      return std::make_unique<TBondDrag>(mode);
    case TGestureKind::TwoAtoms:
      return std::make_unique<TTwoAtomGesture>(mode);
    case TGestureKind::Annotation:
      return std::make_unique<TAnnotationGesture>(mode);
    case TGestureKind::AtomDrag:
      return std::make_unique<TAtomDrag>(mode, false);
    case TGestureKind::FragmentDrag:
      return std::make_unique<TAtomDrag>(mode, true);
    case TGestureKind::Click:
      break;
  }
  return std::make_unique<TClickGesture>(mode);
}
