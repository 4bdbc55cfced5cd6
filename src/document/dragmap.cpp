/*
 * Turns mouse movement in pixels into model changes: BeginViewDrag prepares locks and centre once,
 * then ApplyDrag runs for each move and picks the motion from the tool's drag kind.
 */
#include "document/dragmap.h"

#include "document/model.h"
#include "document/tools.h"

void BeginViewDrag(TModel& m) {
  m.ClearLocked();
  m.SetRotationCentre(afHidden | afAnyDeleted);
}

void ApplyDrag(TModel& m, TToolMode toolMode, int dx, int dy, const TDragHooks& hooks) {
  const double k = DragRadiansPerPixel;
  switch (ToolInfo(toolMode).Drag) {
    case TDragKind::Translate:
      m.TranslateX(afLocked, dx / m.ScaleX);
      // The minus sign turns downward screen y into upward model y; dividing by the scale turns
      // pixels into model units.
      m.TranslateY(afLocked, -dy / m.ScaleY);
      break;
    case TDragKind::Rotate:
      m.RotateY(afLocked, 0, dx * k);
      m.RotateX(afLocked, 0, -dy * k);
      break;
    case TDragKind::Spin:
      m.RotateZ(afLocked, 0, (dx + dy) * k);
      break;
    case TDragKind::Zoom:
      // Dragging down 20 pixels scales by 0.97, dragging up 20 by 1.03.
      m.ZoomBy(1 - dy * 0.03 / 20);
      break;
    case TDragKind::ZTranslate:
      m.TranslateZ(afLocked, dy / m.ScaleY);
      break;
    case TDragKind::RotateAboutAtom:
      m.RotateY(afLocked, m.CentreAtom, dx * k);
      m.RotateX(afLocked, m.CentreAtom, -dy * k);
      break;
    case TDragKind::SpinAboutAtom:
      m.RotateZ(afLocked, m.CentreAtom, (dx + dy) * k);
      break;
    case TDragKind::BondLength:
      if (hooks.ChangeBondLength) hooks.ChangeBondLength(-dy / m.ScaleY);
      break;
    case TDragKind::SpinBond:
      if (hooks.SpinBond) hooks.SpinBond((dx + dy) * k);
      break;
    case TDragKind::MoveAnnotation:
      // Here dy keeps its sign, because annotation offsets are stored in screen direction.
      if (hooks.MoveAnnotation) hooks.MoveAnnotation(dx / m.ScaleX, dy / m.ScaleY);
      break;
    case TDragKind::None:
      break;
  }
}
