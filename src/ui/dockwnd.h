#pragma once
// The "Docking" window: the energy terms of a docking run as it goes, their graph and a
// Stop button, which becomes Close once the run has ended. It outlives the run but not
// its model window; closing it stops a run still going.

#include <QWidget>
#include <array>

#include "energy/rigidsearch.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TDockWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int HistorySlots = 51;
  // units and scale: the energy unit's text and its factor from kcal/mol; graph: whether
  // the graph is drawn; model: the window being docked, with which this one closes.
  TDockWindow(const QString& units, double scale, bool graph, QWidget* parent = nullptr,
              QWidget* model = nullptr);

  // One report of the run: lets the program take its events, then stores the energies at
  // the present length of the history (halving the history when it is full) and redraws.
  // Returns whether the run must stop (Stop was pressed or the window closed; a run that
  // is done stops too); the run has then ended, and Stop becomes Close.
  bool Report(const TDockEnergy& best, bool done);
  void Stop();
  bool Ended() const { return RunEnded; }

  // What the graph holds: van der Waals, charge, cohesion and sum per report.
  std::array<std::array<double, HistorySlots>, 4> History{};
  int Length = 0;    // reports stored since the last halving, the next slot
  int Halvings = 0;  // how often the history was halved to make room
  // The graph's energy range: the first report's values, widened by every later one.
  double Top = 0.01, Bottom = 0.0;
  bool StopRequested = false;
  QLabel* Iteration;
  QPushButton* StopButton;
  std::array<QLineEdit*, 4> Boxes{};  // van der Waals, charge, cohesion, sum

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class TGraph;
  TGraph* Graph;
  double Scale;
  int StoppedLength = -1;  // the length when Stop was pressed, or -1
  bool RunEnded = false;
  void EndRun();
  friend class TGraph;
};
