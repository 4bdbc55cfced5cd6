// The minimiser's commands in the model window: its settings ("Minimizer toggles"), and
// Minimise, Quick Minimise and Optimize, which run the minimiser on a worker thread and
// put its result in place of the molecule or in a new window.

#include <QFile>
#include <QTimer>

#include <cstdio>

#include <fmt/core.h>

#include "base/host.h"
#include "base/ioerror.h"
#include "base/privatedir.h"
#include "base/safewrite.h"
#include "document/modelcommands.h"
#include "document/viewsettings.h"
#include "edit/edit.h"
#include "energy/minimisedatoms.h"
#include "energy/minimiselogreport.h"
#include "energy/minimiser.h"
#include "ui/commands.h"
#include "ui/mainframe.h"
#include "ui/minimisejob.h"
#include "ui/minimisewnd.h"
#include "ui/modelwindow.h"
#include "ui/togglesdlg.h"

namespace {

// The settings go to the settings store at once, as the preferences do.
void MinimizerToggles(TVEXAScreen& w) {
  if (!EditMinimizerToggles(&w, w.Model, w.Shared->Preferences)) return;
  if (w.Settings) SaveViewSettings(w.Model, w.Shared->Preferences, *w.Settings);
}

// True when the marked molecule has no hydrogen although some of its atoms are carbons or
// nitrogens: a protein read from a PDB file without hydrogens, whose atom types find few
// parameters.
bool LacksHydrogens(const TModel& m) {
  bool heavy = false;
  for (int i = 1; i <= m.AtomCount; ++i) {
    const TAtomRec& a = m.Atoms[i];
    if (!(a.Flags & afMark) || IsDeleted(a.Flags)) continue;
    if (a.Element == 1) return false;
    heavy = heavy || a.Element == 6 || a.Element == 7;
  }
  return heavy;
}

// Marks the molecule of atom (or, for 0, of the first selected atom) with afMark.
void MarkMolecule(TModel& m, int atom) {
  m.ClearFlags(afMark);
  for (int i = 1; i <= m.AtomCount && atom == 0; ++i)
    if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) atom = i;
  if (atom != 0) m.MarkFragment(atom, afMark);
}

// A minimiser set up for the marked atoms, or null (after its messages) when it cannot run.
// The clipboard keeps the molecule as it was.
// With logging on, the log goes to a new file of the private folder, named in logPath,
// and its reporter to log.
std::unique_ptr<TMinimiser> SetUpMinimiser(TVEXAScreen& w, int bondToOptimise, std::string& logPath,
                                           std::unique_ptr<TMinimiserLogReport>& log) {
  TModel& m = w.Model;
  const TAppPreferences& app = w.Shared->Preferences;
  auto minimiser = std::make_unique<TMinimiser>(MinimiserSettingsFrom(app), *w.Host);
  minimiser->BondToOptimise = bondToOptimise;
  w.Shared->ClipboardAtoms.Clear();
  m.CopyFlaggedTo(w.Shared->ClipboardAtoms, afMark);
  minimiser->Setup(m, m.ImportCharges, w.Shared->ForceField);
  bool failed = minimiser->Error;
  if (!failed && app.Logging) {
    logPath = MakePrivateTempFile("minimise-log", ".htm");
    log = std::make_unique<TMinimiserLogReport>(logPath);
    if (!log->WriteSetup(*minimiser)) {
      w.Host->ShowMessage("VEXA Message",
                          "The minimization log could not be written; turn it off in the Minimizer "
                          "Toggles or free some disk space.",
                          TMsgIcon::Error);
      log.reset();
      std::remove(logPath.c_str());
      failed = true;
    }
  }
  if (failed) {
    m.ClearFlags(afMark);
    w.Redraw();
    return nullptr;
  }
  if (minimiser->System().UnknownBonds + minimiser->System().UnknownAngles +
          minimiser->System().UnknownTorsions >
      0)
    w.Host->ShowMessage(
        "VEXA Message",
        fmt::format("model contains:\r{:4d} unknown bonds\r{:4d} unknown angles\r{:4d} unknown torsions{}",
                    minimiser->System().UnknownBonds, minimiser->System().UnknownAngles,
                    minimiser->System().UnknownTorsions,
                    LacksHydrogens(m) ? "\r\rThe molecule has no hydrogens: add them first (Calculate > Fill "
                                        "valencies) for parameters to be found."
                                      : ""),
        TMsgIcon::Warning);
  return minimiser;
}

// The minimiser's atoms in a new window "minimised molecule": the frame's, or one of its
// own for a window outside a frame.
void OpenResultWindow(TVEXAScreen& w, const TMinimiser& result) {
  TVEXAScreen* window = nullptr;
  if (auto* frame = qobject_cast<TVEXAFront*>(w.window())) {
    window = frame->NewModelWindow("minimised molecule");
  } else {
    window = new TVEXAScreen(*w.Shared);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Host = w.Host;
    window->setWindowTitle("minimised molecule");
    window->show();
  }
  window->IsNew = true;
  AppendMinimisedAtoms(window->Model, result);
  window->Model.FitToWindow(0);
  window->Changed(chModel);
}

// Offers to keep the run's log under a name of the user's, written as every saved file is
// (the old file replaced only by a complete copy); the private copy goes either way.
void OfferLog(TVEXAScreen& w, const std::string& log) {
  if (log.empty()) return;
  const QString name =
      w.Dialogs.FileName ? w.Dialogs.FileName(&w, "Save log file as", "HTML files (*.htm)", true) : QString();
  if (!name.isEmpty()) {
    QFile source(QString::fromStdString(log));
    const int error = source.open(QIODevice::ReadOnly)
                          ? WriteFileSafely(name.toStdString(), source.readAll().toStdString())
                          : ioFileNotFound;
    if (error != 0)
      w.Host->ShowMessage(
          "VEXA Message",
          fmt::format("The log could not be saved as {}: {}", name.toStdString(), IOErrorText(error)),
          TMsgIcon::Error);
  }
  std::remove(log.c_str());
}

// The end of a run: "Replace original?", or straight in place for a quick run.
void TakeResult(TVEXAScreen& w, TMinimiseJob& job, bool quick, const std::string& log) {
  OfferLog(w, log);
  const TMinimiser& result = job.Engine();
  if (quick || w.Host->Ask("Minimization complete", "Replace original?", false) == TAnswer::Yes)
    ReplaceWithMinimised(w.Editor, result);
  else
    OpenResultWindow(w, result);
}

// Starts a run of the marked molecule. A quick run is asked to stop after
// QuickMinimiseMs; it ends after the cycle under way (so its coordinates are those of a
// whole cycle) and its result goes in place without a question.
void StartRun(TVEXAScreen& w, int bondToOptimise, bool quick) {
  std::string log;
  std::unique_ptr<TMinimiserLogReport> logReport;
  std::unique_ptr<TMinimiser> minimiser = SetUpMinimiser(w, bondToOptimise, log, logReport);
  if (!minimiser) return;
  auto* job = new TMinimiseJob(std::move(minimiser), std::move(logReport), &w);
  QObject::connect(job, &TMinimiseJob::Finished, &w, [&w, job, quick, log] {
    TakeResult(w, *job, quick, log);
    job->deleteLater();
  });
  const TAppPreferences& app = w.Shared->Preferences;
  if (!quick && bondToOptimise == 0 && app.ShowGraph && (app.UpdateEveryIteration || app.UpdateEveryChange)) {
    auto* live = new TMinimiseWindow(w, w.Shared->ClipboardAtoms, job);
    TVEXAScreen* picture = live->Picture;
    picture->Host = w.Host;
    if (w.Settings) picture->PrepareModel(*w.Settings);  // the display settings of a new window
    picture->Model.SetStyle(3, true);                    // ball and stick
    live->move(w.mapToGlobal(QPoint(40, 40)));
    live->show();
    QTimer::singleShot(0, picture, [picture] { picture->FitView(); });  // once it has its size
    QObject::connect(job, &TMinimiseJob::ProgressMade, live, [live, job] {
      for (const TMinimiseProgress& p : job->TakeReports()) live->Report(p);
    });
  }
  if (quick) {
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, &TMinimiseJob::Stop);
    timer->start(w.QuickMinimiseMs);
  }
  job->Start();
  w.Redraw();
}

const TScreenCommands MinimiseCommands({
    {"calculate.minimizer-toggles", MinimizerToggles},
    {"fragment-menu.minimise",
     [](TVEXAScreen& w) {
       MarkMolecule(w.Model, w.HoverAtom);
       StartRun(w, 0, false);
     }},
    {"fragment-menu.quick-minimise",
     [](TVEXAScreen& w) {
       MarkMolecule(w.Model, w.HoverAtom);
       StartRun(w, 0, true);
     }},
    {"bond-menu.optimize",
     [](TVEXAScreen& w) {
       if (w.HoverBond == 0) return;
       MarkMolecule(w.Model, w.Model.Bonds[w.HoverBond].Atom1);
       StartRun(w, w.HoverBond, false);
     }},
});

const TFrameCommands MinimiseFrameCommands({
    {"minimise-fragment",
     [](TVEXAFront& f) {
       if (TVEXAScreen* w = f.ActiveScreen()) {
         MarkMolecule(w->Model, 0);
         StartRun(*w, 0, false);
       }
     },
     true},
});

}  // namespace
