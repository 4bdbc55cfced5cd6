// The Window menu's commands: tile side by side, cascade, and arrange the minimised
// windows.

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ui/commands.h"
#include "ui/mainframe.h"

namespace {

void ArrangeIcons(TVEXAFront& f) {
  // Minimised windows in a row along the bottom, left to right.
  int x = 0;
  const int bottom = f.Area()->viewport()->height();
  for (QMdiSubWindow* w : f.Area()->subWindowList())
    if (w->isMinimized()) {
      w->move(x, bottom - w->height());
      x += w->width();
    }
}

// The open windows side by side, each the area's full height, in window order. (Qt's own
// tiling makes a grid: three windows became two columns.)
void TileSideBySide(TVEXAFront& f) {
  QList<QMdiSubWindow*> open;
  for (QMdiSubWindow* w : f.Area()->subWindowList())
    if (!w->isMinimized()) open.append(w);
  const QSize area = f.Area()->viewport()->size();
  const int n = static_cast<int>(open.size());
  for (int k = 0; k < n; ++k) {
    if (open[k]->isMaximized()) open[k]->showNormal();
    const int left = area.width() * k / n, right = area.width() * (k + 1) / n;
    open[k]->setGeometry(left, 0, right - left, area.height());
    // The view fits its new window, as a new window's does.
    if (auto* screen = qobject_cast<TVEXAScreen*>(open[k]->widget())) {
      if (open[k]->layout()) open[k]->layout()->activate();
      screen->FitView();
    }
  }
}

const TFrameCommands WindowCommands({
    {"tile", TileSideBySide},
    {"cascade", [](TVEXAFront& f) { f.CascadeWindows(); }},
    {"arrange-icons", ArrangeIcons},
});

}  // namespace
