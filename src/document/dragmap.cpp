#include "document/dragmap.h"

#include "document/model.h"
#include "model/toolmode.h"

void BeginViewDrag(TModel& m) {
  m.ClearLocked();
  m.SetRotationCentre(afHidden | afAnyDeleted);
}

void ApplyDrag(TModel& m, int toolMode, int dx, int dy, const TDragHooks& hooks) {
  const double k = DragRadiansPerPixel;
  switch (toolMode) {
    case tmPanView:
    case tmTranslateAtoms:
    case tmTranslateFragment:
      m.TranslateX(afLocked, dx / m.ScaleX);
      m.TranslateY(afLocked, -dy / m.ScaleY);
      break;
    case tmRotateView:
    case tmRotateAtoms:
    case tmRotateFragment:
    case tmRotateBond:
      m.RotateY(afLocked, 0, dx * k);
      m.RotateX(afLocked, 0, -dy * k);
      break;
    case tmSpinView:
    case tmSpinAtoms:
    case tmSpinFragment:
      m.RotateZ(afLocked, 0, (dx + dy) * k);
      break;
    case tmZoom:
      m.ZoomBy(1 - dy * 0.03 / 20);
      break;
    case tmZtranslateAtoms:
    case tmZtranslateFragment:
      m.TranslateZ(afLocked, dy / m.ScaleY);
      break;
    case tmRotateAboutAtom:
      m.RotateY(afLocked, m.CentreAtom, dx * k);
      m.RotateX(afLocked, m.CentreAtom, -dy * k);
      break;
    case tmSpinAboutAtom:
      m.RotateZ(afLocked, m.CentreAtom, (dx + dy) * k);
      break;
    case tmBondLength:
      if (hooks.ChangeBondLength) hooks.ChangeBondLength(-dy / m.ScaleY);
      break;
    case tmSpinBond:
      if (hooks.SpinBond) hooks.SpinBond((dx + dy) * k);
      break;
    case tmAnnotate:
      if (hooks.MoveAnnotation) hooks.MoveAnnotation(dx / m.ScaleX, dy / m.ScaleY);
      break;
    default:
      break;
  }
}
