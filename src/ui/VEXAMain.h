#pragma once
// The main frame window.

#include <QMainWindow>
#include <QString>

class QLabel;
class TModelView;

class TVEXAFront : public QMainWindow {
  Q_OBJECT
 public:
  explicit TVEXAFront(QWidget* parent = nullptr);
  // Opens a model file given on the command line.
  void OpenModelFile(const QString& fileName);

 private:
  QLabel* Content;
  TModelView* View = nullptr;
};
