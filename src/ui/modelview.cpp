/*
 * Paints one model into a widget and rotates it while the left button is held. Each mouse move
 * passes its step to ApplyDrag and asks for a repaint, and paintEvent renders the model afresh
 * every time.
 */
#include "ui/modelview.h"

#include <QMouseEvent>
#include <QPainter>

#include "model/toolmode.h"
#include "render/dragmap.h"
#include "ui/qtcanvas.h"

TModelView::TModelView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the picture covers every pixel
  setMinimumSize(200, 150);
}

void TModelView::resizeEvent(QResizeEvent*) { Model.SetViewport({0, 0, width(), height()}); }

void TModelView::paintEvent(QPaintEvent*) {
  // The picture must match the widget's size, since Qt clears no background for an opaque widget.
  if (Model.Viewport.Width() != width() || Model.Viewport.Height() != height())
    Model.SetViewport({0, 0, width(), height()});
  PaintModel(Model);
  QPainter painter(this);
  painter.drawImage(0, 0, WrapPicture(Model));
}

void TModelView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || Model.AtomCount == 0) return;
  Last = event->position().toPoint();
  Dragging = true;
  Model.Dragging = true;
  BeginViewDrag(Model);
}

void TModelView::mouseMoveEvent(QMouseEvent* event) {
  if (!Dragging) return;
  const QPoint p = event->position().toPoint();
  ApplyDrag(Model, tmRotateView, p.x() - Last.x(), p.y() - Last.y());
  // ApplyDrag gets steps, not totals: x going 10, 14, 20 gives 4, then 6.
  Last = p;
  update();
}

void TModelView::mouseReleaseEvent(QMouseEvent*) {
  Dragging = false;
  Model.Dragging = false;
  update();
}
