#pragma once
// TVEXAScreen, the model window: one model, its picture, the mouse tools and the
// document menus. The scene is rendered only when the model or the view changed; hover
// marks, tips, the selection band and rubber lines are drawn over the last picture.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "base/homedir.h"
#include "document/editor.h"
#include "document/model.h"
#include "document/tools.h"
#include "energy/forcefield.h"
#include "files/preferences.h"
#include "model/history.h"

class QAction;
class QMenu;
class QPrinter;
class THost;
class TGesture;
class TProtin;
class TSettingsStore;

// The element or atom type that new atoms get (the periodic table's choice).
struct TElementChoice {
  int Element = 6;   // atomic number
  int AtomType = 0;  // index in the atom-type table; 0 when an element was chosen
};

// What the model windows of the program share: the current tool (the frame's tool
// buttons set it), the atoms that Cut and Copy leave for Paste, the program-wide
// preferences and the force field. The frame holds one for all its windows; a window on
// its own has its own.
struct TSharedState {
  explicit TSharedState(const TFigData& fig) : Fig(fig), ClipboardAtoms(fig) {}
  const TFigData& Fig;  // the program's element, residue and type tables
  TToolMode ToolMode = tmSelectAtoms;
  TElementChoice CurrentElement;
  TAtoms ClipboardAtoms;
  TAppPreferences Preferences;                         // read with each window's view preferences
  TForceFieldFile ForceField{HomeFile("ENERGY.FIG")};  // read at the first calculation, then kept
};

// What the periodic table drags onto a model window: "element type" as text.
constexpr const char* ElementMimeType = "application/x-vexa-element";

// Mode groups of the mouse tools.

// The dialogs a window opens. Each returns false when the user cancels; tests answer
// them with functions of their own.
struct TScreenDialogs {
  std::function<bool(QWidget* parent, const QString& caption, QString& text)> AnnotationText;
  std::function<bool(QWidget* parent, QColor& colour)> Colour;
  std::function<bool(QWidget* parent, QFont& font)> Font;
  std::function<bool(QWidget* parent, TModel& model, TAppPreferences& app)> Preferences;
  std::function<QString(QWidget* parent, const QString& caption, const QString& filter, bool save)> FileName;
  // An element or atom type (the periodic table as a dialog); element and type hold the
  // current choice.
  std::function<bool(QWidget* parent, const TFigData& fig, const QString& caption, int& element, int& type)>
      Element;
  // Which atom of each pair survives a ring fusion: the two pairs' atom lines; the
  // choices are 0 or 1.
  std::function<bool(QWidget* parent, const QStringList& first, const QStringList& second, int& firstChoice,
                     int& secondChoice)>
      FuseRing;
  // The PDB import's options dialog over a scanned import (see TPdbOptionsDialog).
  std::function<bool(QWidget* parent, THost& host, TProtin& import)> PdbOptions;
  // The print dialog: sets up printer; false when cancelled.
  std::function<bool(QWidget* parent, QPrinter& printer)> PrintSetup;
  // The size of an exported picture, from the window's; false when cancelled.
  std::function<bool(QWidget* parent, QSize& size)> PictureSize;
  // "Delete ribbon definition": one line per ribbon; checked gets the slots checked (1-based).
  std::function<bool(QWidget* parent, const QStringList& lines, std::vector<int>& checked)> DeleteRibbons;
};
TScreenDialogs StandardDialogs();
bool AskPrintSetup(QWidget* parent, QPrinter& printer);
bool AskPictureSize(QWidget* parent, QSize& size);
bool AskRibbonsToDelete(QWidget* parent, const QStringList& lines, std::vector<int>& checked);

class TVEXAScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TVEXAScreen(TSharedState& shared, QWidget* parent = nullptr);
  ~TVEXAScreen() override;

  // The model, its undo history and its changes; the window is one of its observers.
  TModelEditor Editor;
  TModel& Model = Editor.Model;
  QString FileName;  // empty for a new model
  bool IsNew = false;
  int HoverAtom = 0, HoverBond = 0, HoverAnnotation = 0;

  // Messages and questions go through Host; the window's own dialogs through Dialogs.
  THost* Host;
  // The tool, clipboard and tables shared with the other windows (the frame's).
  TSharedState* Shared;
  TScreenDialogs Dialogs;
  TSettingsStore* Settings = nullptr;  // where "&Preferences..." saves; none in tests
  int QuickMinimiseMs = 10000;         // how long Quick Minimise runs (tests shorten it)

  // Runs a superposition or docking run, which moves the model on this thread and lets
  // events through between moves: meanwhile the window takes no input and the frame's
  // menus and tool bars are off (RigidRunStarted, RigidRunEnded), and a close asks the run
  // to stop and closes the window when it has.
  void RunRigid(const std::function<void()>& run);
  bool RigidRunning = false;
  bool RigidStopRequested = false;
  bool CloseWhenRunEnds = false;
  // "Calculate all charges?": the question commands that need charges ask first; Yes
  // calculates them for every atom (turning automatic typing on when the user agrees). The
  // answer holds until the atoms change: ChargesAnsweredFor keeps the model's charge key
  // (ChargeInputsKey) when it was given or the charges were calculated.
  void OfferAllCharges();
  std::optional<std::uint64_t> ChargesAnsweredFor;

  // Reads the view preferences into the model, as a window does when it is first shown:
  // clears monitors and annotations, resets the axes, builds the palette.
  void PrepareModel(const TSettingsStore& store);
  // The document menus (File, Edit, View, Style, Calculate, Hydrogens) for the frame's
  // menu bar, and the four pop-up menus.
  const QList<QMenu*>& Menus() const { return DocumentMenus; }
  QMenu* AtomMenu = nullptr;
  QMenu* FragmentMenu = nullptr;
  QMenu* ResidueMenu = nullptr;
  QMenu* BondMenu = nullptr;
  QMenu* AnnotateMenu = nullptr;
  // A menu action by its menu ("&Edit", "@Atom" for a pop-up, "&File/&New" for a
  // submenu) and caption ("&Copy"), for the frame and the tests; null if none.
  QAction* FindAction(const QString& where, const QString& caption) const;
  // The action of a menu item by its id (commands.h), or null.
  QAction* CommandAction(std::string_view id) const;
  // The files of "&Reopen".
  void SetRecentFiles(const QStringList& files);
  QStringList ReopenFiles() const;
  // Brings the enabled state and check marks of every action up to date.
  void UpdateActions();

  // The model or the view changed: render the scene again at the next paint.
  void Redraw();
  // Nothing changed but the marks, the tip or the band: paint over the last picture.
  void RedrawMarks() { update(); }
  // The model's pixel under a point of the widget (the picture has device pixels).
  QPoint ToPicture(const QPointF& widgetPoint) const;
  QPoint ToWidget(const QPoint& picturePoint) const;
  // Renders the scene now if it is due (the paint event does this; benchmarks call it).
  void RenderIfDue();
  // The picture as the window shows it, without the tool's marks.
  QImage Picture();
  // Prints the picture, the overlays drawn on the page: the window's view scaled to the
  // page's printable area, rendered afresh at the printer's resolution in tiles.
  void PrintTo(QPrinter& printer);
  // The picture at size, rendered afresh in tiles with the window's view scaled to it.
  QImage PictureAtSize(QSize size);
  int FramesRendered = 0;  // scenes rendered so far
  // The editor's: the model differs from what was opened or last saved.
  bool& Modified = Editor.Modified;
  void MarkSaved() { Editor.MarkSaved(); }
  void StartHistory() { Editor.StartHistory(); }
  // The one notification of a change (what: TChange bits), through the editor: an undo
  // step (at the end of the user's action when one is under way), the modified mark, and
  // the window's redraw.
  void Changed(unsigned what) { Editor.Changed(what); }
  // A user action (a mouse gesture from press to release, a command) makes one undo step
  // however many changes it makes. Actions may nest; the outermost one records.
  void BeginAction() { Editor.BeginAction(); }
  void EndAction() { Editor.EndAction(); }
  // Edit > Undo and Redo.
  TAtomsHistory& History = Editor.History;
  // Undo and redo bring other atoms: the hovered ones may be gone.
  void UndoStep() {
    if (Editor.Undo()) HoverAtom = HoverBond = 0;
  }
  void RedoStep() {
    if (Editor.Redo()) HoverAtom = HoverBond = 0;
  }

  // Hover picking at a picture point, as a mouse move without a drag does.
  void HoverAt(QPoint p);
  void ClearHover();
  // The annotation at a picture point: the last one whose drawn rectangle holds it; 0 if none.
  int AnnotationAt(QPoint p) const;
  void ShowTip(const QString& text, QPoint at);
  bool TipShown() const { return TipVisible; }
  const QString& TipText() const { return TipString; }
  QRect TipRect() const { return TipBox; }

  // An atom of the element and type dropped at a picture point: bonded to the atom there,
  // or, alone and unbonded, placed at the point.
  void DropElement(QPoint p, int element, int type);

  // Sizes the view to the window: the model fills it, turning about its centre.
  void FitView();

  // Commands of the menus, the pop-ups and the frame.
  void NewMolecule();
  void AddMolecule();
  bool Save();
  bool SaveAs();
  // Saves the model to name, asking first whether hidden atoms go too.
  bool SaveTo(const QString& name);
  // File > Close: the window and, in the frame, its sub-window (asking to save first).
  void CloseWindow();
  void SaveCommand() { Save(); }
  void TakeSnapshot();
  void RewindToSnapshot();
  void ClearResidueInformation();
  void CutSelection();
  void CopySelection();
  void Paste();
  void DeleteSelection();
  void UndeleteLast();
  void SelectAllAtoms();
  void UnselectAll();
  void ShowBestView();
  void ToggleHydrogens();
  void ToggleStereo();
  void ToggleColourByResidue();
  void ToggleFixedGrid();
  void ToggleRotatingGrid();
  void DefaultColours();
  void EditPreferences();
  void ApplyStyle(int style);
  void HydrogensDefault();
  void HydrogensHidden();
  void HydrogenStyle(int style);
  void ClearAllMonitors();
  void ClearAllCalculations();
  void AtomSelect();
  void AtomDelete();
  void AtomColour();
  void AtomChirality();
  void AtomAddHydrogens(int count);
  void FragmentSelect();
  void FragmentDelete();
  void BondDelete();
  void BondChangeLength();
  void BondRotate();
  void AnnotationEdit();
  void AnnotationDelete();
  void AnnotationFont();
  void AnnotationArrow();

  bool HydrogensDefaultOn = true;  // Style choices apply to hydrogens too
  bool HydrogensShown = true;

 signals:
  // Commands the frame carries out.
  void NewModelRequested();
  void OpenRequested();
  void ReopenRequested(const QString& fileName);
  void ExitRequested();
  // A frame command that the window's menus offer too, by the frame item's id.
  void FrameCommandRequested(const QString& id);
  void RigidRunStarted();
  void RigidRunEnded();
  // A file was opened into or saved from this window (for the recent list).
  void FileUsed(const QString& fileName);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // A changed model asks whether to save it first.
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void ShowPopup(QPoint picturePoint);
  void PaintMarks(class QPainter& painter);
  void SyncViewport();

  QList<QMenu*> DocumentMenus;
  QList<QAction*> Actions;
  std::unique_ptr<TGesture> Gesture;  // the gesture of the button held down
  bool SceneDue = true;
  QString TipString;
  QRect TipBox;
  bool TipVisible = false;
  bool PopupShown = false;  // keeps the hovered item for the pop-up's commands
  std::unique_ptr<THost> OwnHost;
  QAction* AtomHeader = nullptr;
  QMenu* ReopenMenu = nullptr;
};
