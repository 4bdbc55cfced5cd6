/*
 * Keeps one model screen as the frame's central widget, or a label while no model is open.
 * NewModel and OpenModelFile each build a screen, give it the shared settings, prepare its model
 * and hand it to ShowScreen, which rebuilds the menu bar and connects the screen's requests back
 * to the frame. The tool mode lives outside the screens in ToolMode, so it carries over from one
 * model to the next.
 */
#include "ui/VEXAMain.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>

#include "files/openmodel.h"
#include "model/toolmode.h"
#include "ui/VEXAWnd.h"
#include "ui/qthost.h"
#include "ui/qtsettings.h"

namespace {

// The tool modes in value order, with their hints.
const char* const ToolHints[] = {
    "Select atoms", "Select fragment", "Select bond", "Pan view", "Rotate view", "Spin view", "Zoom",
    "Move atoms", "Rotate atoms", "Spin atoms", "Z-translate atoms", "Move fragment", "Rotate fragment",
    "Spin fragment", "Z-translate fragment", "Rotate about selected atom", "Spin about selected atom",
    "Change bond length", "Rotate about bond", "Rotate bond", "Monitors", "Calculations", "Annotations",
    "Make bonds", "Fuse Atoms", "Select residue", "Project along bond", "Add 2 hydrogens", "Add 3 hydrogens",
    "Force bond to be single", "Force bond to be double", "Default bond type", "Delete bond"};

TQtSettings& UserSettings() {
  static TQtSettings settings;
  return settings;
}

}  // namespace

TVEXAFront::TVEXAFront(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Vexa");
  auto* empty = new QLabel(tr("No model open"), this);
  empty->setAlignment(Qt::AlignCenter);
  setCentralWidget(empty);
  ToolActions = new QActionGroup(this);
  // The hint of a mode stands at mode - 1, so mode 1 takes "Select atoms". The modes must run
  // without gaps and match ToolHints in order, or captions shift and the last read passes the
  // array's end.
  for (int mode = tmSelectAtoms; mode <= tmDeleteBond; ++mode) {
    QAction* action = ToolActions->addAction(ToolHints[mode - 1]);
    action->setCheckable(true);
    action->setChecked(mode == ToolMode);
    // Window is read at the click, not captured, so the action reaches whichever screen is open
    // then.
    connect(action, &QAction::triggered, this, [this, mode] {
      ToolMode = mode;
      if (Window) {
        Window->ClearHover();
        Window->update();
      }
    });
  }
  // Needs ToolActions filled, because ShowScreen puts its actions in the Tools menu.
  ShowScreen(nullptr);
  resize(900, 700);
}

void TVEXAFront::ShowScreen(TVEXAScreen* screen) {
  menuBar()->clear();
  if (screen) {
    for (QMenu* menu : screen->Menus()) menuBar()->addMenu(menu);
    setCentralWidget(screen);  // the previous window or label goes with it
    Window = screen;
    connect(screen, &TVEXAScreen::NewModelRequested, this, &TVEXAFront::NewModel);
    connect(screen, &TVEXAScreen::OpenRequested, this, &TVEXAFront::AskOpen);
    connect(screen, &TVEXAScreen::ExitRequested, this, &QWidget::close);
    // The request comes from the very screen that OpenModelFile replaces. QMainWindow drops an old
    // central widget through deleteLater, so the sender still exists when the call returns to it.
    connect(screen, &TVEXAScreen::ReopenRequested, this, &TVEXAFront::OpenModelFile);
    connect(screen, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    // The title was set before the connection above existed, so it is copied once by hand.
    setWindowTitle(screen->windowTitle());
  } else {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&New Molecule", this, &TVEXAFront::NewModel);
    file->addAction("&Open...", QKeySequence("Ctrl+O"), this, &TVEXAFront::AskOpen);
    file->addAction("E&xit", QKeySequence("Ctrl+Q"), this, &QWidget::close);
  }
  QMenu* tools = menuBar()->addMenu("&Tools");
  tools->addActions(ToolActions->actions());
}

void TVEXAFront::NewModel() {
  auto* screen = new TVEXAScreen(this);
  screen->Settings = &UserSettings();
  screen->PrepareModel(UserSettings());
  screen->IsNew = true;
  screen->setWindowTitle("New Model");
  ShowScreen(screen);
}

void TVEXAFront::AskOpen() {
  const QString name = QFileDialog::getOpenFileName(
      this, "Load Molecule", QString(),
      "Molecules (*.mol);;Fragments (*.frg);;Amino acids (*.ami);;Brookhaven files (*.pdb);;All files (*)");
  if (!name.isEmpty()) OpenModelFile(name);
}

bool TVEXAFront::OpenModelFile(const QString& fileName) {
  auto* screen = new TVEXAScreen(this);
  screen->Settings = &UserSettings();
  screen->PrepareModel(UserSettings());
  TQtHost host(this);
  // The new screen stays out of the frame until the file is read, so a failure leaves the present
  // model open. The leading :: picks the global function over this method.
  if (::OpenModelFile(screen->Model, fileName.toStdString(), host, true) != orOpened) {
    delete screen;  // the reason has been shown
    return false;
  }
  TModel& model = screen->Model;
  model.SetStyle(3, true);  // ball and stick
  // The frame's size is used because the new screen has not been laid out yet.
  model.SetViewport({0, 0, width(), height()});
  model.FitToWindow(afHidden | afAnyDeleted);
  model.SetRotationCentre(ExcludeAfterEdit);
  screen->FileName = fileName;
  screen->setWindowTitle(fileName);
  ShowScreen(screen);
  return true;
}
