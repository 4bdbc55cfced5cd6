#pragma once
// "View/change selected atoms": the atoms of a model window in two lists, selected and
// not, by their description lines; lines move between the lists, and OK selects the
// atoms of the first list.

#include <QDialog>

class QLabel;
class QListWidget;
class TVEXAScreen;

class TSelectionDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TSelectionDialog(TVEXAScreen& window);

  QListWidget *Selected, *Unselected;
  QLabel *SelectedCount, *UnselectedCount;
  // Moves the highlighted lines of from (all of them with all) to the other list.
  void Move(QListWidget* from, bool all);
  // Selects the atoms whose lines are in Selected, the others not.
  void ApplyToModel();

 private:
  void Count();
  TVEXAScreen& Window;
};
