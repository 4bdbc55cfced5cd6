#pragma once
// The main frame window: one model window at a time, its menus in the menu bar, and the
// tool modes in a Tools menu.

#include <QMainWindow>
#include <QString>

class QActionGroup;
class TVEXAScreen;

class TVEXAFront : public QMainWindow {
  Q_OBJECT
 public:
  explicit TVEXAFront(QWidget* parent = nullptr);
  // Opens a model file in a new model window; false when it could not be read.
  bool OpenModelFile(const QString& fileName);
  TVEXAScreen* Screen() const { return Window; }

 private:
  void ShowScreen(TVEXAScreen* screen);
  void NewModel();
  void AskOpen();

  TVEXAScreen* Window = nullptr;
  QActionGroup* ToolActions = nullptr;
};
