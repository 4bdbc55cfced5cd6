#include "ui/prefsdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "document/model.h"
#include "document/viewsettings.h"
#include "ui/qtcanvas.h"

namespace {

// A button showing a colour (0xBBGGRR) that opens the colour dialog when pressed.
class TColourButton : public QPushButton {
 public:
  TColourButton(const QString& text, std::uint32_t bgr, QWidget* parent)
      : QPushButton(text, parent), Bgr(bgr) {
    Show();
    connect(this, &QPushButton::clicked, this, [this] {
      const QColor c = QColorDialog::getColor(Colour(), this, this->text());
      if (!c.isValid()) return;
      Bgr = FromQColor(c);
      Show();
    });
  }
  std::uint32_t Bgr;

 private:
  QColor Colour() const { return ToQColor(Bgr); }
  void Show() {
    const QColor c = Colour();
    setStyleSheet(
        QString("background-color: %1; color: %2").arg(c.name(), c.lightness() > 128 ? "black" : "white"));
  }
};

}  // namespace

bool EditPreferencesDialog(QWidget* parent, TModel& model, TAppPreferences& app) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Preferences");
  auto* layout = new QVBoxLayout(&dialog);

  auto* colours = new QGroupBox("Colours", &dialog);
  auto* colourGrid = new QGridLayout(colours);
  auto* background = new TColourButton("Screen background", model.BackgroundColour, colours);
  auto* monitor = new TColourButton("Monitor lines", model.MonitorColour, colours);
  auto* labels = new TColourButton("Labels && Axes", model.LabelColour, colours);
  colourGrid->addWidget(background, 0, 0, 1, 4);
  colourGrid->addWidget(monitor, 0, 4, 1, 4);
  colourGrid->addWidget(labels, 0, 8, 1, 4);
  TColourButton* drawing[16];
  for (int k = 0; k < 16; ++k) {
    drawing[k] = new TColourButton(QString::number(k), model.Colours[static_cast<std::size_t>(k)], colours);
    drawing[k]->setToolTip(QString("Colour %1").arg(k));
    colourGrid->addWidget(drawing[k], 1 + k / 8, (k % 8) * 3 / 2, 1, 1);
  }
  layout->addWidget(colours);

  auto* form = new QFormLayout;
  auto* sbsOffset = new QSpinBox(&dialog);
  sbsOffset->setRange(-4000, 4000);
  sbsOffset->setValue(model.StereoOffset);
  auto* sbsAngle = new QDoubleSpinBox(&dialog);
  sbsAngle->setRange(-45, 45);
  sbsAngle->setDecimals(2);
  sbsAngle->setValue(model.StereoAngle * 180 / M_PI);
  form->addRow("sbs offset distance", sbsOffset);
  form->addRow("sbs offset angle", sbsAngle);
  layout->addLayout(form);

  struct TSwitch {
    const char* Caption;
    bool& Value;
  } switches[] = {{"Axes", model.ShowAxes},           {"Atom labels", model.ShowLabels},
                  {"Perspective", model.Perspective}, {"Shade cue", model.ShadeCue},
                  {"Highlights", model.Highlights},   {"Auto valency", model.AutoValency},
                  {"Auto typing", model.Autotype},    {"Superpose bonds", model.SuperposeBonds}};
  auto* switchGrid = new QGridLayout;
  QCheckBox* boxes[std::size(switches)];
  for (std::size_t k = 0; k < std::size(switches); ++k) {
    boxes[k] = new QCheckBox(switches[k].Caption, &dialog);
    boxes[k]->setChecked(switches[k].Value);
    switchGrid->addWidget(boxes[k], static_cast<int>(k / 2), static_cast<int>(k % 2));
  }
  layout->addLayout(switchGrid);

  auto* pdb = new QGroupBox("Importing Brookhaven files", &dialog);
  auto* pdbLayout = new QVBoxLayout(pdb);
  auto* pdbChoice = new QButtonGroup(pdb);
  const char* const pdbCaptions[] = {"Always import all available data", "Always display options dialog",
                                     "Prompt for whether to display dialog"};
  for (int k = 0; k < 3; ++k) {
    auto* radio = new QRadioButton(pdbCaptions[k], pdb);
    radio->setChecked(app.BrookhavenFiles == k + 1);
    pdbChoice->addButton(radio, k + 1);
    pdbLayout->addWidget(radio);
  }
  auto* findBonds = new QCheckBox("Find bonds when a PDB file opens", pdb);
  findBonds->setChecked(app.FindBondsInPdbFiles);
  pdbLayout->addWidget(findBonds);
  layout->addWidget(pdb);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  if (dialog.exec() != QDialog::Accepted) return false;
  model.BackgroundColour = background->Bgr;
  model.MonitorColour = monitor->Bgr;
  model.LabelColour = labels->Bgr;
  for (int k = 0; k < 16; ++k) model.SetColour(k, drawing[k]->Bgr);
  model.StereoOffset = sbsOffset->value();
  model.StereoAngle = sbsAngle->value() * M_PI / 180;
  for (std::size_t k = 0; k < std::size(switches); ++k) switches[k].Value = boxes[k]->isChecked();
  if (pdbChoice->checkedId() > 0) app.BrookhavenFiles = pdbChoice->checkedId();
  app.FindBondsInPdbFiles = findBonds->isChecked();
  return true;
}
