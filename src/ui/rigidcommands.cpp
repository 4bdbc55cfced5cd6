// Superposition, docking and the intermolecular energy: the Calculate menu's commands, the
// fragment menu's energy and the frame's energy button. A run moves the model's molecules
// on the window thread and lets events through between moves, so the picture follows and
// the Docking window's Stop works; meanwhile the window takes no edits (see RunRigid).

#include <fmt/core.h>
#include <QCoreApplication>
#include <QPointer>
#include <QScreen>
#include <algorithm>

#include "base/host.h"
#include "base/msgconst.h"
#include "energy/rigidsearch.h"
#include "ui/commands.h"
#include "ui/dockwnd.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"

namespace {

// The van der Waals table of ENERGY.FIG; message 501 or 525 when it cannot be had, and the
// caller goes on with an empty table.
const TForceField& ReadVdwTable(TForceFieldFile& forceField, THost& host) {
  if (const TForceField* table = forceField.Parameters(esVdw)) return *table;
  ShowMessageNumber(host, forceField.Failure() == efOpenError ? msgEnergyFileMissing : 525);
  static const TForceField none;
  return none;
}

// A run moves the first molecules only; the user is told when others stayed behind.
void ReportLeftOut(TVEXAScreen& w, const TRigidSearch& search) {
  if (search.LeftOutMolecules > 0)
    w.Host->ShowMessage("VEXA Message",
                        fmt::format("Only the first {} molecules took part; the other {} ({} atoms) stayed "
                                    "where they were.",
                                    TRigidSearch::MaxFragments, search.LeftOutMolecules, search.LeftOutAtoms),
                        TMsgIcon::Information);
}

void Superpose(TVEXAScreen& w) {
  TModel& m = w.Model;
  if (m.MonitorCount == 0) {
    w.Host->ShowMessage("VEXA Message", "No monitor lines have been set!", TMsgIcon::Information);
    return;
  }
  m.DeselectAll();
  TSuperposer fit(m);
  for (int k = 1; k <= m.MonitorCount && k <= TSuperposer::MaxPairs; ++k)
    fit.Pairs.emplace_back(m.Monitors[static_cast<std::size_t>(k)].Atom1,
                           m.Monitors[static_cast<std::size_t>(k)].Atom2);
  m.MarkFragment(fit.Pairs.front().first, afSelected);
  fit.SetupFragments();
  ReadVdwTable(w.Shared->ForceField, *w.Host);  // the fit needs no table, but a damaged file is worth knowing
  if (fit.FragmentCount >= 2) {
    w.RunRigid([&] {
      fit.Fit([&w] {
        w.Redraw();
        QCoreApplication::processEvents();
      });
    });
    w.Changed(chGeometry);
    ShowMessageNumber(*w.Host, 551);
    ReportLeftOut(w, fit);
  }
  w.Changed(chSelection);
}

// Puts the Docking window to the right of the model window, or as far right as the
// screen allows, so that the model and the graph are both in sight.
void PlaceBeside(QWidget& window, const QWidget& model) {
  const QRect screen = model.screen()->availableGeometry();
  const QPoint topRight = model.mapToGlobal(QPoint(model.width() + 8, 0));
  window.move(
      std::clamp(topRight.x(), screen.left(), std::max(screen.left(), screen.right() - window.width())),
      std::clamp(topRight.y(), screen.top(), std::max(screen.top(), screen.bottom() - window.height())));
}

void RunDock(TVEXAScreen& w, TDock::TMode mode, int atomA = 0, int atomB = 0) {
  if (!w.Model.ImportCharges) w.OfferAllCharges();
  const TForceField& table = ReadVdwTable(w.Shared->ForceField, *w.Host);
  TDock dock(w.Model, table);
  dock.Mode = mode;
  dock.AtomA = atomA, dock.AtomB = atomB;
  const TAppPreferences& app = w.Shared->Preferences;
  QPointer<TDockWindow> window;
  if (app.ShowGraph) {
    window = new TDockWindow(QString::fromStdString(app.EnergyUnits), app.ScaleFactor, true, w.window(), &w);
    PlaceBeside(*window, w);
    window->show();
    window->raise();
  }
  dock.OnProgress = [&](const TDock& d) {
    w.Redraw();
    if (window) return window->Report(d.Best, d.Done);
    QCoreApplication::processEvents();
    return w.RigidStopRequested || (app.ShowGraph && !window);  // the Docking window was closed
  };
  w.RunRigid([&] { dock.Run(); });
  w.Changed(chGeometry);
  if (dock.PairsCut) ShowMessageNumber(*w.Host, 502);
  ShowMessageNumber(*w.Host, 550);
  ReportLeftOut(w, dock);
}

void DockAlongVector(TVEXAScreen& w) {
  const TModel& m = w.Model;
  if (m.MonitorCount == 1) {
    const int a = m.Monitors[1].Atom1, b = m.Monitors[1].Atom2;
    TAtomList reached;
    if (!m.IsConnected(a, b, true, reached)) return RunDock(w, TDock::dmAlongVector, a, b);
  }
  w.Host->ShowMessage("VEXA Message",
                      "Vector docking requires exactly one monitor defined between two separate fragments",
                      TMsgIcon::Information);
}

void IntermolecularEnergyOf(TVEXAScreen& w) {
  TModel& m = w.Model;
  if (w.HoverAtom == 0)
    for (int i = 1; i <= m.AtomCount && w.HoverAtom == 0; ++i)
      if (m.Atoms[i].Flags & afSelected) w.HoverAtom = i;
  if (!m.ImportCharges) w.OfferAllCharges();
  const TForceField& table = ReadVdwTable(w.Shared->ForceField, *w.Host);
  const TAppPreferences& app = w.Shared->Preferences;
  TDockEnergy e;
  IntermolecularEnergy(m, w.HoverAtom, table, &e);
  const double scale = app.ScaleFactor;
  w.Host->ShowMessage("Intermolecular energy",
                      fmt::format("{:7.3f} {}\rvan der Waals {:.3f}, charge {:.3f}", e.Sum * scale,
                                  app.EnergyUnits, e.Vdw * scale, e.Charge * scale),
                      TMsgIcon::Information);
}

const TScreenCommands RigidCommands({
    {"calculate.superpose", Superpose},
    {"calculate.dock", [](TVEXAScreen& w) { RunDock(w, TDock::dmDock); }},
    {"calculate.dock-along-vector", DockAlongVector},
    {"calculate.intermolecular-energy", IntermolecularEnergyOf},
    {"fragment-menu.calculate.intermolecular-energy", IntermolecularEnergyOf},
});

const TFrameCommands RigidFrameCommands({
    {"calculate-intermolecular-energy",
     [](TVEXAFront& f) {
       if (TVEXAScreen* w = f.ActiveScreen()) {
         w->HoverAtom = 0;  // the button takes the selection
         IntermolecularEnergyOf(*w);
       }
     },
     true},
});

}  // namespace
