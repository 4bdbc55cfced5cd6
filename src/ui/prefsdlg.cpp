/*
 * Builds the preferences form from the model's and the application's present values, runs it
 * modally and writes the values back only after OK. The controls work on copies: a colour button
 * changes just its own Bgr, and a cancelled dialog returns before the first assignment. The
 * controls belong to a dialog on the stack, so their values have to be read before the function
 * returns. The caller learns from the result whether anything may have changed.
 */
#include "ui/prefsdlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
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
#include "ui/dialogparts.h"
#include "ui/qtcanvas.h"

namespace {

// A button showing a colour (0xBBGGRR) that opens the colour dialog when pressed.
class TColourButton : public QPushButton {
 public:
  // Show runs at once so that the button opens in its starting colour, and again after each pick.
  // The slot has this as context, so the connection ends with the button.
  TColourButton(const QString& text, std::uint32_t bgr, QWidget* parent)
      : QPushButton(text, parent), Bgr(bgr) {
    Show();
    connect(this, &QPushButton::clicked, this, [this] {
      const QColor c = QColorDialog::getColor(Colour(), this, this->text());
      // A cancelled colour dialog returns an invalid colour; the old Bgr then stays.
      if (!c.isValid()) return;
      Bgr = FromQColor(c);
      Show();
    });
  }
  // Read by the dialog function after OK; 0xBBGGRR as in the model.
  std::uint32_t Bgr;

 private:
  QColor Colour() const { return ToQColor(Bgr); }
  void Show() {
    const QColor c = Colour();
    // The caption turns black on light colours and white on dark ones: grey 0xC0C0C0 has lightness
    // 192 and gets black.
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
  // The doubled ampersand shows as one; a single one would mark a shortcut key.
  auto* labels = new TColourButton("Labels && Axes", model.LabelColour, colours);
  colourGrid->addWidget(background, 0, 0, 1, 4);
  colourGrid->addWidget(monitor, 0, 4, 1, 4);
  colourGrid->addWidget(labels, 0, 8, 1, 4);
  TColourButton* drawing[16];
  for (int k = 0; k < 16; ++k) {
    drawing[k] = new TColourButton(QString::number(k), model.Colours[static_cast<std::size_t>(k)], colours);
    drawing[k]->setToolTip(QString("Colour %1").arg(k));
    // Two rows of eight: k = 10 goes to row 2, column 2 * 3 / 2 = 3. The integer division gives
    // columns 0, 1, 3, 4, 6, 7, 9 and 10, within the twelve the buttons above span.
    colourGrid->addWidget(drawing[k], 1 + k / 8, (k % 8) * 3 / 2, 1, 1);
  }
  layout->addWidget(colours);

  auto* form = new QFormLayout;
  auto* sbsOffset = new QSpinBox(&dialog);
  // The range comes before the value, since a spin box clamps to its present range, by default 0
  // to 99.
  sbsOffset->setRange(-4000, 4000);
  sbsOffset->setValue(model.StereoOffset);
  auto* sbsAngle = new QDoubleSpinBox(&dialog);
  sbsAngle->setRange(-45, 45);
  sbsAngle->setDecimals(2);
  // The model keeps radians and the box shows degrees with two decimals: 0.1 shows as 5.73.
  sbsAngle->setValue(model.StereoAngle * 180 / M_PI);
  form->addRow("sbs offset distance", sbsOffset);
  form->addRow("sbs offset angle", sbsAngle);
  layout->addLayout(form);

  const TSwitchGrid switches(dialog, {{"Axes", model.ShowAxes},
                                      {"Atom labels", model.ShowLabels},
                                      {"Perspective", model.Perspective},
                                      {"Shade cue", model.ShadeCue},
                                      {"Highlights", model.Highlights},
                                      {"Auto valency", model.AutoValency},
                                      {"Auto typing", model.Autotype},
                                      {"Superpose bonds", model.SuperposeBonds}});
  layout->addLayout(switches.Layout);

  auto* pdb = new QGroupBox("Importing Brookhaven files", &dialog);
  auto* pdbLayout = new QVBoxLayout(pdb);
  auto* pdbChoice = new QButtonGroup(pdb);
  const char* const pdbCaptions[] = {"Always import all available data", "Always display options dialog",
                                     "Prompt for whether to display dialog"};
  for (int k = 0; k < 3; ++k) {
    auto* radio = new QRadioButton(pdbCaptions[k], pdb);
    // BrookhavenFiles counts from 1, as do the button ids; a value outside 1 to 3 leaves all three
    // unchecked.
    radio->setChecked(app.BrookhavenFiles == k + 1);
    pdbChoice->addButton(radio, k + 1);
    pdbLayout->addWidget(radio);
  }
  auto* findBonds = new QCheckBox("Find bonds when a PDB file opens", pdb);
  findBonds->setChecked(app.FindBondsInPdbFiles);
  pdbLayout->addWidget(findBonds);
  layout->addWidget(pdb);

  AddOkCancel(dialog, layout);

  if (dialog.exec() != QDialog::Accepted) return false;
  model.BackgroundColour = background->Bgr;
  model.MonitorColour = monitor->Bgr;
  model.LabelColour = labels->Bgr;
  for (int k = 0; k < 16; ++k) model.SetColour(k, drawing[k]->Bgr);
  model.StereoOffset = sbsOffset->value();
  model.StereoAngle = sbsAngle->value() * M_PI / 180;
  switches.Apply();
  // checkedId is -1 when no button is checked; the old setting is then kept.
  if (pdbChoice->checkedId() > 0) app.BrookhavenFiles = pdbChoice->checkedId();
  app.FindBondsInPdbFiles = findBonds->isChecked();
  return true;
}
