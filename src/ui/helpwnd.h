#pragma once
// The help window: the manual's HTML pages in a browser with back, forward and contents.

#include <QMainWindow>

class QTextBrowser;

class THelpWindow : public QMainWindow {
  Q_OBJECT
 public:
  THelpWindow(const QString& indexFile, QWidget* parent = nullptr);
  QTextBrowser* Browser() const { return Pages; }

 private:
  QTextBrowser* Pages;
};
