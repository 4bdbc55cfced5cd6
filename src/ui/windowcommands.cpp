// The Window menu's commands: tile, cascade, and arrange the minimised windows.

#include <QMdiArea>
#include <QMdiSubWindow>

#include "ui/VEXAMain.h"
#include "ui/commands.h"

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

const TFrameCommands WindowCommands({
    {"Tile", [](TVEXAFront& f) { f.Area()->tileSubWindows(); }},
    {"Cascade", [](TVEXAFront& f) { f.CascadeWindows(); }},
    {"Arrange Icons", ArrangeIcons},
});

}  // namespace
