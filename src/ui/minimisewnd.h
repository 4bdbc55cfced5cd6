#pragma once
// The live "Minimise" window: the molecule as the run moves it, the energy of each term
// and the total as numbers and as a graph over the cycles, five check boxes that switch
// terms off and on from the next cycle, and Stop (Close once the run has ended). It lives on after the run,
// showing its last state, until the user closes it; closing it asks a run still going to stop.

#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

#include "ui/minimisejob.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVEXAScreen;
struct TAppPreferences;
struct TSharedState;

class TMinimiseWindow : public QWidget {
  Q_OBJECT
 public:
  // The picture starts from atoms (the molecule as the run starts, in the minimiser's
  // order); the window follows job until it ends. A window of its own, but owned by the
  // model window: it goes when that goes.
  TMinimiseWindow(TVEXAScreen& owner, const TAtoms& atoms, TMinimiseJob* job);

  // One progress report of the run (on the window thread).
  void Report(const TMinimiseProgress& p);

  // The energies of each report, kcal/mol: bond, angle, torsion, van der Waals, charge, total.
  std::vector<std::array<double, 6>> Records;
  double GraphTop = 0.1, GraphBottom = 0.0;  // only ever widened
  QString FirstLabel;                        // the cycle of the first record
  QLabel* Iteration = nullptr;
  std::array<QLineEdit*, 8> Boxes{};  // the five terms, the sum, "Mol" and the unit
  std::array<QCheckBox*, 5> Terms{};  // Bond, Angle, Torsion, VdW, Charge
  QPushButton* StopButton = nullptr;  // "Stop" during the run, "Close" after it
  bool RunEnded = false;
  TVEXAScreen* Picture = nullptr;
  QWidget* Graph = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowNumbers();
  TSharedState& Shared;
  QPointer<TMinimiseJob> Job;
};
