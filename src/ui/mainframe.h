#pragma once
// TVEXAFront, the main frame: a multiple-document window whose children are model
// windows. It owns the tool mode's buttons and menus, the file commands with the
// recent-files history, window arrangement and help, and forwards the rest of its
// commands to the active model window.

#include <QMainWindow>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "document/viewsettings.h"
#include "ui/modelwindow.h"
#include "ui/pdbconvertdlg.h"
#include "ui/peptidebuilder.h"
#include "ui/peptidedlg.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class THost;
class TSettingsStore;
class TVEXAScreen;

// The Open dialog's filter: every format Vexa reads first, then each format with its
// compressed forms, then all files.
extern const char* const ModelOpenFilter;

class TVEXAFront : public QMainWindow {
  Q_OBJECT
 public:
  // settings: the user's settings store (the history and the view preferences); host:
  // where messages go (a Qt host of its own when null).
  // fig: the program's element tables, which outlive the frame.
  TVEXAFront(TSettingsStore& settings, const TFigData& fig, THost* host = nullptr, QWidget* parent = nullptr);
  ~TVEXAFront() override;

  // Opens a model file in a new model window (or into the active one when newWindow is
  // false); the window, or null when the file could not be read (the reason was shown).
  // For a file of several molecules the user chooses one, or all in windows of their own
  // (the first window is returned).
  TVEXAScreen* OpenModelFile(const QString& fileName, bool newWindow = true);
  // Opens every file on the command line, each in a new window, when the frame is first
  // shown.
  void SetCommandLineFiles(const QStringList& files) { CommandLineFiles = files; }
  TVEXAScreen* NewModelWindow(const QString& caption);
  TVEXAScreen* ActiveScreen() const;
  QList<TVEXAScreen*> Screens() const;
  QMdiArea* Area() const { return Mdi; }

  // The recent files, oldest first.
  const THistory& History() const { return RecentFiles; }
  void AddToHistory(const QString& fileName);
  void OpenRecentFile(const QString& fileName);

  // Sets the tool mode and brings the buttons up to date.
  void SetToolMode(TToolMode mode);
  // The tool, clipboard and tables of every window of the frame.
  TSharedState Shared;
  void SyncToolButtons();
  // A frame action by its id ("rotate-view"), button hint ("Rotate view") or menu path
  // ("&File/&Open..."); null if none. Frame actions are shared by the tool bars and the
  // menus.
  QAction* FindAction(const QString& text) const;
  QToolBar* AtomBar = nullptr;
  QToolBar* FragmentBar = nullptr;
  QToolBar* BondBar = nullptr;
  QToolBar* ResidueBar = nullptr;
  QToolBar* MainBar = nullptr;

  // Frame commands.
  void NewMolecule();
  // File > New > Peptide and Tools > Peptide Builder: shows the frame's peptide builder
  // (through RunPeptideBuilder, modally unless a test replaces it) and builds its chain in
  // a new window "New Peptide"; the window, or null on Cancel.
  TVEXAScreen* NewPeptide();
  std::function<bool(TPeptideBuilder& builder)> RunPeptideBuilder = [](TPeptideBuilder& builder) {
    return builder.exec() == QDialog::Accepted;
  };
  // File > New > Peptide from sequence: asks for the sequence and structure (through
  // AskPeptide, the dialog unless a test replaces it) and builds the peptide in a new
  // window "New Peptide"; the window, or null when nothing was built.
  TVEXAScreen* NewPeptideFromSequence();
  // Asks for a SMILES string and opens its molecule, typed, charged and minimised, in a new
  // window; none when the user cancels or the SMILES cannot be built (after a message).
  TVEXAScreen* NewMoleculeFromSmiles();
  std::function<bool(QWidget* parent, TPeptideRequest& request)> AskPeptide = AskPeptideSequence;
  // Tools > Residue > Replace: the residue of the active window's first selected atom, by
  // the residue chosen through AskResidue ("Select residue type" unless a test replaces it).
  void ReplaceSelectedResidue();
  std::function<bool(QWidget* parent, int& code)> AskResidue = AskResidueType;
  // The PDB import's options dialog, shown as the "Brookhaven files" preference says: the
  // frame's dialog (PdbConvertDialog), modally, unless a test replaces it.
  std::function<bool(TProtin& import)> RunPdbDialog = [this](TProtin& import) {
    return PdbConvertDialog().Run(import);
  };
  TPdbConvertDialog& PdbConvertDialog();
  void AskOpen();
  void RotateAboutSelectedAtom(bool spin);
  void ProjectOnPlane();
  void ShowHelp();
  void ShowAbout();
  static QString AboutText();
  // Window > Cascade.
  void CascadeWindows();
  // The Window menu's list of the open model windows, the active one checked; choosing
  // one brings it forward. Made afresh each time the menu opens.
  void UpdateWindowMenu();
  QMenu* WindowMenu = nullptr;
  QList<QAction*> WindowListActions;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildToolActions();
  void BuildMenus();
  void UpdateMenuBar();
  void UpdateActionStates();
  void UpdateRecentMenus();
  void AddScreen(TVEXAScreen* screen);
  void SetCommandsEnabled(bool enabled);
  // Where the k-th window of a cascade goes in the area.
  QRect CascadeSlot(int k) const;
  // A new window "New Peptide" with the chain built in it.
  TVEXAScreen* OpenPeptideWindow(const std::vector<TPeptideSegment>& chain);
  TVEXAScreen* OpenModelRecord(const QString& fileName, int record, int count, bool newWindow, THost& host);

  TSettingsStore& Settings;
  TPeptideRequest LastPeptide;                // the last answer, offered again
  QString LastSmiles;                         // likewise
  TPeptideBuilder* PeptideBuilder = nullptr;  // made when first asked for; keeps its chain
  TPdbConvertDialog* PdbDialog = nullptr;     // made when first asked for, then reused
  THost* Host;
  std::unique_ptr<THost> OwnHost;
  QMdiArea* Mdi;
  THistory RecentFiles;
  QStringList CommandLineFiles;
  bool Shown = false;
  bool CloseWhenRunsEnd = false;  // Exit was asked for while a run was moving a model
  QMap<QString, QAction*> ActionsByText;
  QList<QAction*> FrameActions;    // in table order
  QList<QAction*> ModeActions;     // checked by SyncToolButtons
  QList<QAction*> WindowActions;   // enabled only with a model window
  QMenu* FrameFileMenu = nullptr;  // shown while no model window is open
  QMenu* RecentMenu = nullptr;
  QList<QMenu*> FrameMenus;  // Tools, Window, Help
  QLabel* StatusPanels[3] = {};
  class THelpWindow* Help = nullptr;
};
