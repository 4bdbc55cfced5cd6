// The main frame's commands as one table: the tool bar each sits on, its hint and icon,
// its place in the menus, and the tool mode it sets or the command it runs. Commands of
// features still to come have none and stay disabled.

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <algorithm>
#include <string>
#include <string_view>

#include "base/host.h"
#include "document/tools.h"
#include "ui/commands.h"
#include "ui/mainframe.h"
#include "ui/menupath.h"
#include "ui/modelwindow.h"

namespace {

// The values from bNone to bResidue index the bars and names arrays in BuildToolActions, so a new
// bar needs a slot at the same position in both. bNone is slot 0, whose bar is null, and the run
// from bAtom to bResidue is what the loop there builds as left-hand bars.
enum TBar { bNone, bMain, bAtom, bFragment, bBond, bResidue };

// One row of FrameTable, turned into one QAction by BuildToolActions. Mode and Run are
// independent: a row with both, such as rotate-about-selected-atom, gets a checkable button that
// follows the mode, but a press runs the command and leaves it to that command to change the mode.
struct TFrameEntry {
  const char* Id;    // what a registered command names it by
  const char* Hint;  // the button's hint; also the action's text without a menu item
  const char* Icon;  // ":/icons/<Icon>.svg"
  TBar Bar;
  const char* MenuPath;  // nullptr: no menu item
  const char* Caption;
  TToolMode Mode;  // the tool mode of the button, or tmNone
  // When this is null, a command registered under the same Id is looked up before the row falls
  // back to its mode or is disabled.
  TFrameRun Run;   // the command; without one a button sets its mode, any other entry is
                   // not available yet
  bool NeedsWindow;
};

// Turns a member function of the window into a plain function that fits the Run field, with the
// window's bookkeeping around it. Without an active window the call does nothing.
template <void (TVEXAScreen::*Command)()>
void ForwardTo(TVEXAFront& f) {
  if (TVEXAScreen* w = f.ActiveScreen()) {
    // Item numbers start at 1, so 0 means nothing is hovered. The hover is dropped before the
    // command runs because a command such as AtomDelete can take away the very item it points at.
    w->HoverAtom = w->HoverBond = w->HoverAnnotation = 0;
    w->BeginAction();
    (w->*Command)();
    // The action is closed before the states and the picture are refreshed, so both are brought up
    // to date from the finished result.
    w->EndAction();
    w->UpdateActions();
    w->Redraw();
  }
}

// The residue colouring switch, offered by two buttons: each acts only from its state.
template <bool TurnOn>
void ColourByResidue(TVEXAFront& f) {
  TVEXAScreen* w = f.ActiveScreen();
  // The underlying command is a toggle, so the state is compared first. With colouring by residue
  // already on, the TurnOn = true button finds true != true and does nothing, while the TurnOn =
  // false button finds true != false and toggles it off. A repeated press therefore cannot flip
  // the colouring back.
  if (w && w->Model.ColourByResidue != TurnOn) ForwardTo<&TVEXAScreen::ToggleColourByResidue>(f);
}

// Sets the display state directly and redraws, without the BeginAction and EndAction pair that
// ForwardTo puts around a command. Setting a state rather than toggling it means both buttons can
// be pressed repeatedly.
template <bool MainChainOnly>
void ShowResidues(TVEXAFront& f) {
  if (TVEXAScreen* w = f.ActiveScreen()) {
    // The argument is the reverse of the template flag: "Show residues" passes true and "Show main
    // chain only" passes false.
    w->Model.ShowMainChain(!MainChainOnly);
    w->Redraw();
  }
}

// Tools > Fragment > Minimize works on the molecule of the first selected atom: with
// nothing selected it says so, as the other commands on a selection do, before the
// minimiser's own command runs.
void MinimiseSelectedFragment(TVEXAFront& f) {
  TVEXAScreen* w = f.ActiveScreen();
  if (!w) return;
  const TModel& m = w->Model;
  bool selected = false;
  // Atoms are numbered from 1 to AtomCount inclusive. Deleted atoms keep their place in the array
  // and may still carry afSelected, so both flags are tested. The loop ends at the first atom that
  // counts.
  for (int i = 1; i <= m.AtomCount && !selected; ++i)
    selected = (m.Atoms[i].Flags & afSelected) && !IsDeleted(m.Atoms[i].Flags);
  if (!selected) {
    w->Host->ShowMessage("VEXA Message", "Select an atom of the molecule to minimise first",
                         TMsgIcon::Information);
    return;
  }
  // The row has its own Run, so BuildToolActions does not bind the command registered under the
  // same Id; this lookup is the way to it. It happens at the press, and if no such command is
  // registered nothing follows.
  if (const TFrameCommand* minimise = FindFrameCommand("minimise-fragment")) minimise->Run(f);
}

// The order of the rows is the order of the buttons on each bar and of the items in each menu,
// apart from Exit, which BuildMenus moves. Each action stores its row's index, so the table must
// stay constant while the actions live. The ampersands in MenuPath and Caption mark the access
// keys and are also part of the text that FindAction looks up.
const TFrameEntry FrameTable[] = {
    {"new-file", "New file", "new-file", bMain, "&File/&New", "&Molecule", tmNone,
     [](TVEXAFront& f) { f.NewMolecule(); }, false},
    {"new-peptide", "New peptide", "peptide-builder", bNone, "&File/&New", "&Peptide...", tmNone,
     [](TVEXAFront& f) { f.NewPeptide(); }, false},
    {"peptide-from-sequence", "Peptide from sequence", "peptide-builder", bNone, "&File/&New",
     "Peptide from &sequence...", tmNone, [](TVEXAFront& f) { f.NewPeptideFromSequence(); }, false},
    {"molecule-from-smiles", "Molecule from SMILES", "new-file", bNone, "&File/&New",
     "Molecule from S&MILES...", tmNone, [](TVEXAFront& f) { f.NewMoleculeFromSmiles(); }, false},
    {"open-file", "Open file", "open-file", bMain, "&File", "&Open...", tmNone,
     [](TVEXAFront& f) { f.AskOpen(); }, false},
    {"save-file", "Save file", "save-file", bMain, nullptr, nullptr, tmNone,
     ForwardTo<&TVEXAScreen::SaveCommand>, true},
    {"print", "Print", "print", bMain, nullptr, nullptr, tmNone, nullptr, true},
    {"snapshot", "Snapshot", "snapshot", bMain, nullptr, nullptr, tmNone,
     ForwardTo<&TVEXAScreen::TakeSnapshot>, true},
    {"rewind-to-snapshot", "Rewind to snapshot", "rewind", bMain, nullptr, nullptr, tmNone,
     ForwardTo<&TVEXAScreen::RewindToSnapshot>, true},
    {"atoms", "Atoms", "atoms", bMain, nullptr, nullptr, tmSelectAtoms, nullptr, false},
    {"fragments", "Fragments", "fragments", bMain, nullptr, nullptr, tmSelectFragment, nullptr, false},
    {"bonds", "Bonds", "bonds", bMain, nullptr, nullptr, tmSelectBond, nullptr, false},
    {"residues", "Residues", "residues", bMain, nullptr, nullptr, tmSelectResidue, nullptr, false},
    {"pan-view", "Pan view", "pan-view", bMain, "&Tools", "&Pan view", tmPanView, nullptr, false},
    {"rotate-view", "Rotate view", "rotate-view", bMain, "&Tools", "&Rotate view", tmRotateView, nullptr,
     false},
    {"spin-view", "Spin view", "spin-view", bMain, "&Tools", "&Spin view", tmSpinView, nullptr, false},
    {"zoom", "Zoom", "zoom", bMain, "&Tools", "Zoo&m", tmZoom, nullptr, false},
    {"monitors", "Monitors", "monitors", bMain, "&Tools", "Add Monitors", tmMonitor, nullptr, false},
    {"calculations", "Calculations", "calculations", bMain, "&Tools", "Add Calculations", tmCalculations,
     nullptr, false},
    {"annotations", "Annotations", "annotations", bMain, "&Tools", "Annotate", tmAnnotate, nullptr, false},
    {"add-atoms", "Add atoms", "add-atoms", bMain, "&Tools", "Add Atoms", tmNone, nullptr, false},
    {"peptide-builder", "Peptide Builder", "peptide-builder", bMain, "&Tools", "Peptide Builder...", tmNone,
     [](TVEXAFront& f) { f.NewPeptide(); }, false},
    {"project-plane", "Project plane", "project-plane", bMain, "&Tools", "Pro&ject along plane", tmNone,
     [](TVEXAFront& f) { f.ProjectOnPlane(); }, true},
    {"fuse-rings", "Fuse rings", "fuse-rings", bMain, "&Tools", "F&use rings", tmNone, nullptr, true},
    {"area-of-slice-through-z-0-plane", "Area of slice through z=0 plane", "area-of-slice", bMain, "&Tools",
     "&Area of cross-section", tmNone, nullptr, true},

    {"select-atoms", "Select atoms", "select-atoms", bAtom, "&Tools/&Atoms", "&Select", tmSelectAtoms,
     nullptr, false},
    {"move-atoms", "Move atoms", "move-atoms", bAtom, "&Tools/&Atoms", "&Move", tmTranslateAtoms, nullptr,
     false},
    {"rotate-atoms", "Rotate atoms", "rotate-atoms", bAtom, "&Tools/&Atoms", "&Rotate", tmRotateAtoms,
     nullptr, false},
    {"spin-atoms", "Spin atoms", "spin-atoms", bAtom, "&Tools/&Atoms", "S&pin", tmSpinAtoms, nullptr, false},
    {"z-translate-atoms", "Z-translate atoms", "ztranslate-atoms", bAtom, "&Tools/&Atoms", "&Z-translate",
     tmZtranslateAtoms, nullptr, false},
    {"rotate-about-selected-atom", "Rotate about selected atom", "rotate-about-atom", bAtom, "&Tools",
     "R&otate about selected atom", tmRotateAboutAtom,
     [](TVEXAFront& f) { f.RotateAboutSelectedAtom(false); }, true},
    {"spin-about-selected-atom", "Spin about selected atom", "spin-about-atom", bAtom, "&Tools",
     "Sp&in about selected atom", tmSpinAboutAtom, [](TVEXAFront& f) { f.RotateAboutSelectedAtom(true); },
     true},
    {"fuse-atoms", "Fuse Atoms", "fuse-atoms", bAtom, "&Tools/&Atoms", "&Fuse atoms", tmFuseAtoms, nullptr,
     false},
    {"add-2-hydrogens", "Add 2 hydrogens", "add-2-hydrogens", bAtom, "&Tools/&Atoms", "Add &2 hydrogens",
     tmAdd2Hydrogens, nullptr, false},
    {"add-3-hydrogens", "Add 3 hydrogens", "add-3-hydrogens", bAtom, "&Tools/&Atoms", "Add &3 hydrogens",
     tmAdd3Hydrogens, nullptr, false},
    {"delete-atoms", "Delete atoms", "delete-atoms", bAtom, nullptr, nullptr, tmNone,
     ForwardTo<&TVEXAScreen::AtomDelete>, true},
    {"chirality", "Chirality", "chirality", bAtom, "&Tools/&Atoms", "&Change chirality", tmNone,
     ForwardTo<&TVEXAScreen::AtomChirality>, true},
    {"type", "Type", "atom-type", bAtom, "&Tools/&Atoms", "&Type", tmNone, nullptr, true},
    {"colour", "Colour", "atom-colour", bAtom, "&Tools/&Atoms", "C&olour", tmNone,
     ForwardTo<&TVEXAScreen::AtomColour>, true},
    {"define-ribbon-from-atoms", "Define ribbon from atoms", "define-ribbon", bAtom, nullptr, nullptr, tmNone,
     nullptr, true},

    {"select-fragment", "Select fragment", "select-fragment", bFragment, "&Tools/&Fragment", "&Select",
     tmSelectFragment, nullptr, false},
    {"move-fragment", "Move fragment", "move-fragment", bFragment, "&Tools/&Fragment", "&Move",
     tmTranslateFragment, nullptr, false},
    {"rotate-fragment", "Rotate fragment", "rotate-fragment", bFragment, "&Tools/&Fragment", "&Rotate",
     tmRotateFragment, nullptr, false},
    {"spin-fragment", "Spin fragment", "spin-fragment", bFragment, "&Tools/&Fragment", "S&pin",
     tmSpinFragment, nullptr, false},
    {"z-translate-fragment", "Z-translate fragment", "ztranslate-fragment", bFragment, "&Tools/&Fragment",
     "&Z-translate", tmZtranslateFragment, nullptr, false},
    {"delete-selected-fragments", "Delete selected fragments", "delete-fragments", bFragment,
     "&Tools/&Fragment", "&Delete", tmNone, ForwardTo<&TVEXAScreen::FragmentDelete>, true},
    {"calculate-charges", "Calculate charges", "calculate-charges", bFragment, "&Tools/&Fragment", "&Charges",
     tmNone, nullptr, true},
    {"minimise-fragment", "Minimise fragment", "minimise-fragment", bFragment, "&Tools/&Fragment",
     "Mi&nimize", tmNone, MinimiseSelectedFragment, true},
    {"surface-area", "Surface area", "surface-area", bFragment, "&Tools/&Fragment", "Surface &area", tmNone,
     nullptr, true},
    {"volume", "Volume", "volume", bFragment, "&Tools/&Fragment", "&Volume", tmNone, nullptr, true},
    {"calculate-intermolecular-energy", "Calculate intermolecular energy", "intermolecular-energy", bFragment,
     "&Tools", "&Inter-molecular energy", tmNone, nullptr, true},
    {"define-ribbon-from-fragments", "Define ribbon from fragments", "define-ribbon", bFragment, nullptr,
     nullptr, tmNone, nullptr, true},

    {"select-bond", "Select bond", "select-bond", bBond, "&Tools/&Bond", "&Select", tmSelectBond, nullptr,
     false},
    {"change-bond-length", "Change bond length", "change-bond-length", bBond, "&Tools/&Bond", "&Elongate",
     tmBondLength, nullptr, false},
    {"rotate-about-bond", "Rotate about bond", "rotate-about-bond", bBond, "&Tools/&Bond", "Rotate &around",
     tmSpinBond, nullptr, false},
    {"rotate-bond", "Rotate bond", "rotate-bond", bBond, "&Tools/&Bond", "&Rotate", tmRotateBond, nullptr,
     false},
    {"make-bonds", "Make bonds", "make-bonds", bBond, "&Tools/&Bond", "&Make  bonds", tmMakeBond, nullptr,
     false},
    {"project-along-bond", "Project along bond", "project-along-bond", bBond, "&Tools/&Bond", "&Project",
     tmProjectBond, nullptr, false},
    {"force-bond-to-be-single", "Force bond to be single", "force-single", bBond, "&Tools/&Bond",
     "Force sing&le", tmForceSingleBond, nullptr, false},
    {"force-bond-to-be-double", "Force bond to be double", "force-double", bBond, "&Tools/&Bond",
     "&Force double", tmForceDoubleBond, nullptr, false},
    {"default-bond-type", "Default bond type", "default-bond-type", bBond, "&Tools/&Bond", "Default &type",
     tmDefaultBondType, nullptr, false},
    {"delete-bond", "Delete bond", "delete-bond", bBond, "&Tools/&Bond", "&Delete bonds", tmDeleteBond,
     nullptr, false},

    {"select-residue", "Select residue", "select-residue", bResidue, "&Tools/&Residue", "&Select",
     tmSelectResidue, nullptr, false},
    {"replace-residue", "Replace residue", "replace-residue", bResidue, "&Tools/&Residue", "&Replace", tmNone,
     [](TVEXAFront& f) { f.ReplaceSelectedResidue(); }, true},
    {"add-residue-information", "Add residue information", "add-residue-info", bResidue, nullptr, nullptr,
     tmNone, nullptr, true},
    {"clear-residue-information", "Clear residue information", "clear-residue-info", bResidue, nullptr,
     nullptr, tmNone, ForwardTo<&TVEXAScreen::ClearResidueInformation>, true},
    {"colour-by-atom-type", "Colour by atom type", "colour-by-atom-type", bResidue, nullptr, nullptr, tmNone,
     ColourByResidue<false>, true},
    {"colour-by-residue", "Colour by residue", "colour-by-residue", bResidue, nullptr, nullptr, tmNone,
     ColourByResidue<true>, true},
    {"display-residues", "Display residues", "display-residues", bResidue, "&Tools/&Residue",
     "Show re&sidues", tmNone, ShowResidues<false>, true},
    {"display-main-chain-only", "Display main chain only", "display-main-chain", bResidue, "&Tools/&Residue",
     "Show &main chain only", tmNone, ShowResidues<true>, true},
    {"define-ribbon-from-residues", "Define ribbon from residues", "define-ribbon", bResidue, nullptr,
     nullptr, tmNone, nullptr, true},

    // Commands in windowcommands.cpp.
    {"tile", "Tile", nullptr, bNone, "&Window", "Tile", tmNone, nullptr, false},
    {"cascade", "Cascade", nullptr, bNone, "&Window", "Cascade", tmNone, nullptr, false},
    {"arrange-icons", "Arrange Icons", nullptr, bNone, "&Window", "Arrange Icons", tmNone, nullptr, false},
    {"contents", "Contents", nullptr, bNone, "&Help", "&Contents", tmNone,
     [](TVEXAFront& f) { f.ShowHelp(); }, false},
    {"about", "About", nullptr, bNone, "&Help", "&About", tmNone, [](TVEXAFront& f) { f.ShowAbout(); },
     false},
    {"exit", "Exit", nullptr, bNone, "&File", "E&xit", tmNone, [](TVEXAFront& f) { f.close(); }, false},
};

// The left tool bar of a mode, for the group buttons and the bars shown.
TBar BarOf(TToolMode mode) {
  // The switch names every group instead of using a default, so that a compiler can warn when a
  // group is added without a bar. Modes in the group None give bNone, which SyncToolButtons takes
  // as "leave the left bar as it is".
  switch (ToolInfo(mode).Group) {
    case TToolGroup::Atom:
      return bAtom;
    case TToolGroup::Fragment:
      return bFragment;
    case TToolGroup::Bond:
      return bBond;
    case TToolGroup::Residue:
      return bResidue;
    case TToolGroup::None:
      break;
  }
  return bNone;
}

// Valid for the actions made by BuildToolActions, which store their row number as data. An action
// without such data would convert to 0 and pass for the first row, New file.
const TFrameEntry& EntryOf(const QAction* action) { return FrameTable[action->data().toInt()]; }

}  // namespace

// Lists the Ids of registered commands that no table row names and that therefore get no button or
// menu item here; an empty result means each has its row. A row counts even when its own Run takes
// precedence over the registered command, as with minimise-fragment.
std::vector<std::string> UnplacedFrameCommands() {
  std::vector<std::string> unplaced;
  // The string_view makes this a comparison of characters; comparing two char pointers would
  // compare addresses.
  for (const TFrameCommand& c : RegisteredFrameCommands())
    if (std::none_of(std::begin(FrameTable), std::end(FrameTable),
                     [&c](const TFrameEntry& e) { return std::string_view(e.Id) == c.Id; }))
      unplaced.push_back(c.Id);
  return unplaced;
}

// Makes the bars and one action per table row, and fills the lists the other methods work from:
// ModeActions, WindowActions, FrameActions and ActionsByText. It must run before BuildMenus, which
// walks FrameActions and finds Exit by its text. Features must have registered their commands by
// then, since the lookup happens once, here.
void TVEXAFront::BuildToolActions() {
  MainBar = addToolBar("Main");
  // QMainWindow tells tool bars apart by object name when it saves and restores its layout, so
  // each bar needs a distinct and stable one.
  MainBar->setObjectName("MainBar");
  // Both arrays are indexed by TBar. The null slots from bAtom on are filled by the loop below.
  QToolBar* bars[] = {nullptr, MainBar, nullptr, nullptr, nullptr, nullptr};
  const char* names[] = {"", "Main", "Atoms", "Fragments", "Bonds", "Residues"};
  for (int b = bAtom; b <= bResidue; ++b) {
    bars[b] = new QToolBar(names[b], this);
    bars[b]->setObjectName(QString(names[b]) + "Bar");
    bars[b]->setOrientation(Qt::Vertical);
    addToolBar(Qt::LeftToolBarArea, bars[b]);
  }
  AtomBar = bars[bAtom];
  FragmentBar = bars[bFragment];
  BondBar = bars[bBond];
  ResidueBar = bars[bResidue];
  for (int k = 0; k < static_cast<int>(std::size(FrameTable)); ++k) {
    const TFrameEntry& e = FrameTable[k];
    auto* action = new QAction(e.Caption ? e.Caption : e.Hint, this);
    // The row number is the link back from the action to its table entry; EntryOf reads it.
    action->setData(k);
    action->setToolTip(e.Hint);
    action->setStatusTip(e.Hint);
    if (e.Icon) action->setIcon(QIcon(QString(":/icons/%1.svg").arg(e.Icon)));
    if (e.Mode != tmNone) {
      // Qt flips a checkable action by itself on a click. SyncToolButtons sets the mark again from
      // the current mode, so a second click on the active tool does not leave its button up.
      action->setCheckable(true);
      ModeActions.append(action);
    }
    // The command: the table's own, or the one a feature registered for the item.
    TFrameRun run = e.Run;
    bool needsWindow = e.NeedsWindow;
    // A command in the table wins over a registered one. When the registered one is used, its
    // NeedsWindow replaces the row's, so the row's value then has no effect.
    if (const TFrameCommand* registered = run ? nullptr : FindFrameCommand(e.Id)) {
      run = registered->Run;
      needsWindow = registered->NeedsWindow;
    }
    if (run) {
      // The buttons are synchronised after the command because it may have changed the tool mode
      // or the active window, and because Qt has already flipped the mark of a checkable button.
      // The function is captured by value since the local variable ends with this pass of the
      // loop.
      connect(action, &QAction::triggered, this, [this, run] {
        run(*this);
        SyncToolButtons();
      });
    } else if (e.Mode != tmNone) {
      // SetToolMode synchronises the buttons itself, so no further call is needed here.
      connect(action, &QAction::triggered, this, [this, mode = e.Mode] { SetToolMode(mode); });
    } else {
      action->setEnabled(false);  // not available yet
    }
    // Rows without a command must stay off this list: UpdateActionStates enables everything on it
    // once a window is active, which would switch on an item that was disabled above for having
    // nothing to run.
    if (needsWindow && run) WindowActions.append(action);
    if (e.Bar != bNone) bars[e.Bar]->addAction(action);
    FrameActions.append(action);
    // An action can be found by three texts: its Id, its hint, and its full menu path, for example
    // "exit", "Exit" and "&File/E&xit". A later insert replaces an earlier one with the same key,
    // so these texts have to be unique across the table.
    ActionsByText.insert(e.Id, action);
    ActionsByText.insert(e.Hint, action);
    if (e.Caption && e.MenuPath) ActionsByText.insert(QString(e.MenuPath) + "/" + e.Caption, action);
  }
  // These work in every window, whichever menus the menu bar shows: the frame itself
  // carries them (the model windows' menus only show their shortcuts).
  const std::pair<const char*, QKeySequence> frameKeys[] = {{"&File/E&xit", QKeySequence("Ctrl+Q")},
                                                            {"&File/&Open...", QKeySequence("Ctrl+O")},
                                                            {"&Help/&Contents", QKeySequence::HelpContents}};
  // The paths must match a row's MenuPath and Caption exactly, ampersands included. A path that
  // matches no row is skipped silently, and its shortcut is then missing.
  for (const auto& [path, key] : frameKeys)
    if (QAction* action = FindAction(path)) {
      action->setShortcut(key);
      addAction(action);
    }
}

// Places the actions in the menus by their table paths, then arranges the File and Window menus by
// hand. The map collects the menus under their paths as the rows need them.
void TVEXAFront::BuildMenus() {
  QMap<QString, QMenu*> menus;
  for (QAction* action : FrameActions) {
    const TFrameEntry& e = EntryOf(action);
    if (e.MenuPath) MenuAtPath(menus, e.MenuPath, this)->addAction(action);
  }
  // The frame's own File menu (no model window open): new, open, the recent files, exit.
  FrameFileMenu = menus["&File"];
  QAction* exit = FindAction("&File/E&xit");
  // Removing an action from a menu does not delete it; the frame still owns it. Exit is taken out
  // and added again last, which gives New, Open, a separator, Recent files, a separator, Exit.
  FrameFileMenu->removeAction(exit);
  FrameFileMenu->addSeparator();
  RecentMenu = FrameFileMenu->addMenu("Recent files");
  FrameFileMenu->addSeparator();
  FrameFileMenu->addAction(exit);
  FrameMenus = {menus["&Tools"], menus["&Window"], menus["&Help"]};
  WindowMenu = menus["&Window"];
  // The entries for the open windows are appended after this separator by UpdateWindowMenu.
  WindowMenu->addSeparator();
  // The list is rebuilt each time the menu is about to open, so opening, closing or renaming a
  // window needs no update of its own.
  connect(WindowMenu, &QMenu::aboutToShow, this, &TVEXAFront::UpdateWindowMenu);
}

void TVEXAFront::UpdateWindowMenu() {
  // Deleting an action also takes it out of the menu. The list is cleared straight after, as its
  // pointers are now dangling and the next call would delete them again.
  qDeleteAll(WindowListActions);
  WindowListActions.clear();
  // Creation order keeps a window's number the same when the user switches between windows; it
  // changes when an earlier window is closed.
  const QList<QMdiSubWindow*> windows = Mdi->subWindowList(QMdiArea::CreationOrder);
  QMdiSubWindow* active = Mdi->activeSubWindow();
  for (int k = 0; k < windows.size(); ++k) {
    QMdiSubWindow* sub = windows[k];
    // "&1 caption": the first nine keep a key of their own.
    const QString number = k < 9 ? QString("&%1 ").arg(k + 1) : QString("%1 ").arg(k + 1);
    // The first window reads "&1 " and its title, the tenth "10 " and its title. A tenth access
    // key would have to reuse a digit that is already taken.
    QAction* action = WindowMenu->addAction(number + sub->widget()->windowTitle());
    action->setCheckable(true);
    // With no active window the pointer is null and no entry is checked.
    action->setChecked(sub == active);
    // The action outlives the opening of the menu, so its window may be gone by the time it is
    // triggered. The QPointer becomes null in that case, where a plain pointer would dangle.
    connect(action, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
      if (!sub) return;
      // A minimised window is restored first, so that the chosen window is shown at its normal
      // size and not merely activated as an icon.
      if (sub->isMinimized()) sub->showNormal();
      Mdi->setActiveSubWindow(sub);
    });
    WindowListActions.append(action);
  }
}

// Accepts any of the keys entered by BuildToolActions and gives null for an unknown text, so
// callers that cannot rely on the table must check the result.
QAction* TVEXAFront::FindAction(const QString& text) const { return ActionsByText.value(text, nullptr); }

void TVEXAFront::SetToolMode(TToolMode mode) {
  // The mode is stored first because SyncToolButtons reads it from Shared.
  Shared.ToolMode = mode;
  SyncToolButtons();
  // The mode is shared by all windows, so each one drops the hover marks left by the previous tool
  // and repaints, not just the active one.
  for (TVEXAScreen* w : Screens()) {
    w->ClearHover();
    w->update();
  }
}

// Derives the marks, the left bar and the enabled states afresh from Shared.ToolMode and the
// active window, so it can be called at any time and repeatedly.
void TVEXAFront::SyncToolButtons() {
  const TBar family = BarOf(Shared.ToolMode);
  for (QAction* action : ModeActions) {
    const TToolMode mode = EntryOf(action).Mode;
    // Group buttons are down for their whole family; every other button for its own mode.
    const bool down = EntryOf(action).Bar == bMain && BarOf(mode) != bNone ? BarOf(mode) == family
                                                                           : mode == Shared.ToolMode;
    // If the current mode belongs to the atom family but is not tmSelectAtoms, the main bar's
    // Atoms button is down while Select atoms on the atom bar is up, although both rows carry
    // tmSelectAtoms. setChecked does not emit triggered, so no command runs from here.
    action->setChecked(down);
  }
  // The family's bar shows on the left. The view and measuring tools have none: the last
  // bar stays, so that the windows do not jump sideways with every change of tool.
  if (family != bNone) {
    AtomBar->setVisible(family == bAtom);
    FragmentBar->setVisible(family == bFragment);
    BondBar->setVisible(family == bBond);
    ResidueBar->setVisible(family == bResidue);
  }
  // Done here as well because each command ends with a call to this method, and the command may
  // have opened or closed a window.
  UpdateActionStates();
}

void TVEXAFront::UpdateActionStates() {
  const bool window = ActiveScreen() != nullptr;
  // The list holds just the actions that have a command and need a window; tool buttons that
  // merely set a mode stay enabled with no window open.
  for (QAction* action : WindowActions) action->setEnabled(window);
}
