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

struct TMenuEntry {
  const char* Where;    // menu path; "@" starts a pop-up menu
  const char* Caption;  // nullptr: a separator
  const char* Shortcut;
  TRun Run;       // nullptr: not available yet
  TTest Enabled;  // nullptr: always
  TTest Checked;  // nullptr: not a check item
};

// Shortcuts of commands that the frame carries for every window (open, exit).
constexpr std::string_view FrameShortcuts[] = {"Ctrl+O", "Ctrl+Q"};

bool AnySelected(const TVEXAScreen& w) {
  for (int i = 1; i <= w.Model.AtomCount; ++i)
    if ((w.Model.Atoms[i].Flags & afSelected) && !IsDeleted(w.Model.Atoms[i].Flags)) return true;
  return false;
}

bool CanUndelete(const TVEXAScreen& w) {
  for (int i = 1; i <= w.Model.AtomCount; ++i)
    if (w.Model.Atoms[i].Flags & afAnyDeleted) return true;
  for (int b = 1; b <= w.Model.BondCount; ++b)
    if (w.Model.Bonds[b].Flags & afAnyDeleted) return true;
  return false;
}

const TMenuEntry MenuTable[] = {
    {"&File/&New", "&Molecule", nullptr, [](TVEXAScreen& w) { w.NewMolecule(); }, nullptr, nullptr},
    {"&File/&New", "&Peptide...", nullptr,
     [](TVEXAScreen& w) { emit w.FrameCommandRequested("&File/&New/&Peptide..."); }, nullptr, nullptr},
    {"&File/&New", "Peptide from &sequence...", nullptr,
     [](TVEXAScreen& w) { emit w.FrameCommandRequested("&File/&New/Peptide from &sequence..."); }, nullptr,
     nullptr},
    {"&File", "&Open...", "Ctrl+O", [](TVEXAScreen& w) { emit w.OpenRequested(); }, nullptr, nullptr},
    {"&File/&Reopen", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&File", "Add &molecule...", nullptr, [](TVEXAScreen& w) { w.AddMolecule(); }, nullptr, nullptr},
    {"&File", "&Save", "Ctrl+S", [](TVEXAScreen& w) { w.Save(); }, nullptr, nullptr},
    {"&File", "Save &as...", "Ctrl+Shift+S", [](TVEXAScreen& w) { w.SaveAs(); }, nullptr, nullptr},
    {"&File", "&Close", "Ctrl+W", [](TVEXAScreen& w) { w.CloseWindow(); }, nullptr, nullptr},
    {"&File", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&File", "&Print...", "Ctrl+P", nullptr, nullptr, nullptr},
    {"&File", "Print pre&view...", nullptr, nullptr, nullptr, nullptr},
    {"&File", "&Export...", nullptr, nullptr, nullptr, nullptr},
    {"&File", "Export at &size...", nullptr, nullptr, nullptr, nullptr},
    {"&File", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&File", "E&xit", "Ctrl+Q", [](TVEXAScreen& w) { emit w.ExitRequested(); }, nullptr, nullptr},

    {"&Edit", "Cu&t", "Ctrl+X", [](TVEXAScreen& w) { w.CutSelection(); }, AnySelected, nullptr},
    {"&Edit", "&Copy", "Ctrl+C", [](TVEXAScreen& w) { w.CopySelection(); }, AnySelected, nullptr},
    {"&Edit", "&Paste", "Ctrl+V", [](TVEXAScreen& w) { w.Paste(); },
     [](const TVEXAScreen& w) { return w.Shared->ClipboardAtoms.AtomCount > 0; }, nullptr},
    {"&Edit", "&Delete", "Del", [](TVEXAScreen& w) { w.DeleteSelection(); }, AnySelected, nullptr},
    {"&Edit", "&Undo", "Ctrl+Z", [](TVEXAScreen& w) { w.UndoStep(); },
     [](const TVEXAScreen& w) { return w.History.CanUndo(); }, nullptr},
    {"&Edit", "&Redo", "Ctrl+Shift+Z", [](TVEXAScreen& w) { w.RedoStep(); },
     [](const TVEXAScreen& w) { return w.History.CanRedo(); }, nullptr},
    {"&Edit", "Undelete", "Ctrl+U", [](TVEXAScreen& w) { w.UndeleteLast(); }, CanUndelete, nullptr},
    {"&Edit", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&Edit", "Select &All", "Ctrl+A", [](TVEXAScreen& w) { w.SelectAllAtoms(); }, nullptr, nullptr},
    {"&Edit", "&Unselect", nullptr, [](TVEXAScreen& w) { w.UnselectAll(); }, AnySelected, nullptr},
    {"&Edit", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&Edit", "Copy to clipboard", nullptr, nullptr, nullptr, nullptr},

    {"&View", "&Best view", nullptr, [](TVEXAScreen& w) { w.ShowBestView(); }, nullptr, nullptr},
    {"&View", "Show Hydrogens", nullptr, [](TVEXAScreen& w) { w.ToggleHydrogens(); }, nullptr,
     [](const TVEXAScreen& w) { return w.HydrogensShown; }},
    {"&View", "Show Ribbons", nullptr, nullptr, nullptr, nullptr},
    {"&View", "&Side by side stereo", nullptr, [](TVEXAScreen& w) { w.ToggleStereo(); }, nullptr,
     [](const TVEXAScreen& w) { return w.Model.SideBySide; }},
    {"&View", "Colour by Residue", nullptr, [](TVEXAScreen& w) { w.ToggleColourByResidue(); }, nullptr,
     [](const TVEXAScreen& w) { return w.Model.ColourByResidue; }},
    {"&View", "&Fixed grid", nullptr, [](TVEXAScreen& w) { w.ToggleFixedGrid(); }, nullptr,
     [](const TVEXAScreen& w) { return w.Model.FixedGrid; }},
    {"&View", "&Rotating grid", nullptr, [](TVEXAScreen& w) { w.ToggleRotatingGrid(); }, nullptr,
     [](const TVEXAScreen& w) { return w.Model.RotatingGrid; }},
    {"&View", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&View", "De&fault colours", nullptr, [](TVEXAScreen& w) { w.DefaultColours(); }, nullptr, nullptr},
    {"&View", "&Preferences...", nullptr, [](TVEXAScreen& w) { w.EditPreferences(); }, nullptr, nullptr},
    {"&View", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&View", "Selected atoms...", nullptr, nullptr, nullptr, nullptr},
    {"&View", "Selected residues...", nullptr, nullptr, nullptr, nullptr},
    {"&View", "Charge distribution scale...", nullptr, nullptr, nullptr, nullptr},
    {"&View", "Currently defined ribbons...", nullptr, nullptr, nullptr, nullptr},

    {"&Style", "&Bonds only", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(1); }, nullptr, nullptr},
    {"&Style", "VEXA &3-like", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(7); }, nullptr, nullptr},
    {"&Style", "Ball and Stic&k", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(3); }, nullptr, nullptr},
    {"&Style", "&Coloured line", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(2); }, nullptr, nullptr},
    {"&Style", "S&hade fill", nullptr, [](TVEXAScreen& w) { w.ApplyStyle(4); }, nullptr, nullptr},
    {"&Style", "Charge &distribution", nullptr, nullptr, nullptr, nullptr},
    {"&Style", "&Electrostatic", nullptr, nullptr, nullptr, nullptr},

    {"&Calculate", "&Superpose", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "&Dock", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Dock along &vector", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "&Intermolecular energy", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Charges", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Check bond lengths", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Check radii", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Connectivity", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Fill valencies", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", nullptr, nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Minimizer toggles", nullptr, nullptr, nullptr, nullptr},
    {"&Calculate", "Clear monitors", nullptr, [](TVEXAScreen& w) { w.ClearAllMonitors(); }, nullptr, nullptr},
    {"&Calculate", "Clear calculations", nullptr, [](TVEXAScreen& w) { w.ClearAllCalculations(); }, nullptr,
     nullptr},

    {"&Hydrogens", "&Default", nullptr, [](TVEXAScreen& w) { w.HydrogensDefault(); }, nullptr,
     [](const TVEXAScreen& w) { return w.HydrogensDefaultOn; }},
    {"&Hydrogens", "&Hidden", nullptr, [](TVEXAScreen& w) { w.HydrogensHidden(); }, nullptr, nullptr},
    {"&Hydrogens", "&Bonds only", nullptr, [](TVEXAScreen& w) { w.HydrogenStyle(1); }, nullptr, nullptr},
    {"&Hydrogens", "Ball and stic&k", nullptr, [](TVEXAScreen& w) { w.HydrogenStyle(3); }, nullptr, nullptr},
    {"&Hydrogens", "&Coloured line", nullptr, [](TVEXAScreen& w) { w.HydrogenStyle(2); }, nullptr, nullptr},

    {"@Atom", "Select", nullptr, [](TVEXAScreen& w) { w.AtomSelect(); }, nullptr, nullptr},
    {"@Atom", "Delete", nullptr, [](TVEXAScreen& w) { w.AtomDelete(); }, nullptr, nullptr},
    {"@Atom", "Change chirality", nullptr, [](TVEXAScreen& w) { w.AtomChirality(); }, nullptr, nullptr},
    {"@Atom", "&Colour...", nullptr, [](TVEXAScreen& w) { w.AtomColour(); }, nullptr, nullptr},
    {"@Atom", "&Type...", nullptr, nullptr, nullptr, nullptr},
    {"@Atom", "Add 2 hydrogens", nullptr, [](TVEXAScreen& w) { w.AtomAddHydrogens(2); }, nullptr, nullptr},
    {"@Atom", "Add 3 hydrogens", nullptr, [](TVEXAScreen& w) { w.AtomAddHydrogens(3); }, nullptr, nullptr},
    {"@Atom", "D&efine ribbon", nullptr, nullptr, nullptr, nullptr},

    {"@Fragment", "Select", nullptr, [](TVEXAScreen& w) { w.FragmentSelect(); }, nullptr, nullptr},
    {"@Fragment", "Delete", nullptr, [](TVEXAScreen& w) { w.FragmentDelete(); }, nullptr, nullptr},
    {"@Fragment", "Minimise", nullptr, nullptr, nullptr, nullptr},
    {"@Fragment", "Quick Minimise", nullptr, nullptr, nullptr, nullptr},
    {"@Fragment", "D&efine ribbon", nullptr, nullptr, nullptr, nullptr},
    {"@Fragment/Calculate", "Surface Area", nullptr, nullptr, nullptr, nullptr},
    {"@Fragment/Calculate", "Volume", nullptr, nullptr, nullptr, nullptr},
    {"@Fragment/Calculate", "Intermolecular energy", nullptr, nullptr, nullptr, nullptr},
    {"@Fragment/Calculate", "Charges", nullptr, nullptr, nullptr, nullptr},

    // The residue tools' menu; its command, as the other "D&efine ribbon" items', in
    // ribboncommands.cpp.
    {"@Residue", "D&efine ribbon", nullptr, nullptr, nullptr, nullptr},

    {"@Bond", "Delete", nullptr, [](TVEXAScreen& w) { w.BondDelete(); }, nullptr, nullptr},
    {"@Bond", "Optimize", nullptr, nullptr, nullptr, nullptr},
    {"@Bond", "Change length...", nullptr, [](TVEXAScreen& w) { w.BondChangeLength(); }, nullptr, nullptr},
    {"@Bond", "Rotate...", nullptr, [](TVEXAScreen& w) { w.BondRotate(); }, nullptr, nullptr},

    // Commands in annotationcommands.cpp.
    {"@Annotation", "&Edit...", nullptr, nullptr, nullptr, nullptr},
    {"@Annotation", "&Delete", nullptr, nullptr, nullptr, nullptr},
    {"@Annotation", "&Font...", nullptr, nullptr, nullptr, nullptr},
    {"@Annotation", "&Arrow", nullptr, nullptr, nullptr, nullptr},
};

// Whether the layout's item e is where command c registered itself.
bool Places(const TMenuEntry& e, const TScreenCommand& c) {
  return e.Caption && std::string_view(e.Where) == c.Where && std::string_view(e.Caption) == c.Caption;
}

// The table with the registered commands filled in.
const std::vector<TMenuEntry>& Entries() {
  static const std::vector<TMenuEntry> entries = [] {
    std::vector<TMenuEntry> all(std::begin(MenuTable), std::end(MenuTable));
    for (const TScreenCommand& c : RegisteredScreenCommands()) {
      auto at = std::find_if(all.begin(), all.end(), [&c](const TMenuEntry& e) { return Places(e, c); });
      if (at == all.end()) continue;  // listed by UnplacedScreenCommands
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

std::vector<std::string> UnplacedScreenCommands() {
  std::vector<std::string> unplaced;
  for (const TScreenCommand& c : RegisteredScreenCommands())
    if (std::none_of(std::begin(MenuTable), std::end(MenuTable),
                     [&c](const TMenuEntry& e) { return Places(e, c); }))
      unplaced.push_back(std::string(c.Where) + "/" + c.Caption);
  return unplaced;
}

namespace {

// What each action was made from, kept on the action for UpdateActions.
const TMenuEntry& EntryOf(const QAction* action) {
  return Entries()[static_cast<std::size_t>(action->data().toInt())];
}

}  // namespace

void TVEXAScreen::BuildMenus() {
  QMap<QString, QMenu*> menus;
  for (int k = 0; k < static_cast<int>(Entries().size()); ++k) {
    const TMenuEntry& e = Entries()[static_cast<std::size_t>(k)];
    const QString top = QString(e.Where).section('/', 0, 0);
    const bool newDocumentMenu = !menus.contains(top) && !top.startsWith('@');
    QMenu* menu = MenuAtPath(menus, e.Where, this);
    if (newDocumentMenu) DocumentMenus.append(menus[top]);
    if (!e.Caption) {
      if (!QString(e.Where).endsWith("&Reopen")) menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(e.Caption);
    action->setData(k);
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
        BeginAction();
        run(*this);
        EndAction();
        UpdateActions();
        Redraw();
      });
    Actions.append(action);
  }
  for (QMenu* menu : DocumentMenus) connect(menu, &QMenu::aboutToShow, this, &TVEXAScreen::UpdateActions);
  AtomMenu = menus["@Atom"];
  FragmentMenu = menus["@Fragment"];
  ResidueMenu = menus["@Residue"];
  BondMenu = menus["@Bond"];
  AnnotateMenu = menus["@Annotation"];
  // The atom menu opens with the hovered atom's tip text as a disabled header.
  AtomHeader = new QAction(AtomMenu);
  AtomHeader->setEnabled(false);
  AtomMenu->insertAction(AtomMenu->actions().value(0), AtomHeader);
  AtomMenu->insertSeparator(AtomMenu->actions().value(1));
  ReopenMenu = menus["&File/&Reopen"];
}

void TVEXAScreen::UpdateActions() {
  for (QAction* action : Actions) {
    const TMenuEntry& e = EntryOf(action);
    action->setEnabled(e.Run && (!e.Enabled || e.Enabled(*this)));
    if (e.Checked) action->setChecked(e.Checked(*this));
  }
}

void TVEXAScreen::SetRecentFiles(const QStringList& files) {
  ReopenMenu->clear();
  for (const QString& file : files)
    connect(ReopenMenu->addAction(file), &QAction::triggered, this,
            [this, file] { emit ReopenRequested(file); });
  ReopenMenu->setEnabled(!files.isEmpty());
}

QStringList TVEXAScreen::ReopenFiles() const {
  QStringList files;
  for (const QAction* action : ReopenMenu->actions()) files.append(action->text());
  return files;
}

QAction* TVEXAScreen::FindAction(const QString& where, const QString& caption) const {
  for (QAction* action : Actions) {
    const TMenuEntry& e = EntryOf(action);
    if (where == e.Where && caption == e.Caption) return action;
  }
  return nullptr;
}
