/*
 * Draws a model in two layers and turns mouse and drag input into hover marks, gestures, pop-up
 * menus and new atoms. RenderIfDue renders the scene only when SceneDue is set; PaintMarks then
 * draws over that picture at every paint. Picking, marks and tips all work in picture (device)
 * pixels, so widget points pass through ToPicture first. A left press opens an editor action and a
 * gesture, moves go to the gesture, and the release ends both. Changes reported to the Editor come
 * back through its observer as a Redraw.
 */
#include "ui/modelwindow.h"

#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "base/homedir.h"
#include "document/viewsettings.h"
#include "edit/edit.h"
#include "model/elemdata.h"
#include "ui/gestures.h"
#include "ui/qtcanvas.h"
#include "ui/qthost.h"

TVEXAScreen::TVEXAScreen(TSharedState& shared, QWidget* parent)
    : QWidget(parent),
      Editor(shared.Fig),
      Host(nullptr),
      Shared(&shared),
      Dialogs(StandardDialogs()),
      OwnHost(std::make_unique<TQtHost>(this)) {
  // Host is declared before OwnHost, so it can take the pointer only here, once both are
  // constructed.
  Host = OwnHost.get();
  setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers every pixel
  // Without tracking, Qt sends moves only while a button is down, and hovering would not work.
  setMouseTracking(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
  setWindowTitle("New Model");
  Model.LabelFontName = font().family().toStdString();
  Editor.Observers.push_back([this](unsigned) { Redraw(); });
  BuildMenus();
}

// Defined here because the header only forward-declares TGesture and THost, and a unique_ptr needs
// the complete type to delete its object.
TVEXAScreen::~TVEXAScreen() = default;

void TVEXAScreen::PrepareModel(const TSettingsStore& store) {
  Model.ClearMonitors();
  for (int k = 1; k <= Model.AnnotationCount; ++k) Model.DeleteAnnotation(k);
  Model.ShowAxes = false;
  LoadViewSettings(Model, Shared->Preferences, HomeFile("VEXAVIEW.FIG"), store);
  Model.BuildPalette();
  SyncViewport();
  UpdateActions();
}

void TVEXAScreen::FitView() {
  // The fit must use the present window size, which the model may not have yet if no resize or
  // paint has come since it changed.
  SyncViewport();
  Model.FitToWindow(afHidden | afAnyDeleted);
  Model.SetRotationCentre(ExcludeAfterEdit);
  Redraw();
}

void TVEXAScreen::Redraw() {
  // Several calls before the next paint cost one render, as they only set the flag and Qt merges
  // the updates.
  SceneDue = true;
  update();
}

QPoint TVEXAScreen::ToPicture(const QPointF& p) const {
  const qreal r = devicePixelRatioF();
  // Rounds down, not towards zero, so a drag just outside the left edge gives -1 instead of 0. At
  // a ratio of 1.5, 10.5 becomes 15.75 and then 15.
  return QPoint(static_cast<int>(std::floor(p.x() * r)), static_cast<int>(std::floor(p.y() * r)));
}

QPoint TVEXAScreen::ToWidget(const QPoint& p) const {
  const qreal r = devicePixelRatioF();
  return QPoint(static_cast<int>(p.x() / r), static_cast<int>(p.y() / r));
}

void TVEXAScreen::SyncViewport() {
  const qreal r = devicePixelRatioF();
  const int w = static_cast<int>(std::lround(width() * r)), h = static_cast<int>(std::lround(height() * r));
  // An unchanged size must not set SceneDue, or every paint would render the scene again.
  if (Model.Viewport.Width() == w && Model.Viewport.Height() == h) return;
  Model.SetViewport({0, 0, w, h});
  SceneDue = true;
}

void TVEXAScreen::resizeEvent(QResizeEvent*) {
  SyncViewport();
  Redraw();
}

void TVEXAScreen::RenderIfDue() {
  // Comes before the test because it can set SceneDue itself, for instance when the window moves
  // to a screen with another pixel ratio.
  SyncViewport();
  if (!SceneDue) return;
  PaintModel(Model, devicePixelRatioF());
  SceneDue = false;
  ++FramesRendered;
}

void TVEXAScreen::paintEvent(QPaintEvent*) {
  RenderIfDue();
  QImage picture = WrapPicture(Model);
  // Makes one picture pixel cover one device pixel; without it a picture made at ratio 2 would be
  // drawn at twice its size.
  picture.setDevicePixelRatio(devicePixelRatioF());
  QPainter painter(this);
  painter.drawImage(0, 0, picture);
  painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());  // marks in picture pixels
  PaintMarks(painter);
}

// The marks of the tool over the picture: hovered atom or bond, annotation focus, the
// selection band, the rubber line and the tip.
void TVEXAScreen::PaintMarks(QPainter& painter) {
  const TToolInfo& tool = ToolInfo(Shared->ToolMode);
  const qreal px = devicePixelRatioF();  // picture pixels to a screen point
  auto screen = [this](int atom) { return Model.ScreenAtoms[static_cast<std::size_t>(atom)]; };
  // XOR with white inverts what lies beneath, so the hover marks show on black as well as on
  // white.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  // The upper bound matters because the hovered number can outlive its atom when the model
  // shrinks. The bond test below guards in the same way.
  if (tool.Picks == TPick::Atom && HoverAtom > 0 && HoverAtom <= Model.AtomCount) {
    const TScreenAtom s = screen(HoverAtom);
    const int r = qRound(3 * px);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(QPoint(s.SX - r, s.SY - r), QPoint(s.SX + r, s.SY + r)));
  }
  if (tool.Picks == TPick::Bond && HoverBond > 0 && HoverBond <= Model.BondCount) {
    const TScreenAtom a = screen(Model.Bonds[HoverBond].Atom1), b = screen(Model.Bonds[HoverBond].Atom2);
    painter.setPen(QPen(Qt::white, 3 * px));
    painter.drawLine(a.SX, a.SY, b.SX, b.SY);
  }
  const TGestureMarks marks = Gesture ? Gesture->Marks() : TGestureMarks{};
  if (marks.LineAtom > 0 && marks.LineAtom <= Model.AtomCount) {
    const TScreenAtom a = screen(marks.LineAtom);
    painter.setPen(QPen(ToQColor(Model.MonitorColour), px));
    painter.drawLine(a.SX, a.SY, marks.LineEnd.x(), marks.LineEnd.y());
  }
  // The focus frames, the band and the tip need their real colours, so inversion ends here.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setBrush(Qt::NoBrush);
  QPen focus(Qt::white, px, Qt::DotLine);
  // Slots of deleted annotations can be null, hence the test of the pointer besides the number.
  if (tool.Gesture == TGestureKind::Annotation && HoverAnnotation > 0 && Model.Annotations[HoverAnnotation]) {
    const TAnnotation& a = *Model.Annotations[HoverAnnotation];
    painter.setPen(focus);
    painter.drawRect(QRect(QPoint(a.TextLeft - 2, a.TextTop - 2), QPoint(a.TextRight + 1, a.TextBottom + 1)));
  }
  if (marks.Band) {
    painter.setPen(focus);
    painter.drawRect(*marks.Band);
  }
  // Must stay ahead of the tip drawing below, so that the length appears in the same paint. A
  // length of 1.5432 shows as 1.54.
  if (tool.Drag == TDragKind::BondLength && Model.Dragging && HoverBond > 0) {
    const TBondRec& bond = Model.Bonds[HoverBond];
    const TScreenAtom a = screen(bond.Atom1), b = screen(bond.Atom2);
    ShowTip(QString::number(Model.BondLength(HoverBond), 'g', 3),
            QPoint((a.SX + b.SX) / 2, (a.SY + b.SY) / 2));
  }
  if (TipVisible) {
    // The tip's text in screen points, at its place in the picture.
    painter.resetTransform();
    const qreal r = devicePixelRatioF();
    const QRect box(ToWidget(TipBox.topLeft()),
                    QSize(qRound(TipBox.width() / r), qRound(TipBox.height() / r)));
    const QPalette tips = QToolTip::palette();
    painter.fillRect(box, tips.color(QPalette::ToolTipBase));
    painter.setPen(tips.color(QPalette::ToolTipText));
    // A rectangle outlined with a one-pixel pen reaches one pixel beyond its width and height, so
    // it is shrunk to stay on the filled box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, TipString);
  }
}

// Only stores the text and the box; PaintMarks draws them, so a caller outside a paint must see to
// the repaint.
void TVEXAScreen::ShowTip(const QString& text, QPoint at) {
  const QFontMetrics metrics(font());
  const QSize size = (metrics.size(0, text) + QSize(8, 4)) * devicePixelRatioF();  // picture pixels
  // In a picture 400 wide, a tip 50 wide for x 380 would start at 384 and end at 434. It moves
  // left by 54 to 330 and so ends at 380.
  QPoint p = at + QPoint(4, 4);
  // Keep the tip inside the picture: flip it left or up by its own size plus 4.
  if (p.x() + size.width() > Model.Viewport.Width()) p.rx() -= size.width() + 4;
  if (p.y() + size.height() > Model.Viewport.Height()) p.ry() -= size.height() + 4;
  TipString = text;
  TipBox = QRect(p, size);
  TipVisible = true;
}

void TVEXAScreen::HoverAt(QPoint p) {
  const TToolInfo& tool = ToolInfo(Shared->ToolMode);
  // The old values are kept so that a tip is rebuilt, and the widget repainted, only when the
  // pointer reaches another item and not at every move.
  const int oldAtom = HoverAtom, oldBond = HoverBond, oldAnnotation = HoverAnnotation;
  if (Model.AtomCount == 0) {
    ClearHover();
    return;
  }
  if (tool.Picks == TPick::Atom) {
    HoverAtom = Model.PickAtom(p.x(), p.y());
    if (HoverAtom != oldAtom) {
      TipVisible = false;
      if (HoverAtom != 0 && tool.ShowsAtomTip) {
        const std::string text = tool.Group == TToolGroup::Residue ? Model.ResidueText(HoverAtom, ' ')
                                                                   : Model.AtomText(HoverAtom, ' ');
        const TScreenAtom& s = Model.ScreenAtoms[static_cast<std::size_t>(HoverAtom)];
        ShowTip(QString::fromStdString(text), QPoint(s.SX, s.SY));
      }
    }
  }
  if (tool.Picks == TPick::Bond) {
    HoverBond = Model.PickBond(p.x(), p.y());
    if (HoverBond != oldBond) {
      TipVisible = false;
      if (HoverBond != 0) {
        const TScreenAtom& s = Model.ScreenAtoms[static_cast<std::size_t>(Model.Bonds[HoverBond].Atom1)];
        ShowTip(QString::fromStdString(Model.BondTipText(HoverBond)), QPoint(s.SX, s.SY));
      }
    }
  }
  if (tool.Gesture == TGestureKind::Annotation) HoverAnnotation = AnnotationAt(p);
  if (HoverAtom != oldAtom || HoverBond != oldBond || HoverAnnotation != oldAnnotation) RedrawMarks();
}

int TVEXAScreen::AnnotationAt(QPoint p) const {
  int found = 0;
  // Runs through all slots without stopping, so a later annotation wins over an earlier one it
  // overlaps. The right and bottom edges are outside: from 10 to 50, x 49 hits and 50 does not.
  for (int k = 1; k <= Model.AnnotationCount; ++k) {
    const TAnnotation* a = Model.Annotations[k].get();
    if (a && p.x() >= a->TextLeft && p.x() < a->TextRight && p.y() >= a->TextTop && p.y() < a->TextBottom)
      found = k;
  }
  return found;
}

void TVEXAScreen::ClearHover() {
  if (HoverAtom == 0 && HoverBond == 0 && HoverAnnotation == 0 && !TipVisible) return;
  HoverAtom = HoverBond = HoverAnnotation = 0;
  TipVisible = false;
  RedrawMarks();
}

void TVEXAScreen::leaveEvent(QEvent*) {
  // A pop-up menu takes the pointer away, but its commands act on the hovered item.
  if (!Gesture && !PopupShown) ClearHover();
}

void TVEXAScreen::mousePressEvent(QMouseEvent* event) {
  // While a gesture runs, presses of other buttons are ignored, so neither a pop-up nor a second
  // gesture can start within it.
  if (Model.AtomCount == 0 || Gesture) return;
  const QPoint p = ToPicture(event->position());
  if (event->button() == Qt::RightButton) {
    ShowPopup(p);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // A whole gesture, from press to release, is one user action: one undo step.
  BeginAction();
  Gesture = MakeGesture(Shared->ToolMode);
  // A refused press must still close the action opened above, or later changes would wait for an
  // end that never comes.
  if (!Gesture->Press(*this, p)) {
    Gesture.reset();
    EndAction();
  }
}

void TVEXAScreen::mouseMoveEvent(QMouseEvent* event) {
  // A move reaching the window means the pointer is back from the pop-up, so leaving may clear the
  // hover again.
  PopupShown = false;
  const QPoint p = ToPicture(event->position());
  if (Gesture)
    Gesture->Move(*this, p);
  else
    HoverAt(p);
}

void TVEXAScreen::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !Gesture) return;
  // Taken out of the member first, so the window already has no gesture while End runs, yet the
  // object lives until this function returns.
  std::unique_ptr<TGesture> gesture = std::move(Gesture);
  gesture->End(*this, ToPicture(event->position()), event->modifiers() & Qt::ControlModifier);
  // Follows End so that the changes made on release fall into the same undo step.
  EndAction();
  TipVisible = false;
  UpdateActions();
  Redraw();
}

void TVEXAScreen::wheelEvent(QWheelEvent* event) {
  if (Model.AtomCount == 0 || Gesture) return;
  // One notch (120) zooms as a 40-pixel zoom drag would, about the window centre.
  const double notches = event->angleDelta().y() / 120.0;
  // Purely horizontal scrolling has no y part and is ignored. Otherwise two notches zoom by 1.21,
  // and one notch back by about 0.91.
  if (notches == 0) return;
  Model.ZoomBy(std::pow(1.1, notches));
  Redraw();
}

void TVEXAScreen::ShowPopup(QPoint p) {
  const TToolInfo& tool = ToolInfo(Shared->ToolMode);
  QMenu* menu = nullptr;
  QPoint at;
  auto screenPoint = [this](int atom) {
    const TScreenAtom& s = Model.ScreenAtoms[static_cast<std::size_t>(atom)];
    return QPoint(s.SX, s.SY);
  };
  TipVisible = false;
  if (tool.Picks == TPick::Bond) {
    HoverAt(p);
    if (HoverBond == 0) return;
    if (tool.Popup == TPopup::Bond) {
      menu = BondMenu;
      at = screenPoint(Model.Bonds[HoverBond].Atom2);
    }
  } else if (tool.Popup == TPopup::Annotation) {
    HoverAt(p);
    if (HoverAnnotation == 0) return;
    menu = AnnotateMenu;
    const TAnnotation& a = *Model.Annotations[HoverAnnotation];
    at = QPoint(a.TextRight, a.TextTop);
  } else if (tool.Picks == TPick::Atom) {
    // Picks directly instead of through HoverAt, which could bring up an atom tip beside the menu.
    HoverAtom = Model.PickAtom(p.x(), p.y());
    if (HoverAtom == 0) return;
    at = screenPoint(HoverAtom);
    if (tool.Popup == TPopup::Atom) {
      menu = AtomMenu;
      AtomHeader->setText(QString::fromStdString(Model.AtomText(HoverAtom, ' ')));
    } else if (tool.Popup == TPopup::Fragment) {
      menu = FragmentMenu;
    } else if (tool.Popup == TPopup::Residue) {
      menu = ResidueMenu;
    }
  }
  RedrawMarks();
  // A tool without a matching menu still gets its hovered item marked by the repaint above.
  if (!menu) return;
  UpdateActions();
  // Set before the menu opens, because opening it can send the leave event that would clear the
  // item its commands act on.
  PopupShown = true;
  menu->popup(mapToGlobal(ToWidget(at + QPoint(4, 4))));
}

void TVEXAScreen::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptance here Qt offers the window neither the moves nor the drop of this drag.
  if (event->mimeData()->hasFormat(ElementMimeType)) event->acceptProposedAction();
}

void TVEXAScreen::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasFormat(ElementMimeType)) return;
  event->acceptProposedAction();
  const QPoint p = ToPicture(event->position());
  const int old = HoverAtom;
  // Picks an atom whatever the current tool, since the drop bonds to an atom even when the tool
  // works on bonds.
  HoverAtom = Model.AtomCount > 0 ? Model.PickAtom(p.x(), p.y()) : 0;
  if (HoverAtom == old) return;
  TipVisible = false;
  if (HoverAtom != 0) {
    const TScreenAtom& s = Model.ScreenAtoms[static_cast<std::size_t>(HoverAtom)];
    ShowTip(QString::fromStdString(Model.AtomText(HoverAtom, ' ')), QPoint(s.SX, s.SY));
  }
  RedrawMarks();
}

void TVEXAScreen::dropEvent(QDropEvent* event) {
  // The data reads like "6 0". A missing second field comes back as an empty string, which fails
  // the conversion, so "6" alone is rejected.
  const QStringList fields = QString::fromUtf8(event->mimeData()->data(ElementMimeType)).split(' ');
  bool elementOk = false, typeOk = false;
  const int element = fields.value(0).toInt(&elementOk), type = fields.value(1).toInt(&typeOk);
  // Atom types may be negative, elements may not. Bad data returns before BeginAction, so it
  // leaves no undo step.
  if (!elementOk || !typeOk || element < 1 || element > MaxElement || type < -MaxAtomType ||
      type > MaxAtomType)
    return;
  event->acceptProposedAction();
  BeginAction();
  DropElement(ToPicture(event->position()), element, type);
  EndAction();
}

void TVEXAScreen::DropElement(QPoint p, int element, int type) {
  const int target = Model.AtomCount > 0 ? Model.PickAtom(p.x(), p.y()) : 0;
  const int before = Model.AtomCount;
  const int added = AddAtom(Model, target, element, type);
  // The point is used only when nothing was hit and exactly one atom was added; an atom dropped on
  // another keeps the place AddAtom gave it.
  if (target == 0 && Model.AtomCount == before + 1) Model.PlaceAtomAt(added, p.x(), p.y());
  TipVisible = false;
  HoverAtom = 0;
  // Reported last, so that observers and the undo step see the atom at its final place.
  Changed(chTopology);
}
