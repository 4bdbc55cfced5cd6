// The model window's menus and pop-up menus, declared as one table of actions: where the
// item sits, its caption and shortcut, when it is enabled or checked, and what it runs.
// A feature may leave the command out here and register it from its own file (see
// ui/commands.h); items with no command at all belong to features still to come and stay
// disabled.

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <algorithm>
#include <string_view>
#include <vector>

#include "ui/commands.h"
#include "ui/menupath.h"
#include "ui/modelwindow.h"

namespace {

using TRun = TScreenRun;
using TTest = TScreenTest;

// One row of the menu layout. Entries copies the rows and fills in registered commands, BuildMenus
// turns each captioned row into an action that remembers its row number, and UpdateActions goes
// back through that number to the row's tests. A row left without Run still shows its caption, but
// greyed out.
struct TMenuEntry {
  const char* Id;       // what a registered command names it by; nullptr for a separator
  const char* Where;    // menu path; "@" starts a pop-up menu
  const char* Caption;  // nullptr: a separator
  // Text in QKeySequence's notation, or nullptr for none. A registered command may replace it but
  // cannot remove it.
  const char* Shortcut;
  TRun Run;       // nullptr: not available yet
  TTest Enabled;  // nullptr: always
  TTest Checked;  // nullptr: not a check item
};

// Shortcuts of commands that the frame carries for every window (open, exit).
constexpr std::string_view FrameShortcuts[] = {"Ctrl+O", "Ctrl+Q"};

// Deleted atoms keep their place in the array and may still carry the selected flag, so they are
// passed over; otherwise Cut, Copy and Delete would be enabled with nothing to work on. Atoms are
// numbered from 1, so the loop includes AtomCount.
bool AnySelected(const TVEXAScreen& w) {
  for (int i = 1; i <= w.Model.AtomCount; ++i)
    if ((w.Model.Atoms[i].Flags & afSelected) && !IsDeleted(w.Model.Atoms[i].Flags)) return true;
  return false;
}

// Deleting only flags atoms and bonds, which is what makes undeleting possible. Bonds are searched
// as well because one can be deleted while both its atoms remain.
bool CanUndelete(const TVEXAScreen& w) {
  for (int i = 1; i <= w.Model.AtomCount; ++i)
    if (w.Model.Atoms[i].Flags & afAnyDeleted) return true;
  for (int b = 1; b <= w.Model.BondCount; ++b)
    if (w.Model.Bonds[b].Flags & afAnyDeleted) return true;
  return false;
}

// Rows are added in this order, so their order is that of the items in each menu. Ids have to be
// unique, as lookups stop at the first match. The last three columns are Run, Enabled and Checked:
// a test put one column off would tick an item instead of enabling it. The "&File/&Reopen" row has
// no caption, yet it gives a submenu rather than a separator; SetRecentFiles fills it.
const TMenuEntry MenuTable[] = {
    {"file.new.molecule", "&File/&New", "&Molecule", nullptr, [](TVEXAScreen& w) { w.NewMolecule(); },
     nullptr, nullptr},
    {"file.new.peptide", "&File/&New", "&Peptide...", nullptr,
     [](TVEXAScreen& w) { emit w.FrameCommandRequested("new-peptide"); }, nullptr, nullptr},
    {"file.new.peptide-from-sequence", "&File/&New", "Peptide from &sequence...", nullptr,
     [](TVEXAScreen& w) { emit w.FrameCommandRequested("peptide-from-sequence"); }, nullptr, nullptr},
    {"file.new.molecule-from-smiles", "&File/&New", "Molecule from S&MILES...", nullptr,
     [](TVEXAScreen& w) { emit w.FrameCommandRequested("molecule-from-smiles"); }, nullptr, nullptr},
    {"file.open", "&File", "&Open...", "Ctrl+O", [](TVEXAScreen& w) { emit w.OpenRequested(); }, nullptr,
     nullptr},
    {nullptr, "&File/&Reopen", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"file.add-molecule", "&File", "Add &molecule...", nullptr, [](TVEXAScreen& w) { w.AddMolecule(); },
     nullptr, nullptr},
    {"file.save", "&File", "&Save", "Ctrl+S", [](TVEXAScreen& w) { w.Save(); }, nullptr, nullptr},
    {"file.save-as", "&File", "Save &as...", "Ctrl+Shift+S", [](TVEXAScreen& w) { w.SaveAs(); }, nullptr,
     nullptr},
    {"file.close", "&File", "&Close", "Ctrl+W", [](TVEXAScreen& w) { w.CloseWindow(); }, nullptr, nullptr},
    {nullptr, "&File", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"file.print", "&File", "&Print...", "Ctrl+P", nullptr, nullptr, nullptr},
    {"file.print-preview", "&File", "Print pre&view...", nullptr, nullptr, nullptr, nullptr},
    {"file.export", "&File", "&Export...", nullptr, nullptr, nullptr, nullptr},
    {"file.export-at-size", "&File", "Export at &size...", nullptr, nullptr, nullptr, nullptr},
    {nullptr, "&File", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"file.exit", "&File", "E&xit", "Ctrl+Q", [](TVEXAScreen& w) { emit w.ExitRequested(); }, nullptr,
     nullptr},

    {"edit.cut", "&Edit", "Cu&t", "Ctrl+X", [](TVEXAScreen& w) { w.CutSelection(); }, AnySelected, nullptr},
    {"edit.copy", "&Edit", "&Copy", "Ctrl+C", [](TVEXAScreen& w) { w.CopySelection(); }, AnySelected,
     nullptr},
    {"edit.paste", "&Edit", "&Paste", "Ctrl+V", [](TVEXAScreen& w) { w.Paste(); },
     [](const TVEXAScreen& w) { return w.Shared->ClipboardAtoms.AtomCount > 0; }, nullptr},
    {"edit.delete", "&Edit", "&Delete", "Del", [](TVEXAScreen& w) { w.DeleteSelection(); }, AnySelected,
     nullptr},
    {"edit.undo", "&Edit", "&Undo", "Ctrl+Z", [](TVEXAScreen& w) { w.UndoStep(); },
     [](const TVEXAScreen& w) { return w.History.CanUndo(); }, nullptr},
    {"edit.redo", "&Edit", "&Redo", "Ctrl+Shift+Z", [](TVEXAScreen& w) { w.RedoStep(); },
     [](const TVEXAScreen& w) { return w.History.CanRedo(); }, nullptr},
    {"edit.undelete", "&Edit", "Undelete", "Ctrl+U", [](TVEXAScreen& w) { w.UndeleteLast(); }, CanUndelete,
     nullptr},
    {nullptr, "&Edit", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"edit.select-all", "&Edit", "Select &All", "Ctrl+A", [](TVEXAScreen& w) { w.SelectAllAtoms(); }, nullptr,
     nullptr},
    {"edit.unselect", "&Edit", "&Unselect", nullptr, [](TVEXAScreen& w) { w.UnselectAll(); }, AnySelected,
     nullptr},
    {nullptr, "&Edit", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"edit.copy-to-clipboard", "&Edit", "Copy to clipboard", nullptr, nullptr, nullptr, nullptr},

    {"view.best-view", "&View", "&Best view", nullptr, [](TVEXAScreen& w) { w.ShowBestView(); }, nullptr,
     nullptr},
    {"view.show-hydrogens", "&View", "Show Hydrogens", nullptr, [](TVEXAScreen& w) { w.ToggleHydrogens(); },
     nullptr, [](const TVEXAScreen& w) { return w.HydrogensShown; }},
    {"view.show-ribbons", "&View", "Show Ribbons", nullptr, nullptr, nullptr, nullptr},
    {"view.side-by-side-stereo", "&View", "&Side by side stereo", nullptr,
     [](TVEXAScreen& w) { w.ToggleStereo(); }, nullptr,
     [](const TVEXAScreen& w) { return w.Model.SideBySide; }},
    {"view.colour-by-residue", "&View", "Colour by Residue", nullptr,
     [](TVEXAScreen& w) { w.ToggleColourByResidue(); }, nullptr,
     [](const TVEXAScreen& w) { return w.Model.ColourByResidue; }},
    {"view.fixed-grid", "&View", "&Fixed grid", nullptr, [](TVEXAScreen& w) { w.ToggleFixedGrid(); }, nullptr,
     [](const TVEXAScreen& w) { return w.Model.FixedGrid; }},
    {"view.rotating-grid", "&View", "&Rotating grid", nullptr, [](TVEXAScreen& w) { w.ToggleRotatingGrid(); },
     nullptr, [](const TVEXAScreen& w) { return w.Model.RotatingGrid; }},
    {nullptr, "&View", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"view.default-colours", "&View", "De&fault colours", nullptr, [](TVEXAScreen& w) { w.DefaultColours(); },
     nullptr, nullptr},
    {"view.preferences", "&View", "&Preferences...", nullptr, [](TVEXAScreen& w) { w.EditPreferences(); },
     nullptr, nullptr},
    {nullptr, "&View", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"view.selected-atoms", "&View", "Selected atoms...", nullptr, nullptr, nullptr, nullptr},
    {"view.selected-residues", "&View", "Selected residues...", nullptr, nullptr, nullptr, nullptr},
    {"view.charge-distribution-scale", "&View", "Charge distribution scale...", nullptr, nullptr, nullptr,
     nullptr},
    {"view.currently-defined-ribbons", "&View", "Currently defined ribbons...", nullptr, nullptr, nullptr,
     nullptr},

    {"style.bonds-only", "&Style", "&Bonds only", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(1); }, nullptr,
     nullptr},
    {"style.vexa-3-like", "&Style", "VEXA &3-like", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(7); }, nullptr,
     nullptr},
    {"style.ball-and-stick", "&Style", "Ball and Stic&k", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(3); },
     nullptr, nullptr},
    {"style.coloured-line", "&Style", "&Coloured line", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(2); },
     nullptr, nullptr},
    {"style.shade-fill", "&Style", "S&hade fill", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(4); }, nullptr,
     nullptr},
    {"style.charge-distribution", "&Style", "Charge &distribution", nullptr, nullptr, nullptr, nullptr},
    {"style.electrostatic", "&Style", "&Electrostatic", nullptr, nullptr, nullptr, nullptr},

    {"calculate.superpose", "&Calculate", "&Superpose", nullptr, nullptr, nullptr, nullptr},
    {"calculate.dock", "&Calculate", "&Dock", nullptr, nullptr, nullptr, nullptr},
    {"calculate.dock-along-vector", "&Calculate", "Dock along &vector", nullptr, nullptr, nullptr, nullptr},
    {"calculate.intermolecular-energy", "&Calculate", "&Intermolecular energy", nullptr, nullptr, nullptr,
     nullptr},
    {"calculate.charges", "&Calculate", "Charges", nullptr, nullptr, nullptr, nullptr},
    {nullptr, "&Calculate", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"calculate.check-bond-lengths", "&Calculate", "Check bond lengths", nullptr, nullptr, nullptr, nullptr},
    {"calculate.check-radii", "&Calculate", "Check radii", nullptr, nullptr, nullptr, nullptr},
    {"calculate.connectivity", "&Calculate", "Connectivity", nullptr, nullptr, nullptr, nullptr},
    {"calculate.fill-valencies", "&Calculate", "Fill valencies", nullptr, nullptr, nullptr, nullptr},
    {nullptr, "&Calculate", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"calculate.minimizer-toggles", "&Calculate", "Minimizer toggles", nullptr, nullptr, nullptr, nullptr},
    {"calculate.clear-monitors", "&Calculate", "Clear monitors", nullptr,
     [](TVEXAScreen& w) { w.ClearAllMonitors(); }, nullptr, nullptr},
    {"calculate.clear-calculations", "&Calculate", "Clear calculations", nullptr,
     [](TVEXAScreen& w) { w.ClearAllCalculations(); }, nullptr, nullptr},

    {"hydrogens.default", "&Hydrogens", "&Default", nullptr, [](TVEXAScreen& w) { w.HydrogensDefault(); },
     nullptr, [](const TVEXAScreen& w) { return w.HydrogensDefaultOn; }},
    {"hydrogens.hidden", "&Hydrogens", "&Hidden", nullptr, [](TVEXAScreen& w) { w.HydrogensHidden(); },
     nullptr, nullptr},
    {"hydrogens.bonds-only", "&Hydrogens", "&Bonds only", nullptr, [](TVEXAScreen& w) { w.HydrogenStyle(1); },
     nullptr, nullptr},
    {"hydrogens.ball-and-stick", "&Hydrogens", "Ball and stic&k", nullptr,
     [](TVEXAScreen& w) { w.HydrogenStyle(3); }, nullptr, nullptr},
    {"hydrogens.coloured-line", "&Hydrogens", "&Coloured line", nullptr,
     [](TVEXAScreen& w) { w.HydrogenStyle(2); }, nullptr, nullptr},

    {"atom-menu.select", "@Atom", "Select", nullptr, [](TVEXAScreen& w) { w.AtomSelect(); }, nullptr,
     nullptr},
    {"atom-menu.delete", "@Atom", "Delete", nullptr, [](TVEXAScreen& w) { w.AtomDelete(); }, nullptr,
     nullptr},
    {"atom-menu.change-chirality", "@Atom", "Change chirality", nullptr,
     [](TVEXAScreen& w) { w.AtomChirality(); }, nullptr, nullptr},
    {"atom-menu.colour", "@Atom", "&Colour...", nullptr, [](TVEXAScreen& w) { w.AtomColour(); }, nullptr,
     nullptr},
    {"atom-menu.type", "@Atom", "&Type...", nullptr, nullptr, nullptr, nullptr},
    {"atom-menu.add-2-hydrogens", "@Atom", "Add 2 hydrogens", nullptr,
     [](TVEXAScreen& w) { w.AtomAddHydrogens(2); }, nullptr, nullptr},
    {"atom-menu.add-3-hydrogens", "@Atom", "Add 3 hydrogens", nullptr,
     [](TVEXAScreen& w) { w.AtomAddHydrogens(3); }, nullptr, nullptr},
    {"atom-menu.define-ribbon", "@Atom", "D&efine ribbon", nullptr, nullptr, nullptr, nullptr},

    {"fragment-menu.select", "@Fragment", "Select", nullptr, [](TVEXAScreen& w) { w.FragmentSelect(); },
     nullptr, nullptr},
    {"fragment-menu.delete", "@Fragment", "Delete", nullptr, [](TVEXAScreen& w) { w.FragmentDelete(); },
     nullptr, nullptr},
    {"fragment-menu.minimise", "@Fragment", "Minimise", nullptr, nullptr, nullptr, nullptr},
    {"fragment-menu.quick-minimise", "@Fragment", "Quick Minimise", nullptr, nullptr, nullptr, nullptr},
    {"fragment-menu.define-ribbon", "@Fragment", "D&efine ribbon", nullptr, nullptr, nullptr, nullptr},
    {"fragment-menu.calculate.surface-area", "@Fragment/Calculate", "Surface Area", nullptr, nullptr, nullptr,
     nullptr},
    {"fragment-menu.calculate.volume", "@Fragment/Calculate", "Volume", nullptr, nullptr, nullptr, nullptr},
    {"fragment-menu.calculate.intermolecular-energy", "@Fragment/Calculate", "Intermolecular energy", nullptr,
     nullptr, nullptr, nullptr},
    {"fragment-menu.calculate.charges", "@Fragment/Calculate", "Charges", nullptr, nullptr, nullptr, nullptr},

    // The residue tools' menu; its command, as the other "D&efine ribbon" items', in
    // ribboncommands.cpp.
    {"residue-menu.define-ribbon", "@Residue", "D&efine ribbon", nullptr, nullptr, nullptr, nullptr},

    {"bond-menu.delete", "@Bond", "Delete", nullptr, [](TVEXAScreen& w) { w.BondDelete(); }, nullptr,
     nullptr},
    {"bond-menu.optimize", "@Bond", "Optimize", nullptr, nullptr, nullptr, nullptr},
    {"bond-menu.change-length", "@Bond", "Change length...", nullptr,
     [](TVEXAScreen& w) { w.BondChangeLength(); }, nullptr, nullptr},
    {"bond-menu.rotate", "@Bond", "Rotate...", nullptr, [](TVEXAScreen& w) { w.BondRotate(); }, nullptr,
     nullptr},

    // Commands in annotationcommands.cpp.
    {"annotation-menu.edit", "@Annotation", "&Edit...", nullptr, nullptr, nullptr, nullptr},
    {"annotation-menu.delete", "@Annotation", "&Delete", nullptr, nullptr, nullptr, nullptr},
    {"annotation-menu.font", "@Annotation", "&Font...", nullptr, nullptr, nullptr, nullptr},
    {"annotation-menu.arrow", "@Annotation", "&Arrow", nullptr, nullptr, nullptr, nullptr},
};

// Whether the layout's item e is where command c registered itself.
bool Places(const TMenuEntry& e, const TScreenCommand& c) { return e.Id && std::string_view(e.Id) == c.Id; }

// The table with the registered commands filled in.
const std::vector<TMenuEntry>& Entries() {
  // Built once, on the first call, and then shared by all windows. A command has to be registered
  // before that call to get into the menus. As the list never changes afterwards, the row numbers
  // kept on the actions stay valid.
  static const std::vector<TMenuEntry> entries = [] {
    std::vector<TMenuEntry> all(std::begin(MenuTable), std::end(MenuTable));
    for (const TScreenCommand& c : RegisteredScreenCommands()) {
      // Only the first row with the command's Id is filled.
      auto at = std::find_if(all.begin(), all.end(), [&c](const TMenuEntry& e) { return Places(e, c); });
      if (at == all.end()) continue;  // listed by UnplacedScreenCommands
      // These three replace the row's own values even when the command leaves them null, so a test
      // in the table does not survive registration. The shortcut differs: "file.print" keeps its
      // Ctrl+P unless the command brings another.
      at->Run = c.Run;
      at->Enabled = c.Enabled;
      at->Checked = c.Checked;
      if (c.Shortcut) at->Shortcut = c.Shortcut;
    }
    return all;
  }();
  return entries;
}

}  // namespace

// Names the registered commands whose Id matches no row of the table. Entries skips them silently,
// so this is the way to notice a mistyped Id; an empty result means that each command has found
// its place.
std::vector<std::string> UnplacedScreenCommands() {
  std::vector<std::string> unplaced;
  for (const TScreenCommand& c : RegisteredScreenCommands())
    if (std::none_of(std::begin(MenuTable), std::end(MenuTable),
                     [&c](const TMenuEntry& e) { return Places(e, c); }))
      unplaced.push_back(c.Id);
  return unplaced;
}

namespace {

// What each action was made from, kept on the action for UpdateActions.
const TMenuEntry& EntryOf(const QAction* action) {
  // Only for actions made by BuildMenus, which stores the row number as their data. An action
  // without data would read as 0 and quietly give the first row.
  return Entries()[static_cast<std::size_t>(action->data().toInt())];
}

}  // namespace

// Goes once through the rows, making menus as their paths first occur and an action for each
// captioned row. It sets the menu pointers that other methods use without a test, so it has to run
// before SetRecentFiles or ReopenFiles.
void TVEXAScreen::BuildMenus() {
  QMap<QString, QMenu*> menus;
  for (int k = 0; k < static_cast<int>(Entries().size()); ++k) {
    const TMenuEntry& e = Entries()[static_cast<std::size_t>(k)];
    // The part before the first slash: "&File/&New" gives "&File", and "@Fragment/Calculate" gives
    // "@Fragment".
    const QString top = QString(e.Where).section('/', 0, 0);
    // Has to be worked out before MenuAtPath, which enters the menu in the map; afterwards the
    // test would find it there and no menu would count as new. Pop-up menus, marked by "@", are
    // kept out of DocumentMenus.
    const bool newDocumentMenu = !menus.contains(top) && !top.startsWith('@');
    QMenu* menu = MenuAtPath(menus, e.Where, this);
    // The top menu is listed, not the submenu the row may sit in, and only at its first row, so
    // each is listed once.
    if (newDocumentMenu) DocumentMenus.append(menus[top]);
    if (!e.Caption) {
      // The Reopen row has done its work once MenuAtPath has made the submenu; a separator inside
      // it would be wiped by SetRecentFiles anyway.
      if (!QString(e.Where).endsWith("&Reopen")) menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(e.Caption);
    // The row number, not the position in Actions: captionless rows take a number but add no
    // action. "file.add-molecule" is row 6, yet sits at position 5 in Actions, because the Reopen
    // row comes before it.
    action->setData(k);
    // Must agree with UpdateActions, which sets the tick only where the row has a Checked test.
    action->setCheckable(e.Checked != nullptr);
    if (e.Shortcut) {
      action->setShortcut(QKeySequence(e.Shortcut));
      // The frame's own actions carry its shortcuts in every window; here the menu only
      // shows them, as one shortcut must have one action.
      const bool frames = std::find(std::begin(FrameShortcuts), std::end(FrameShortcuts),
                                    std::string_view(e.Shortcut)) != std::end(FrameShortcuts);
      action->setShortcutContext(frames ? Qt::WidgetShortcut : Qt::WidgetWithChildrenShortcut);
      if (!frames) addAction(action);  // shortcuts work while the menus are elsewhere
    }
    // A command is one user action: one undo step, however much it changes.
    if (e.Run)
      connect(action, &QAction::triggered, this, [this, run = e.Run] {
        // BeginAction and EndAction enclose the command as a pair, so run must come back to this
        // point for the step to be closed.
        BeginAction();
        run(*this);
        EndAction();
        // Comes after EndAction, so the Undo and Redo items are tested against the history with
        // this action already closed. The redraw is done here for every command, which is why
        // simple toggles such as ToggleStereo only flip their flag.
        UpdateActions();
        Redraw();
      });
    Actions.append(action);
  }
  // The tests are run again each time a document menu opens, so its items match the model at that
  // moment even if something other than a menu command has changed it.
  for (QMenu* menu : DocumentMenus) connect(menu, &QMenu::aboutToShow, this, &TVEXAScreen::UpdateActions);
  // These keys must match the table's paths exactly. QMap's operator[] answers an unknown key with
  // a new null pointer instead of failing, and the atom menu is dereferenced a few lines below.
  AtomMenu = menus["@Atom"];
  FragmentMenu = menus["@Fragment"];
  ResidueMenu = menus["@Residue"];
  BondMenu = menus["@Bond"];
  AnnotateMenu = menus["@Annotation"];
  // The atom menu opens with the hovered atom's tip text as a disabled header.
  AtomHeader = new QAction(AtomMenu);
  AtomHeader->setEnabled(false);
  // Inserted in front of the present first item. The header is not added to Actions, so
  // UpdateActions never enables it.
  AtomMenu->insertAction(AtomMenu->actions().value(0), AtomHeader);
  // The header is now item 0 and the former first item is item 1, so the separator lands between
  // them: header, separator, Select. Done before the header's insertion, the same index would put
  // it one item too low.
  AtomMenu->insertSeparator(AtomMenu->actions().value(1));
  ReopenMenu = menus["&File/&Reopen"];
}

void TVEXAScreen::UpdateActions() {
  for (QAction* action : Actions) {
    const TMenuEntry& e = EntryOf(action);
    // An item without a command is disabled whatever its test says, and one with a command but no
    // test is enabled. Qt also ignores the shortcut of a disabled action, so this decides what the
    // keys do as well.
    action->setEnabled(e.Run && (!e.Enabled || e.Enabled(*this)));
    // Qt flips a checkable action's tick itself when it is chosen, so the true state has to be put
    // back. Choosing the default hydrogens when they are already on would clear the tick;
    // HydrogensDefaultOn is still true, and this line sets it again.
    if (e.Checked) action->setChecked(e.Checked(*this));
  }
}

// Replaces the whole list. Clearing the menu deletes the actions it owns and their connections
// with them, so old entries do not linger.
void TVEXAScreen::SetRecentFiles(const QStringList& files) {
  ReopenMenu->clear();
  for (const QString& file : files)
    connect(ReopenMenu->addAction(file), &QAction::triggered, this,
            [this, file] { emit ReopenRequested(file); });
  // With no files the submenu is greyed out, instead of opening empty.
  ReopenMenu->setEnabled(!files.isEmpty());
}

// Reads the list back from the menu itself, where SetRecentFiles used each file name as the item's
// text; no second copy is kept, so the two cannot differ.
QStringList TVEXAScreen::ReopenFiles() const {
  QStringList files;
  for (const QAction* action : ReopenMenu->actions()) files.append(action->text());
  return files;
}

// Both strings must match the table to the letter, ampersands and dots included, as in "&File"
// with "Save &as...". The path is needed because captions repeat: "Delete" occurs in the atom,
// fragment and bond menus. Separators have no action and cannot be found.
QAction* TVEXAScreen::FindAction(const QString& where, const QString& caption) const {
  for (QAction* action : Actions) {
    const TMenuEntry& e = EntryOf(action);
    if (where == e.Where && caption == e.Caption) return action;
  }
  return nullptr;
}

// Looks an action up by its Id, for example "edit.undo", which does not depend on the wording or
// place of the item. The comparison is by text, not by pointer, and an unknown Id gives nullptr,
// which the caller has to expect.
QAction* TVEXAScreen::CommandAction(std::string_view id) const {
  for (QAction* action : Actions)
    if (const TMenuEntry& e = EntryOf(action); e.Id && id == e.Id) return action;
  return nullptr;
}
