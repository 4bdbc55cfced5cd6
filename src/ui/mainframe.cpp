/*
 * Runs the main window: it sets up the menus, tool bars and status panels, creates or fills model
 * windows in the MDI area, and passes commands to the active one. Typed sequences, SMILES strings
 * and files each end in a TVEXAScreen, and a new one goes through AddScreen, which wires its
 * signals back to the frame. The windows made here work on the one Shared state, so tool mode and
 * preferences are common to them. Files are read before a new window joins the area, so a failed
 * read leaves nothing behind. Closing first stops any rigid run, then lets each window refuse.
 */
#include "ui/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <fmt/core.h>

#include "base/homedir.h"
#include "base/host.h"
#include "document/openfile.h"
#include "document/smilesmodel.h"
#include "document/tools.h"
#include "edit/peptide.h"
#include "energy/forcefield.h"
#include "files/settingsstore.h"
#include "ui/helpwnd.h"
#include "ui/modelwindow.h"
#include "ui/qthost.h"

// The icons are compiled into this library; a static library must register them itself.
static void RegisterIcons() { Q_INIT_RESOURCE(icons); }

// QFileDialog splits this at each ";;" and starts on the first entry, so the combined one must
// stay in front. A new format belongs in that entry as well as in one of its own.
const char* const ModelOpenFilter =
    "All supported files (*.mol *.sdf *.sd *.xyz *.frg *.ami *.pdb *.cif *.mmcif *.mol.gz *.sdf.gz *.sd.gz "
    "*.xyz.gz *.pdb.gz *.cif.gz *.mmcif.gz);;"
    "Molecules (*.mol *.mol.gz);;MDL molfiles and SD files (*.mol *.sdf *.sd *.sdf.gz *.sd.gz);;"
    "XYZ files (*.xyz *.xyz.gz);;Fragments (*.frg);;Amino acids (*.ami);;Brookhaven files (*.pdb *.pdb.gz);;"
    "PDBx/mmCIF files (*.cif *.cif.gz *.mmcif *.mmcif.gz);;All files (*)";

TVEXAFront::TVEXAFront(TSettingsStore& settings, const TFigData& fig, THost* host, QWidget* parent)
    : QMainWindow(parent), Shared(fig), Settings(settings), Host(host), Mdi(new QMdiArea(this)) {
  RegisterIcons();
  // OwnHost stays empty when the caller supplies a host; that host is not owned and must outlive
  // the frame. Host is the pointer to use in both cases.
  if (!Host) {
    OwnHost = std::make_unique<TQtHost>(this, statusBar());
    Host = OwnHost.get();
  }
  setWindowTitle("Vexa");
  setWindowIcon(QIcon(":/icons/vexa.svg"));
  setAcceptDrops(true);
  Mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(Mdi);
  connect(Mdi, &QMdiArea::subWindowActivated, this, [this] {
    UpdateMenuBar();
    UpdateActionStates();
  });

  // Status bar: three panels and a simple text.
  const int widths[3] = {250, 200, 200};
  for (int k = 0; k < 3; ++k) {
    StatusPanels[k] = new QLabel(this);
    StatusPanels[k]->setMinimumWidth(widths[k]);
    // Permanent widgets sit at the right and are not covered by temporary status messages, unlike
    // the version label added below.
    statusBar()->addPermanentWidget(StatusPanels[k]);
  }
  // The product name and version, as About shows them too; shows again after each message.
  statusBar()->addWidget(new QLabel("VEXA " VEXA_VERSION, this), 1);

  Shared.ToolMode = tmSelectAtoms;
  BuildToolActions();
  BuildMenus();
  // Must follow the building of actions and menus: UpdateRecentMenus clears and fills RecentMenu,
  // which is null until then.
  RecentFiles.Load(Settings);
  UpdateRecentMenus();
  UpdateMenuBar();
  SyncToolButtons();
  resize(1100, 800);
}

TVEXAFront::~TVEXAFront() {
  // The children go after this part of the frame: they must not call back into it.
  Mdi->disconnect(this);
  // The QWidget base deletes the child windows after this class's members are gone. Their
  // destroyed signals would then run UpdateMenuBar on dead menu lists.
  for (TVEXAScreen* w : Mdi->findChildren<TVEXAScreen*>()) w->disconnect(this);
}

TVEXAScreen* TVEXAFront::ActiveScreen() const {
  QMdiSubWindow* sub = Mdi->activeSubWindow();
  // Qt may report no active sub-window although some are open. The list is in creation order by
  // default, so the newest window stands in and commands still have a target.
  if (!sub && !Mdi->subWindowList().isEmpty()) sub = Mdi->subWindowList().last();
  return sub ? qobject_cast<TVEXAScreen*>(sub->widget()) : nullptr;
}

QList<TVEXAScreen*> TVEXAFront::Screens() const {
  QList<TVEXAScreen*> screens;
  for (QMdiSubWindow* sub : Mdi->subWindowList())
    if (auto* w = qobject_cast<TVEXAScreen*>(sub->widget())) screens.append(w);
  return screens;
}

// The menu bar: the active model window's document menus (or the frame's File menu when
// none is open), then Tools, Window and Help.
void TVEXAFront::UpdateMenuBar() {
  // The frame's caption names the active model too, as the desktop's task list shows it.
  TVEXAScreen* active = ActiveScreen();
  setWindowTitle(active ? active->windowTitle() : QString("Vexa"));
  // Clearing the bar only takes the menus off it; their owners keep them, so the same QMenu
  // objects can be added again on each call.
  menuBar()->clear();
  if (TVEXAScreen* w = ActiveScreen())
    for (QMenu* menu : w->Menus()) menuBar()->addMenu(menu);
  else
    menuBar()->addMenu(FrameFileMenu);
  for (QMenu* menu : FrameMenus) menuBar()->addMenu(menu);
}

// Takes over a heap-made screen: the sub-window becomes its parent, and closing deletes it.
// Settings and Host are set first, since the screen has neither from its constructor call here.
void TVEXAFront::AddScreen(TVEXAScreen* screen) {
  screen->Settings = &Settings;
  screen->Host = Host;
  screen->setAttribute(Qt::WA_DeleteOnClose);
  QMdiSubWindow* sub = Mdi->addSubWindow(screen);
  sub->setWindowIcon(windowIcon());
  connect(screen, &TVEXAScreen::NewModelRequested, this, &TVEXAFront::NewMolecule);
  connect(screen, &TVEXAScreen::OpenRequested, this, &TVEXAFront::AskOpen);
  connect(screen, &TVEXAScreen::ExitRequested, this, &QWidget::close);
  // While a run moves a window's model, the frame's commands wait.
  connect(screen, &TVEXAScreen::RigidRunStarted, this, [this] { SetCommandsEnabled(false); });
  connect(screen, &TVEXAScreen::RigidRunEnded, this, [this] {
    SetCommandsEnabled(true);
    // The zero timer puts the close off until the signal's sender has returned, because closing
    // may delete the very window that is still emitting.
    if (CloseWhenRunsEnd) QTimer::singleShot(0, this, &QWidget::close);
  });
  connect(screen, &TVEXAScreen::FrameCommandRequested, this, [this](const QString& id) {
    if (QAction* action = FindAction(id)) action->trigger();
  });
  connect(screen, &TVEXAScreen::ReopenRequested, this, &TVEXAFront::OpenRecentFile);
  connect(screen, &TVEXAScreen::FileUsed, this, &TVEXAFront::AddToHistory);
  connect(screen, &QWidget::windowTitleChanged, this, &TVEXAFront::UpdateMenuBar);
  // Only the QObject part of the screen is left when this signal comes, so the handler leaves the
  // screen alone and works from the area's list.
  connect(screen, &QObject::destroyed, this, [this] {
    UpdateMenuBar();
    UpdateActionStates();
  });
  QStringList files;
  for (const std::string& f : RecentFiles.Entries) files.append(QString::fromStdString(f));
  // Gives the new window the present list; later changes reach it through UpdateRecentMenus.
  screen->SetRecentFiles(files);
  // The sub-window's own Ctrl+W would make the model window's File > Close shortcut
  // ambiguous: one shortcut, one action.
  for (QAction* action : sub->systemMenu()->actions()) {
    QList<QKeySequence> keys = action->shortcuts();
    if (keys.removeAll(QKeySequence("Ctrl+W")) > 0) action->setShortcuts(keys);
  }
  // Each new window a step down and right of the last, inside the area.
  sub->setGeometry(CascadeSlot(static_cast<int>(Mdi->subWindowList().size()) - 1));
  sub->show();
  Mdi->setActiveSubWindow(sub);
  UpdateMenuBar();
  UpdateActionStates();
}

TVEXAScreen* TVEXAFront::NewModelWindow(const QString& caption) {
  auto* screen = new TVEXAScreen(Shared);
  screen->PrepareModel(Settings);
  screen->IsNew = true;
  screen->setWindowTitle(caption);
  AddScreen(screen);
  return screen;
}

void TVEXAFront::SetCommandsEnabled(bool enabled) {
  menuBar()->setEnabled(enabled);
  // The search goes through the whole widget tree, so a tool bar nested in a child widget is
  // switched too.
  for (QToolBar* bar : findChildren<QToolBar*>()) bar->setEnabled(enabled);
}

void TVEXAFront::NewMolecule() { NewModelWindow("New Model"); }

TVEXAScreen* TVEXAFront::NewPeptideFromSequence() {
  // The dialog edits a copy, so Cancel leaves the last answer as it was. An accepted answer is
  // kept before it is checked, so a sequence with a wrong letter is offered again for correction.
  TPeptideRequest request = LastPeptide;
  if (!AskPeptide(this, request)) return nullptr;
  LastPeptide = request;
  TPeptideSegment segment{request.Phi, request.Psi, {}};
  char bad = 0;
  if (!SequenceCodes(request.Sequence.toLatin1().toStdString(), segment.Codes, bad)) {
    Host->ShowMessage("VEXA Message",
                      std::string("\"") + bad + "\" is not the one-letter code of an amino acid.",
                      TMsgIcon::Information);
    return nullptr;
  }
  // An empty sequence is not an error: no message, no window.
  if (segment.Codes.empty()) return nullptr;
  return OpenPeptideWindow({segment});
}

TVEXAScreen* TVEXAFront::NewMoleculeFromSmiles() {
  bool ok = false;
  const QString smiles =
      QInputDialog::getText(this, "Molecule from SMILES", "SMILES:", QLineEdit::Normal, LastSmiles, &ok)
          .trimmed();
  if (!ok || smiles.isEmpty()) return nullptr;
  // Kept before the build, so a string that fails can be edited at the next try.
  LastSmiles = smiles;
  // The molecule is built apart from any window, so a failure leaves no empty model window open.
  TMolecule built(Shared.Fig);
  TForceFieldFile forceField(HomeFile("ENERGY.FIG"));
  std::string why;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = BuildSmilesModel(built, smiles.toStdString(), forceField,
                                       MinimiserSettingsFrom(Shared.Preferences), *Host, why);
    // Override cursors stack, so this must match the set call on success and failure alike. It
    // comes before the message, which would otherwise show under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (!done) {
      Host->ShowMessage("VEXA Message",
                        fmt::format("Vexa cannot build the SMILES \"{}\": {}.", smiles.toStdString(), why),
                        TMsgIcon::Warning);
      return nullptr;
    }
  }
  TVEXAScreen* w = NewModelWindow(smiles);
  TModel& m = w->Model;
  // CopyFlaggedTo picks atoms by flag, so the built atoms are marked to take them across. The mark
  // is then cleared in the window's model, because other commands use afMark for selections of
  // their own.
  built.SetFlags(afMark);
  built.CopyFlaggedTo(m, afMark);
  m.ClearFlags(afMark);
  m.FitToWindow(0);
  w->Changed(chModel);
  return w;
}

TVEXAScreen* TVEXAFront::NewPeptide() {
  // Made once with the frame as parent, which deletes it. The dialog object outlives its closing,
  // so the chain can be read after it is accepted.
  if (!PeptideBuilder) PeptideBuilder = new TPeptideBuilder(*Host, this);
  if (!RunPeptideBuilder(*PeptideBuilder)) return nullptr;
  return OpenPeptideWindow(PeptideBuilder->Chain());
}

TVEXAScreen* TVEXAFront::OpenPeptideWindow(const std::vector<TPeptideSegment>& chain) {
  TVEXAScreen* w = NewModelWindow("New Peptide");
  TModel& m = w->Model;
  BuildPeptide(m, chain, HomeFile(""), *Host);  // a missing template was reported; the rest stays
  // Atoms are numbered from 1, so Atoms[AtomCount] is the last one. If it belongs to residue 10
  // the counter becomes 10; with no atoms built it is 0.
  m.ResidueCounter = m.AtomCount > 0 ? m.Atoms[m.AtomCount].ResidueNumber : 0;
  m.FitToWindow(0);
  w->Changed(chModel);
  return w;
}

void TVEXAFront::ReplaceSelectedResidue() {
  TVEXAScreen* w = ActiveScreen();
  if (!w) return;
  TModel& m = w->Model;
  int atom = 0;
  // Atom numbers start at 1, which leaves 0 free to mean that none was found. The loop ends at the
  // first selected atom that is not deleted.
  for (int i = 1; i <= m.AtomCount && atom == 0; ++i)
    if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) atom = i;
  if (atom == 0) {
    Host->ShowMessage("VEXA Message", "Select an atom of the residue to replace", TMsgIcon::Information);
    return;
  }
  // Goes into the dialog as the present residue's code and comes back, through the reference, as
  // the user's choice.
  int code = ResidueCodeOfLetter(m.Atoms[atom].ResidueCode);
  if (!AskResidue(this, code)) return;
  // A result of 0 means nothing was replaced, so the window is not told of a change.
  if (ReplaceResidue(m, atom, code, HomeFile(""), *Host) == 0) return;
  w->Changed(chModel);
}

QRect TVEXAFront::CascadeSlot(int k) const {
  // Slot 3 lies at 84, 84, and slot 8 is back at 0, 0, so a long cascade does not run off the
  // area. In an area 1000 by 800 a window gets 750 by 600; in one 480 wide the minimum of 400
  // applies instead of 360.
  const int step = 28 * (k % 8);
  return QRect(step, step, std::max(400, Mdi->width() * 3 / 4), std::max(300, Mdi->height() * 3 / 4));
}

void TVEXAFront::CascadeWindows() {
  // Qt's own cascade shrinks the windows to their smallest size; these keep a size to
  // work in, each a title bar down and right of the one before.
  int k = 0;
  // Creation order gives the oldest window slot 0. Raising each in turn leaves later windows on
  // top, and the active one is raised last so that it stays in front.
  for (QMdiSubWindow* sub : Mdi->subWindowList(QMdiArea::CreationOrder)) {
    if (sub->isMinimized() || sub->isMaximized()) sub->showNormal();
    sub->setGeometry(CascadeSlot(k++));
    sub->raise();
  }
  if (QMdiSubWindow* active = Mdi->activeSubWindow()) active->raise();
}

TPdbConvertDialog& TVEXAFront::PdbConvertDialog() {
  if (!PdbDialog) PdbDialog = new TPdbConvertDialog(*Host, this);
  return *PdbDialog;
}

void TVEXAFront::AskOpen() {
  const QString name = QFileDialog::getOpenFileName(this, "Load Molecule", QString(), ModelOpenFilter);
  if (name.isEmpty()) return;
  if (TVEXAScreen* w = OpenModelFile(name)) {
    w->TakeSnapshot();
    // Reached only when a window came back, so a cancelled or failed opening does not enter the
    // history.
    AddToHistory(name);
  }
}

namespace {

// Passes everything on but the warnings after the first: opening every molecule of a file
// warns once about its format, not once for each window.
class TWarnOnceHost : public TForwardingHost {
 public:
  using TForwardingHost::TForwardingHost;
  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override {
    // Information and error messages still pass. Once set, Warned stays set: if three records each
    // give one warning, the first is shown and the other two are dropped, whatever their text.
    if (icon == TMsgIcon::Warning && Warned) return;
    Warned |= icon == TMsgIcon::Warning;
    Host.ShowMessage(caption, text, icon);
  }

 private:
  bool Warned = false;
};

}  // namespace

TVEXAScreen* TVEXAFront::OpenModelFile(const QString& fileName, bool newWindow) {
  // A file of several molecules (an SD file) asks which to open, or opens them all.
  const int count = CountModelRecords(fileName.toStdString());
  // A count of 0 takes this path too and is tried as record 1, with the frame's own host so that
  // no warning is held back.
  if (count <= 1) return OpenModelRecord(fileName, 1, 1, newWindow, *Host);
  TWarnOnceHost host(*Host);
  TVEXAScreen* first = nullptr;
  for (int record : ChooseModelRecords(*Host, fileName.toStdString(), count)) {
    // Once one record is open the rest get new windows, even when newWindow is false; otherwise
    // each would overwrite the one before. A failure ends the loop, and windows already open stay.
    TVEXAScreen* w = OpenModelRecord(fileName, record, count, newWindow || first, host);
    if (!w) break;
    if (!first) first = w;
  }
  return first;
}

TVEXAScreen* TVEXAFront::OpenModelRecord(const QString& fileName, int record, int count, bool newWindow,
                                         THost& host) {
  TVEXAScreen* screen = newWindow ? nullptr : ActiveScreen();
  // Owns a new screen until AddScreen takes it, so a failed read deletes it unseen. With newWindow
  // false and no window open, a new one is made as well.
  std::unique_ptr<TVEXAScreen> made;
  if (!screen) {
    made = std::make_unique<TVEXAScreen>(Shared);
    made->PrepareModel(Settings);
    screen = made.get();
  }
  TModel& model = screen->Model;
  TOpenOptions how;
  how.Record = record;
  how.FindBonds = Shared.Preferences.FindBondsInPdbFiles;
  how.PdbOptions = RunPdbDialog;
  how.BrookhavenFiles = Shared.Preferences.BrookhavenFiles;
  TOpenOutcome outcome;
  // The leading :: calls the global reader; without it the member function of the same name would
  // be found.
  if (::OpenModelFile(model, fileName.toStdString(), host, how, &outcome) != orOpened) return nullptr;
  // A PDB entry converted into a model file of the user's choosing is that file's model.
  const QString modelFile =
      outcome.ConvertedFile.empty() ? fileName : QString::fromStdString(outcome.ConvertedFile);
  screen->FileName = modelFile;
  // Record 2 of 5 in set.sdf is captioned "set.sdf (molecule 2 of 5)", which tells apart windows
  // that share a file.
  screen->setWindowTitle(count > 1 ? QString("%1 (molecule %2 of %3)").arg(fileName).arg(record).arg(count)
                                   : modelFile);
  // A PDB entry or an MDL molfile is saved under a new name, never over the original.
  screen->IsNew = outcome.ForeignFormat;
  if (made) AddScreen(made.release());
  model.SetStyle(3, true);  // ball and stick
  screen->FitView();
  screen->StartHistory();
  return screen;
}

void TVEXAFront::AddToHistory(const QString& fileName) {
  RecentFiles.Add(fileName.toStdString());
  RecentFiles.Save(Settings);
  UpdateRecentMenus();
}

void TVEXAFront::OpenRecentFile(const QString& fileName) {
  if (!QFileInfo::exists(fileName)) {
    // A file that is gone is dropped from the history, in the store and in the menus, without a
    // message.
    std::erase(RecentFiles.Entries, fileName.toStdString());
    RecentFiles.Save(Settings);
    UpdateRecentMenus();
    return;
  }
  if (TVEXAScreen* w = OpenModelFile(fileName)) {
    w->TakeSnapshot();
    AddToHistory(fileName);
  }
}

void TVEXAFront::UpdateRecentMenus() {
  QStringList files;
  for (const std::string& f : RecentFiles.Entries) files.append(QString::fromStdString(f));
  RecentMenu->clear();
  for (int k = 0; k < files.size(); ++k) {
    QAction* item = RecentMenu->addAction(files[k]);
    item->setObjectName(QString("history%1").arg(k));
    // The handler holds its own copy of the name, since files is gone by the time the item is
    // chosen.
    connect(item, &QAction::triggered, this, [this, file = files[k]] { OpenRecentFile(file); });
  }
  RecentMenu->setEnabled(!files.isEmpty());
  for (TVEXAScreen* w : Screens()) w->SetRecentFiles(files);
}

void TVEXAFront::RotateAboutSelectedAtom(bool spin) {
  TVEXAScreen* w = ActiveScreen();
  if (!w) return;
  TModel& m = w->Model;
  int count = 0, centre = 0;
  // Counting stops at 2, as the test below only needs to tell exactly one from none or several;
  // centre is meaningful only for a count of 1.
  for (int i = 1; i <= m.AtomCount && count < 2; ++i)
    if ((m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags)) {
      ++count;
      centre = i;
    }
  if (count != 1) {
    Host->ShowMessage("VEXA Message",
                      spin ? "1 selected atom required for centre of spin"
                           : "1 selected atom required for centre of rotation",
                      TMsgIcon::Information);
    SyncToolButtons();  // the button goes back up
    return;
  }
  // The centre and the marked fragment are set before the mode changes, so they are in place when
  // the tool starts.
  m.CentreAtom = centre;
  m.ClearFlags(afMark);
  m.MarkFragment(centre, afMark);
  SetToolMode(spin ? tmSpinAboutAtom : tmRotateAboutAtom);
}

void TVEXAFront::ProjectOnPlane() {
  TVEXAScreen* w = ActiveScreen();
  if (!w) return;
  TModel& m = w->Model;
  int atoms[3], count = 0;
  // Takes the three lowest-numbered selected atoms: with 2, 5, 9 and 11 selected, the plane goes
  // through 2, 5 and 9.
  for (int i = 1; i <= m.AtomCount && count < 3; ++i)
    if (m.Atoms[i].Flags & afSelected) atoms[count++] = i;
  if (count < 3) {
    Host->ShowMessage("VEXA Message", "3 selected atoms required to define plane for projection",
                      TMsgIcon::Information);
    return;
  }
  m.ProjectPlane(atoms[0], atoms[1], atoms[2]);
  w->Redraw();
}

void TVEXAFront::ShowHelp() {
  // Made on first use and kept; later calls bring the same window, with the page it was on, to the
  // front.
  if (!Help) Help = new THelpWindow(QString::fromStdString(HomeFile("help/index.html")), this);
  Help->show();
  Help->raise();
  Help->activateWindow();
}

QString TVEXAFront::AboutText() {
  return "<h3>Vexa</h3><p>A desktop molecular modeller: build, view, measure and minimise "
         "molecules, and import MDL molfiles and PDB entries.</p>"
         "<p>Version " VEXA_VERSION "</p>";
}

void TVEXAFront::ShowAbout() { QMessageBox::about(this, "About Vexa", AboutText()); }

void TVEXAFront::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Qt sends a show event each time a hidden frame is shown again; the flag keeps the files from
  // being opened twice.
  if (Shown) return;
  Shown = true;
  // After the frame has been drawn, so that any message about a file shows over it.
  QTimer::singleShot(0, this, [this] {
    for (const QString& file : CommandLineFiles) OpenModelFile(file);
  });
}

void TVEXAFront::closeEvent(QCloseEvent* event) {
  // A superposition or docking run holds its model: stop it first, then close.
  bool running = false;
  for (TVEXAScreen* w : Screens())
    if (w->RigidRunning) running = w->RigidStopRequested = true;
  if (running) {
    CloseWhenRunsEnd = true;
    return event->ignore();
  }
  // Each changed model asks whether to save it; Cancel keeps the program running.
  for (QMdiSubWindow* sub : Mdi->subWindowList()) {
    Mdi->setActiveSubWindow(sub);
    if (!sub->close()) {
      event->ignore();
      return;
    }
  }
  RecentFiles.Save(Settings);
  event->accept();
}

void TVEXAFront::dragEnterEvent(QDragEnterEvent* event) {
  // Accepts any URL while dragging; whether it is a local file is decided at the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TVEXAFront::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first dropped item counts: if it is not a local file the drop is ignored, and further
  // files are not opened.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  OpenModelFile(urls.first().toLocalFile());
}
