#pragma once
// "Charge distribution scale": the range of the charge colour scale of a model window,
// beside the range of its atoms' charges. It stays on top and applies with "Apply".

#include <QDialog>

class QLineEdit;
class TVEXAScreen;

class TChargeScaleDialog : public QDialog {
  Q_OBJECT
 public:
  // For the window's model, showing its present scale.
  explicit TChargeScaleDialog(TVEXAScreen& window);

  QLineEdit *DisplayMax, *DisplayMin, *AtomMax, *AtomMin;
  // Takes the display values as the scale; a maximum below the minimum puts both back.
  void Apply();

 private:
  TVEXAScreen& Window;
};
