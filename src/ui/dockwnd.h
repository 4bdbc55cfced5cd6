#pragma once
// The "Docking" window: the energy terms of a docking run as it goes, their graph and a
// Stop button. It outlives the run; closing it stops a run still going.

#include <QWidget>
#include <array>

#include "energy/rigidsearch.h"

class QLabel;
class QLineEdit;

class TDockWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int HistorySlots = 51;
  // units and scale: the energy unit's text and its factor from kcal/mol; graph: whether
  // the graph is drawn.
  TDockWindow(const QString& units, double scale, bool graph, QWidget* parent = nullptr);

  // One report of the run: lets the program take its events, then stores the energies at
  // the present length of the history (halving the history when it is full) and redraws.
  // Returns whether the run must stop (Stop was pressed or the window closed; a run that
  // is done stops too).
  bool Report(const TDockEnergy& best, bool done);
  void Stop();

  // What the graph holds: van der Waals, charge, cohesion and sum per report.
  std::array<std::array<double, HistorySlots>, 4> History{};
  int Length = 0;    // reports stored since the last halving, the next slot
  int Halvings = 0;  // how often the history was halved to make room
  double Top = 0.01, Bottom = 0.0;
  bool StopRequested = false;
  QLabel* Iteration;
  std::array<QLineEdit*, 4> Boxes{};  // van der Waals, charge, cohesion, sum

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class TGraph;
  TGraph* Graph;
  double Scale;
  int StoppedLength = -1;  // the length when Stop was pressed, or -1
  friend class TGraph;
};
