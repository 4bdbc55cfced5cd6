/*
 * Shows a docking run's progress while the run itself holds the thread. The run calls Report again
 * and again; each call lets waiting clicks and paints through, stores four energies in History,
 * widens the Top to Bottom range and returns whether to stop. Stop and closeEvent only set
 * StopRequested, which the run learns from Report's result. TGraph keeps no data of its own and
 * draws from the owner's fields.
 */
#include "ui/dockwnd.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The curves' colours, in History's order: van der Waals, charge, cohesion, sum.
const QColor CurveColours[4] = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0), QColor(0, 255, 255)};

}  // namespace

// The graph: the four energies against the reports, a zero line, and a mark where each
// halving of the history put the older reports.
class TDockWindow::TGraph : public QWidget {
 public:
  TGraph(TDockWindow& owner, QWidget* parent) : QWidget(parent), Owner(owner) { setMinimumSize(320, 200); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect box = rect().adjusted(20, 0, -30, -30);
    const int left = box.left(), top = box.top(), w = box.width(), h = box.height();
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    const double range = Owner.Top - Owner.Bottom;
    // Top lands on the upper edge and Bottom on the lower: with Top 10, Bottom -10 and h 200, an
    // energy of 5 lies 50 pixels down. Report keeps the range at 0.01 or more, so the division
    // holds.
    auto y = [&](double e) { return static_cast<int>(std::lround((Owner.Top - e) * h / range + top)); };
    // The energy axis spans the run's energies; the zero line shows when they reach it.
    p.drawLine(left, top, left, top + h);
    if (Owner.Bottom <= 0 && Owner.Top >= 0) {
      const int zero = y(0);
      p.drawText(left - 20, zero + 4, "0 ");
      p.drawLine(left, zero, left + w, zero);
    } else {
      p.drawLine(left, top + h, left + w, top + h);
    }
    const int length = Owner.StoppedLength >= 0 ? Owner.StoppedLength : Owner.Length;
    if (length < 1) return;
    for (int k = 1; k <= Owner.Halvings; ++k) {
      // k = 1 is the latest halving, and each older one lies half as far along. With w 300, length
      // 30 and two halvings the marks fall at 250 and 125.
      const int x = left + static_cast<int>(std::lround(w * 25.0 / (length * std::pow(2.0, k - 1))));
      p.drawLine(x, top, x, top + h);
    }
    // The newest report sits on the right edge; a single one would divide by zero, so it goes to
    // the left.
    auto x = [&](int i) { return left + (length > 1 ? w * i / (length - 1) : 0); };
    for (int c = 0; c < 4; ++c) {
      p.setPen(QPen(CurveColours[c], 1.5));
      const auto& values = Owner.History[static_cast<std::size_t>(c)];
      for (int i = 1; i < length; ++i)
        p.drawLine(x(i - 1), y(values[static_cast<std::size_t>(i - 1)]), x(i),
                   y(values[static_cast<std::size_t>(i)]));
    }
  }

 private:
  TDockWindow& Owner;
};

TDockWindow::TDockWindow(const QString& units, double scale, bool graph, QWidget* parent, QWidget* model)
    : QWidget(parent, Qt::Tool), Scale(scale) {  // a tool window stays above the program's window
  setWindowTitle("Docking");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  Graph = new TGraph(*this, this);
  Graph->setVisible(graph);
  layout->addWidget(Graph, 1);
  Iteration = new QLabel("Working...", this);
  layout->addWidget(Iteration);
  auto* form = new QFormLayout;
  const char* captions[4] = {"Van der Waals", "Charge", "Cohesion", "Sum"};
  for (int k = 0; k < 4; ++k) {
    auto* box = new QLineEdit(this);
    box->setReadOnly(true);
    box->setStyleSheet(QString("color: %1").arg(CurveColours[k].name()));
    Boxes[static_cast<std::size_t>(k)] = box;
    form->addRow(captions[k], box);
  }
  form->addRow("Units", new QLabel(units, this));
  layout->addLayout(form);
  StopButton = new QPushButton("Stop", this);
  // The cast to void gives both arms of the conditional the same type, as close() returns bool.
  connect(StopButton, &QPushButton::clicked, this, [this] { RunEnded ? (void)close() : Stop(); });
  layout->addWidget(StopButton);
  if (model) connect(model, &QObject::destroyed, this, &QWidget::close);
  resize(420, 460);
}

void TDockWindow::EndRun() {
  RunEnded = true;
  StopButton->setText("Close");
}

bool TDockWindow::Report(const TDockEnergy& best, bool done) {
  // Delivers a click on Stop or a close made since the last report; the energies passed in are
  // then dropped.
  QCoreApplication::processEvents();
  if (StopRequested) {
    EndRun();
    return true;
  }
  StopRequested = done;
  if (done) EndRun();
  const double values[4] = {best.Vdw, best.Charge, best.Cohesion, best.Sum};
  for (int c = 0; c < 4; ++c)
    History[static_cast<std::size_t>(c)][static_cast<std::size_t>(Length)] = values[c];
  // Slot 50 has just been filled. Slots 2, 4 ... 50 move to 1, 2 ... 25 and slot 0 stays; going
  // upwards, no slot is overwritten before it is read. Length becomes 26 below. The 25 is half of
  // HistorySlots - 1 and also appears in the graph's marks, so they must change together.
  if (Length == HistorySlots - 1) {
    // Full: keep every second report, so that the whole run stays in view.
    for (auto& curve : History)
      for (int i = 1; i <= 25; ++i)
        curve[static_cast<std::size_t>(i)] = curve[static_cast<std::size_t>(2 * i)];
    Length = 25;
    ++Halvings;
  }
  // Drops the starting range, so that a first report of -12, 3, -1 and -10 spans -12 to 3.
  if (Length == 0 && Halvings == 0) Top = Bottom = values[0];
  for (double v : values) {
    Top = std::max(Top, v);
    Bottom = std::min(Bottom, v);
  }
  if (Top - Bottom < 0.01) Top = Bottom + 0.01;  // a flat start still has a height
  ++Length;
  Iteration->setText(QString("Iteration %1").arg(Length));
  // Only the text is scaled; History and the graph keep the energies as reported.
  for (int c = 0; c < 4; ++c)
    Boxes[static_cast<std::size_t>(c)]->setText(QString::number(values[c] * Scale, 'f', 3));
  Graph->update();
  // update() only queues the paint, and this lets it happen before the run goes on.
  QCoreApplication::processEvents();
  return StopRequested;
}

void TDockWindow::Stop() {
  StopRequested = true;
  StoppedLength = Length;
  Graph->update();
}

void TDockWindow::closeEvent(QCloseEvent* event) {
  StopRequested = true;
  event->accept();
}
