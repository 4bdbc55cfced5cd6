// Ribbons in the windows: the frame's three "Define ribbon" buttons with their items in the
// atom, fragment and residue pop-up menus, View > "Show Ribbons" and View > "Currently
// defined ribbons...", whose dialog deletes definitions.

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "base/host.h"
#include "document/ribbons.h"
#include "ui/commands.h"
#include "ui/dialogparts.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"

// Shows one checkable row per line and hands back the checked rows as numbers from 1, which are
// the ribbon numbers because ListRibbons fills lines in that order. On Cancel checked is left as
// it was; OK with nothing ticked gives an empty list and true.
bool AskRibbonsToDelete(QWidget* parent, const QStringList& lines, std::vector<int>& checked) {
  QDialog dialog(parent);
  dialog.setObjectName("Tdelribbons");
  dialog.setWindowTitle("Delete ribbon definition");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("Check ribbon definitions to be deleted", &dialog));
  auto* list = new QListWidget(&dialog);
  list->setObjectName("clbribbons");
  for (const QString& line : lines) {
    auto* item = new QListWidgetItem(line, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A list item shows a check box only once it has a check state.
    item->setCheckState(Qt::Unchecked);
  }
  // Room for the widest line, the frame on both sides and 24 pixels more: a hint of 300 with a
  // frame of 1 gives 326.
  list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
  layout->addWidget(list);
  AddOkCancel(dialog, layout);
  if (dialog.exec() != QDialog::Accepted) return false;
  checked.clear();
  // Rows count from 0 and ribbons from 1: ticking the first and third rows gives 1 and 3, in
  // ascending order.
  for (int k = 0; k < list->count(); ++k)
    if (list->item(k)->checkState() == Qt::Checked) checked.push_back(k + 1);
  return true;
}

namespace {

// The atom, fragment and residue commands: the two selected nitrogens, the first to the
// last selected nitrogen, or the first to the selection's first gap.
template <bool ByTwoNitrogens, bool ToFirstBreak>
void DefineIn(TVEXAScreen& w) {
  // Paired with SetBusy(false) below; a return put between them would leave the wait cursor on.
  w.Host->SetBusy(true);
  DefineRibbon(w.Model, *w.Host, ByTwoNitrogens, ToFirstBreak);
  w.Host->SetBusy(false);
  // Tests the total, so ribbons defined earlier are shown again even if this call added none.
  if (w.Model.RibbonCount > 0) w.Model.ShowRibbons = true;
  w.UpdateActions();
  w.Redraw();
}

// The frame's buttons act on the active model window and do nothing when there is none.
template <bool ByTwoNitrogens, bool ToFirstBreak>
void Define(TVEXAFront& f) {
  if (TVEXAScreen* w = f.ActiveScreen()) DefineIn<ByTwoNitrogens, ToFirstBreak>(*w);
}

// With no ribbons the switch is left alone and the user is told why nothing changes.
void ToggleRibbons(TVEXAScreen& w) {
  if (w.Model.RibbonCount == 0) {
    w.Host->ShowMessage("VEXA Warning", "No ribbons defined! Display will be unaltered.",
                        TMsgIcon::Information);
    return;
  }
  w.Model.ShowRibbons = !w.Model.ShowRibbons;
  w.Redraw();
}

// The lines follow the ribbon numbers 1 to RibbonCount, so the numbers the dialog returns can go
// straight to DeleteRibbons. Cancel and an empty choice both leave the model as it is.
void ListRibbons(TVEXAScreen& w) {
  QStringList lines;
  for (int k = 1; k <= w.Model.RibbonCount; ++k) lines << QString::fromStdString(RibbonListLine(w.Model, k));
  std::vector<int> checked;
  if (!w.Dialogs.DeleteRibbons(&w, lines, checked) || checked.empty()) return;
  DeleteRibbons(w.Model, checked);
  // Once the last ribbon is gone the switch goes off too, as ToggleRibbons would refuse to turn it
  // off; the next definition turns it on again.
  if (w.Model.RibbonCount == 0) w.Model.ShowRibbons = false;
  w.UpdateActions();
  w.Redraw();
}

// The flags choose the range: true, false takes the two selected nitrogens, false, false the first
// to the last, and false, true stops at the first gap.
const TScreenCommands RibbonCommands({
    {"view.show-ribbons", ToggleRibbons, nullptr, [](const TVEXAScreen& w) { return w.Model.ShowRibbons; }},
    {"view.currently-defined-ribbons", ListRibbons},
    {"atom-menu.define-ribbon", DefineIn<true, false>},
    {"fragment-menu.define-ribbon", DefineIn<false, false>},
    {"residue-menu.define-ribbon", DefineIn<false, true>},
});

// The flag pairs repeat those of the menu items above; change both together, or a button and its
// menu item would define different ribbons.
const TFrameCommands RibbonFrameCommands({
    {"define-ribbon-from-atoms", Define<true, false>, true},
    {"define-ribbon-from-fragments", Define<false, false>, true},
    {"define-ribbon-from-residues", Define<false, true>, true},
});

}  // namespace
