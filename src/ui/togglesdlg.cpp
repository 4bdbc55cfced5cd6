/*
 * Runs a modal dialog over the minimizer settings: stored values are turned into button ids and
 * control values, and after OK the ids are turned back into stored values. Several settings are
 * coarser in the dialog than in storage, so OK can change a value the user did not touch. Cancel
 * returns before the first assignment.
 */
#include "ui/togglesdlg.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "document/model.h"
#include "files/preferences.h"
#include "ui/dialogparts.h"

bool EditMinimizerToggles(QWidget* parent, TModel& model, TAppPreferences& app) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Minimizer Toggles");
  auto* layout = new QVBoxLayout(&dialog);

  // Two flags make one choice, and the every-change flag wins when both are set.
  const int updating = app.UpdateEveryChange ? 2 : app.UpdateEveryIteration ? 1 : 0;
  QButtonGroup* output =
      RadioBox(dialog, layout, "Screen output",
               {{"Show every iteration", 1}, {"No screen output", 0}, {"Show every change", 2}}, updating);
  // Button ids only; what is stored is the unit's name, and any name other than "kJ/mol" shows as
  // kcal/mol.
  enum { Kj, Kcal };
  QButtonGroup* units = RadioBox(dialog, layout, "Units", {{"kJ/mol", Kj}, {"kcal/mol", Kcal}},
                                 app.EnergyUnits == "kJ/mol" ? Kj : Kcal);
  enum { Normal, Tight, Lax };
  // The limits lie between the three values stored on OK: 0.1 is above 0.04 (lax), 0.01 is above
  // 0.004 (normal), 0.001 is below both (tight). A stored 0.02 shows as normal and becomes 0.01 on
  // OK.
  const int convergence = app.ConvergenceCriterion > 0.04    ? Lax
                          : app.ConvergenceCriterion > 0.004 ? Normal
                                                             : Tight;
  QButtonGroup* criterion = RadioBox(
      dialog, layout, "Convergence",
      {{"Normal convergence", Normal}, {"Tight convergence", Tight}, {"Lax convergence", Lax}}, convergence);
  QButtonGroup* charges =
      RadioBox(dialog, layout, "Charges", {{"Calculate charges", 0}, {"Import charges", 1}},
               model.ImportCharges ? 1 : 0);

  const TSwitchGrid switches(dialog, {{"VEXA.LOG", app.Logging},
                                      {"Space hunting", app.Spacehunt},
                                      {"Bond", app.BondsCalc},
                                      {"Angles", app.AtomsCalc},
                                      {"Torsions", app.TorsionCalc},
                                      {"Van der Waals", app.VdwCalc},
                                      {"Charges", app.ChargeCalc},
                                      {"Graph", app.ShowGraph}});
  layout->addLayout(switches.Layout);

  auto* form = new QFormLayout;
  auto* dielectric = new QDoubleSpinBox(&dialog);
  dielectric->setRange(0.01, 1000.0);  // the charge energy divides by it
  dielectric->setDecimals(2);
  // Set after the range and decimals, which clamp and round it: 0 shows as 0.01, and 500 would be
  // cut to the spin box's default maximum if the range came later.
  dielectric->setValue(app.DielectricConstant);
  form->addRow("Dielectric :", dielectric);
  // The items in the order of the stored values: 0 automatic, 1 search, 2 L-BFGS.
  auto* method = new QComboBox(&dialog);
  method->addItems({"Automatic", "Search", "L-BFGS"});
  // A stored number outside 0 to 2 falls back to automatic.
  method->setCurrentIndex(app.MinimiserMethod >= 0 && app.MinimiserMethod <= 2 ? app.MinimiserMethod : 0);
  method->setToolTip("Automatic: the search for small models, L-BFGS for large ones");
  form->addRow("Method :", method);
  layout->addLayout(form);

  AddOkCancel(dialog, layout);
  if (dialog.exec() != QDialog::Accepted) return false;

  // Every change (2) sets both flags, every iteration (1) only this one, no output (0) neither,
  // which matches how they are read above.
  app.UpdateEveryIteration = output->checkedId() > 0;
  app.UpdateEveryChange = output->checkedId() == 2;
  const bool kj = units->checkedId() == Kj;
  app.EnergyUnits = kj ? "kJ/mol" : "kcal/mol";
  // Has to change together with the unit's name: 4.1868 kJ to the kcal, or 1 when energies stay in
  // kcal.
  app.ScaleFactor = kj ? 4.1868 : 1.0;
  app.ConvergenceCriterion = criterion->checkedId() == Lax     ? 0.1
                             : criterion->checkedId() == Tight ? 0.001
                                                               : 0.01;
  model.ImportCharges = charges->checkedId() == 1;
  switches.Apply();
  app.MinimiserMethod = method->currentIndex();
  app.DielectricConstant = dielectric->value();
  return true;
}
