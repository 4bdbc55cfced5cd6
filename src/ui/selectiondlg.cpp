/*
 * Splits the atoms that are not deleted into two sorted lists by their selection flag, and lets
 * buttons shift lines between them without touching the model. Only after OK does the command have
 * the lists written back to the atom flags, then update the actions and redraw. The way back from
 * a line to its atom is its text, so the model has to stay the same while the dialog is open.
 */
#include "ui/selectiondlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "ui/commands.h"
#include "ui/dialogparts.h"
#include "ui/modelwindow.h"

namespace {

const char* const ColumnHeader = "           No.     El.   Symbol  Type    Charge";

// Used both to fill the lists and to find the atoms again, so the two texts agree character for
// character.
QString LineOf(const TModel& m, int atom) { return QString::fromStdString(m.AtomText(atom, '\t')); }

}  // namespace

TSelectionDialog::TSelectionDialog(TVEXAScreen& window) : QDialog(&window), Window(window) {
  setWindowTitle("View/change selected atoms");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  auto column = [this, grid](int c, const char* title) {
    grid->addWidget(new QLabel(title, this), 0, c);
    grid->addWidget(new QLabel(ColumnHeader, this), 1, c);
    auto* list = new QListWidget(this);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // ApplyToModel needs this order; with sorting on, addItem also puts a moved line in its sorted
    // place.
    list->setSortingEnabled(true);
    grid->addWidget(list, 2, c);
    auto* count = new QLabel(this);
    grid->addWidget(count, 3, c);
    return std::pair{list, count};
  };
  std::tie(Selected, SelectedCount) = column(0, "Selected atoms");
  std::tie(Unselected, UnselectedCount) = column(1, "Non-selected atoms");
  const TModel& m = window.Model;
  for (int i = 1; i <= m.AtomCount; ++i)
    if (!IsDeleted(m.Atoms[i].Flags))
      (m.Atoms[i].Flags & afSelected ? Selected : Unselected)->addItem(LineOf(m, i));
  Count();

  auto button = [this, grid](const char* caption, int row, int c, auto action) {
    auto* b = new QPushButton(caption, this);
    grid->addWidget(b, row, c);
    connect(b, &QPushButton::clicked, this, action);
  };
  button("Deselect", 4, 0, [this] { Move(Selected, false); });
  button("Select", 4, 1, [this] { Move(Unselected, false); });
  button("Deselect all", 5, 0, [this] { Move(Selected, true); });
  button("Select all", 5, 1, [this] { Move(Unselected, true); });
  AddOkCancel(*this, layout);
}

void TSelectionDialog::Count() {
  SelectedCount->setText(QString("%1 atoms selected").arg(Selected->count()));
  UnselectedCount->setText(QString("%1 atoms not selected").arg(Unselected->count()));
}

void TSelectionDialog::Move(QListWidget* from, bool all) {
  QListWidget* to = from == Selected ? Unselected : Selected;
  // Bottom up, because takeItem shifts the rows below: with rows 1 and 3 highlighted, taking 3
  // first leaves 1 where it was. takeItem hands over ownership and addItem passes it to the other
  // list.
  for (int row = from->count() - 1; row >= 0; --row)
    if (all || from->item(row)->isSelected()) to->addItem(from->takeItem(row));
  Count();
}

void TSelectionDialog::ApplyToModel() {
  // Walk the atoms upwards beside the sorted lines of the shorter list (lines are led by
  // the atom number, so their order is the atoms'); each atom whose line is the next one
  // takes the list's state, the rest the other.
  TModel& m = Window.Model;
  const bool bySelected = Selected->count() <= Unselected->count();
  const QListWidget* list = bySelected ? Selected : Unselected;
  // First every atom gets the state of the longer list, so an empty shorter list needs no second
  // pass.
  for (int i = 1; i <= m.AtomCount; ++i) {
    if (bySelected)
      m.Atoms[i].Flags &= static_cast<std::uint8_t>(~afSelected);
    else
      m.Atoms[i].Flags |= afSelected;
  }
  int next = 0;
  for (int i = 1; i <= m.AtomCount && next < list->count(); ++i) {
    // Deleted atoms have no line and are passed over here. next advances only on a match, so a
    // line that matched no atom would hold up all lines after it.
    if (LineOf(m, i) != list->item(next)->text()) continue;
    if (bySelected)
      m.Atoms[i].Flags |= afSelected;
    else
      m.Atoms[i].Flags &= static_cast<std::uint8_t>(~afSelected);
    ++next;
  }
}

namespace {

const TScreenCommands SelectionCommands({
    {"view.selected-atoms",
     [](TVEXAScreen& w) {
       TSelectionDialog dialog(w);
       if (dialog.exec() != QDialog::Accepted) return;
       dialog.ApplyToModel();
       w.UpdateActions();
       w.Redraw();
     }},
});

}  // namespace
