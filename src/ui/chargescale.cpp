/*
 * Registers the command that opens a modeless dialog for the colour scale of one screen's model.
 * The dialog copies SurfaceMax and SurfaceMin into its fields when it opens; Apply writes the
 * edited pair back to the model and redraws. The read-only pair is not rewritten afterwards, so it
 * keeps the values Apply falls back on.
 */
#include "ui/chargescale.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/host.h"
#include "ui/commands.h"
#include "ui/modelwindow.h"

namespace {

QString Fixed(double value) { return QString::number(value, 'f', 3); }

}  // namespace

TChargeScaleDialog::TChargeScaleDialog(TVEXAScreen& window)
    : QDialog(&window, Qt::Dialog | Qt::WindowStaysOnTopHint), Window(window) {
  setWindowTitle("Charge distribution scale");
  // The command keeps no pointer to the dialog, so closing must free it. As a child of the window
  // it also goes with it, which keeps the Window reference valid.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Display", this), 0, 1);
  grid->addWidget(new QLabel("Atom charges", this), 0, 2);
  grid->addWidget(new QLabel("Max", this), 1, 0);
  grid->addWidget(new QLabel("Min", this), 2, 0);
  auto edit = [this](double value, bool editable) {
    auto* e = new QLineEdit(Fixed(value), this);
    e->setReadOnly(!editable);
    e->setEnabled(editable);  // the atoms' range is shown greyed
    return e;
  };
  const TModel& m = window.Model;
  DisplayMax = edit(m.SurfaceMax, true);
  DisplayMin = edit(m.SurfaceMin, true);
  AtomMax = edit(m.SurfaceMax, false);
  AtomMin = edit(m.SurfaceMin, false);
  grid->addWidget(DisplayMax, 1, 1);
  grid->addWidget(DisplayMin, 2, 1);
  grid->addWidget(AtomMax, 1, 2);
  grid->addWidget(AtomMin, 2, 2);
  auto* apply = new QPushButton("Apply", this);
  grid->addWidget(apply, 3, 2);
  connect(apply, &QPushButton::clicked, this, &TChargeScaleDialog::Apply);
}

void TChargeScaleDialog::Apply() {
  TModel& m = Window.Model;
  bool maxOk = false, minOk = false;
  const double max = DisplayMax->text().toDouble(&maxOk), min = DisplayMin->text().toDouble(&minOk);
  // Text that is not a number is treated like a reversed range; equal limits pass.
  if (!maxOk || !minOk || max < min) {
    Window.Host->ShowMessage("VEXA Message", "Minimum greater than maximum! Values reset.",
                             TMsgIcon::Warning);
    DisplayMax->setText(AtomMax->text());
    DisplayMin->setText(AtomMin->text());
    // The model takes the fields' rounded text, so a limit of 0.12345 comes back as 0.123.
    m.SurfaceMax = AtomMax->text().toDouble();
    m.SurfaceMin = AtomMin->text().toDouble();
  } else {
    m.SurfaceMax = max;
    m.SurfaceMin = min;
  }
  Window.Redraw();
}

namespace {

const TScreenCommands ChargeScaleCommands({
    {"view.charge-distribution-scale",
     [](TVEXAScreen& w) {
       auto* dialog = new TChargeScaleDialog(w);
       dialog->show();
     }},
});

}  // namespace
