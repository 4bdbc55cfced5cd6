/*
 * Shows a running minimisation as a moving picture, a graph and number boxes. Report adds the six
 * energies to Records, widens the graph's range, moves the atoms of Picture and asks for repaints;
 * TEnergyGraph then draws straight from the window's Records and range. The order bond, angle,
 * torsion, van der Waals, charge, sum is shared by the records, the colours, TermOn and the first
 * six boxes, so a change to one must be made in all. The check boxes and the Stop button act on
 * the job through a QPointer, which turns null if the job is destroyed first.
 */
#include "ui/minimisewnd.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/modelwindow.h"

namespace {

// Curve colours: bond, angle, torsion, van der Waals, charge, sum.
const QColor CurveColours[6] = {QColor(0, 255, 255), QColor(0, 0, 255), QColor(0, 128, 0),
                                QColor(0, 255, 0),   QColor(255, 0, 0), QColor(128, 0, 128)};

bool TermOn(const TAppPreferences& app, int k) {
  switch (k) {
    case 0:
      return app.BondsCalc;
    case 1:
      return app.AtomsCalc;
    case 2:
      return app.TorsionCalc;
    case 3:
      return app.VdwCalc;
    case 4:
      return app.ChargeCalc && app.VdwCalc;  // the charge energy comes with the pairs
    default:
      return true;
  }
}

// With both preferences off, Report returns before recording anything, so the picture, the numbers
// and the graph all stay as they are.
bool ScreenOutput(const TAppPreferences& app) { return app.UpdateEveryIteration || app.UpdateEveryChange; }

// The energy graph over the records: a zero line, the two axes and a curve per term.
class TEnergyGraph : public QWidget {
 public:
  TEnergyGraph(TMinimiseWindow& window, const TAppPreferences& app)
      : QWidget(&window), Window(window), App(app) {
    setMinimumSize(260, 200);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const auto& records = Window.Records;
    // Two records are the least that make a line, and they keep last, the divisor in x below, at 1
    // or more.
    if (records.size() < 2 || !App.ShowGraph) return;
    const int left = 20, right = width() - 30, bottom = height() - 30, top = 0;
    const int h = bottom - top;
    // Never zero through Report: the bounds start 0.1 apart and Report only widens them.
    const double range = Window.GraphTop - Window.GraphBottom;
    const int last = static_cast<int>(records.size()) - 1;
    p.setPen(QPen(Qt::black, 1));
    const int zero = static_cast<int>(std::lround(h * Window.GraphTop / range + 10.0));
    p.drawText(left - 20, zero - 10, 20, 12, Qt::AlignLeft, "0 ");
    p.drawText(QPoint(right, bottom + 14), QString::number(last));
    p.drawText(QPoint(left, bottom + 14), Window.FirstLabel);
    p.drawLine(left, top, left, bottom);
    p.drawLine(left, zero, right, zero);
    // The highest energy maps to the top and the lowest to the bottom. With GraphTop 30,
    // GraphBottom -10 and h 200, an energy of 30 gives 0, 0 gives 150 and -10 gives 200.
    auto y = [&](double e) { return static_cast<int>(std::lround((Window.GraphTop - e) * h / range + top)); };
    // Spread the records over the width: a whole-pixel step per record would put every
    // record of a run longer than the graph is wide on the vertical axis.
    auto x = [&](int i) { return left + static_cast<int>(static_cast<long long>(right - left) * i / last); };
    for (int k = 0; k < 6; ++k) {
      // A term left out here still counts in the vertical scale, because Report widens the range
      // with all six values.
      if (!TermOn(App, k) || !ScreenOutput(App)) continue;
      p.setPen(QPen(CurveColours[k], 1));
      QPoint from(left, y(records[0][static_cast<std::size_t>(k)]));
      for (int i = 1; i <= last; ++i) {
        const QPoint to(x(i), y(records[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]));
        p.drawLine(from, to);
        from = to;
      }
    }
  }

 private:
  TMinimiseWindow& Window;
  const TAppPreferences& App;
};

}  // namespace

TMinimiseWindow::TMinimiseWindow(TVEXAScreen& owner, const TAtoms& atoms, TMinimiseJob* job)
    : QWidget(&owner, Qt::Window), Shared(*owner.Shared), Job(job) {
  TSharedState& shared = Shared;
  setWindowTitle("Minimise");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QHBoxLayout(this);
  Picture = new TVEXAScreen(shared, this);
  Picture->setMinimumSize(320, 320);
  // The mask holds every bit of the flag byte except the deletion ones.
  atoms.CopyFlaggedTo(Picture->Model, static_cast<std::uint8_t>(0xFF & ~afAnyDeleted));
  Picture->Model.ClearFlags(afSelected);
  Picture->Model.BuildPalette();
  layout->addWidget(Picture, 1);

  auto* panel = new QVBoxLayout;
  Graph = new TEnergyGraph(*this, shared.Preferences);
  panel->addWidget(Graph, 1);
  Iteration = new QLabel("Working...", this);
  panel->addWidget(Iteration);
  auto* grid = new QGridLayout;
  const char* const names[8] = {"Bond", "Angle", "Torsion", "VdW", "Charge", "Sum", "Mol", "Units"};
  for (int k = 0; k < 8; ++k) {
    Boxes[static_cast<std::size_t>(k)] = new QLineEdit(this);
    Boxes[static_cast<std::size_t>(k)]->setReadOnly(true);
    if (k < 5) {
      auto* check = new QCheckBox(names[k], this);
      check->setChecked(true);
      // Cyan and light green are darkened to be readable as text; darker(100) leaves the other
      // colours unchanged.
      check->setStyleSheet(
          QString("color: %1").arg(CurveColours[k].darker(k == 0 || k == 3 ? 160 : 100).name()));
      Terms[static_cast<std::size_t>(k)] = check;
      grid->addWidget(check, k, 0);
      // All five states are sent at once, since SetTerms replaces the whole set rather than a
      // single switch.
      connect(check, &QCheckBox::clicked, this, [this] {
        if (Job)
          Job->SetTerms({Terms[0]->isChecked(), Terms[1]->isChecked(), Terms[2]->isChecked(),
                         Terms[3]->isChecked(), Terms[4]->isChecked()});
      });
    } else {
      grid->addWidget(new QLabel(names[k], this), k, 0);
    }
    grid->addWidget(Boxes[static_cast<std::size_t>(k)], k, 1);
  }
  Boxes[7]->setText(QString::fromStdString(shared.Preferences.EnergyUnits));
  panel->addLayout(grid);
  // Stop while the run goes on; once it has ended the button closes the window.
  StopButton = new QPushButton("Stop", this);
  connect(StopButton, &QPushButton::clicked, this, [this] {
    // Until Finished arrives a click only asks the run to stop and the window stays open; if the
    // job is already gone, the click closes it.
    if (Job && !RunEnded)
      Job->Stop();
    else
      close();
  });
  if (job)
    connect(job, &TMinimiseJob::Finished, this, [this] {
      RunEnded = true;
      StopButton->setText("Close");
    });
  panel->addWidget(StopButton);
  layout->addLayout(panel);
  resize(760, 480);
}

void TMinimiseWindow::Report(const TMinimiseProgress& p) {
  const TAppPreferences& app = Shared.Preferences;
  if (!ScreenOutput(app)) return;
  const std::array<double, 6> record = {p.Bond, p.Angle, p.Torsion, p.Vdw, p.Charge, p.Total};
  if (Records.empty()) FirstLabel = QString::number(p.Cycle).left(4);
  Records.push_back(record);
  // The range starts at 0 to 0.1, so zero always stays within the graph, even when every energy is
  // negative.
  for (double e : record) {
    GraphTop = std::max(GraphTop, e);
    GraphBottom = std::min(GraphBottom, e);
  }
  TModel& m = Picture->Model;
  // Of the reports from one TakeReports call only the newest has coordinates. For the others the
  // loop does not run and the atoms stay where they were.
  for (std::size_t i = 1; i < p.Positions.size() && static_cast<int>(i) <= m.AtomCount; ++i)
    m.SetPosition(static_cast<int>(i), p.Positions[i]);
  Picture->Redraw();
  ShowNumbers();
  Graph->update();
}

void TMinimiseWindow::ShowNumbers() {
  // The first record is the state at the start, so the label keeps "Working..." until a second one
  // comes. Five records therefore read "Iteration 4".
  if (Records.size() < 2) return;
  const TAppPreferences& app = Shared.Preferences;
  const auto& last = Records.back();
  Iteration->setText(QString("Iteration %1").arg(Records.size() - 1));
  // The scale factor is applied to the boxes only; Records and the graph keep the unscaled
  // energies. A term that TermOn rejects keeps the text its box had.
  for (int k = 0; k < 6; ++k)
    if (TermOn(app, k))
      Boxes[static_cast<std::size_t>(k)]->setText(
          QString::asprintf("%7.3f", last[static_cast<std::size_t>(k)] * app.ScaleFactor));
  Boxes[6]->setText(Boxes[5]->text());
}

void TMinimiseWindow::closeEvent(QCloseEvent* event) {
  // Only a request, so closing does not wait for the worker.
  if (Job) Job->Stop();
  QWidget::closeEvent(event);
}
