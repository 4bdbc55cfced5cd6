#pragma once
// A plain view of one model: the renderer's picture with its overlays, turned with the
// mouse. The full model window with its tools and menus replaces it.

#include <QWidget>

#include "model/model.h"

class TModelView : public QWidget {
  Q_OBJECT
 public:
  explicit TModelView(QWidget* parent = nullptr);
  TModel Model;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPoint Last;
  bool Dragging = false;
};
