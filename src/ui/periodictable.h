#pragma once
// The element chooser: the "Periodic Table" tool window (hydrogen to xenon in a grid, and
// the named atom types below it) and the same as a modal dialog. Choosing an element or a
// type makes it the choice for new atoms; dragging it onto a model window adds one there.

#include <QDialog>
#include <string>

#include "ui/modelwindow.h"

class QListWidget;
class QMimeData;
class TElementGrid;
struct TFigData;

// Where element z (1..54) sits in the grid: row 1..7 and column 1..10.
struct TGridPlace {
  int Row = 0, Column = 0;
};
TGridPlace ElementGridPlace(int z);

// Where a tool window of size goes on screen (available geometry, global) beside a model
// window: to its right, else to its left, else against the screen's edge on the side with
// more room (covering as little of it as can be); top-aligned with it, inside the screen.
QPoint PlaceBeside(const QRect& window, const QSize& size, const QRect& screen);

class TPeriodicTable : public QDialog {
  Q_OBJECT
 public:
  // A tool window on top of parent whose choice is shared (the frame's); a dialog has a
  // choice of its own.
  TPeriodicTable(const TFigData& fig, TElementChoice* shared, QWidget* parent = nullptr);

  const TElementChoice& Choice() const { return Current; }
  void ChooseElement(int z);
  void ChooseAtomType(int index);
  // The choice as a drag carries it to a model window.
  QMimeData* ChoiceMimeData() const;
  // Picture pixels of the grid's cell of z, and the element under a grid point (0: none).
  QRect CellRect(int z) const;
  int ElementAt(QPoint p) const;
  QWidget* Grid() const;
  std::string SymbolOf(int z) const;
  // The list below the grid: the data file's extra elements, then the atom types. An item
  // holds its atom type (0 for an element) as Qt::UserRole and its element as
  // ExtraElementRole (0 for a type).
  static constexpr int ExtraElementRole = Qt::UserRole + 1;
  QListWidget* ExtrasList = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RebuildExtras();
  // The tool window opens beside the frame's active model window, so that the atoms
  // dropped there (and the view that centres on them) stay in sight.
  void PlaceBesideModel();
  bool Placed = false;  // the first showing places it; then it stays where the user puts it
  const TFigData& Fig;
  TElementChoice Current;
  TElementChoice* Shared;
  TElementGrid* GridBox;
};

// The chooser as a modal dialog with OK and Cancel.
class TElementDialog : public TPeriodicTable {
  Q_OBJECT
 public:
  TElementDialog(const TFigData& fig, const TElementChoice& start, QWidget* parent = nullptr);
};

// The standard dialogs of the model window for choosing an element and a ring fusion.
bool AskElement(QWidget* parent, const TFigData& fig, const QString& caption, int& element, int& type);
bool AskFuseRing(QWidget* parent, const QStringList& first, const QStringList& second, int& firstChoice,
                 int& secondChoice);
