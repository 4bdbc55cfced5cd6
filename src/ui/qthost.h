#pragma once
// The desktop program's host: Qt message boxes, questions, status bar and busy cursor.

#include <QPointer>
#include <QStatusBar>
#include <QWidget>

#include "base/host.h"

class TQtHost : public THost {
 public:
  // Boxes are parented to window; status texts go to statusBar when there is one.
  explicit TQtHost(QWidget* window = nullptr, QStatusBar* statusBar = nullptr)
      : Window(window), StatusBar(statusBar) {}

  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override;
  TAnswer Ask(const std::string& caption, const std::string& text, bool withCancel) override;
  bool Confirm(const std::string& caption, const std::string& text) override;
  bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) override;
  void SetStatusText(const std::string& text) override;
  void SetBusy(bool busy) override;
  void ProcessEvents() override;

  // Message texts break lines with "\r".
  static QString ToQt(const std::string& text);

 private:
  QPointer<QWidget> Window;
  QPointer<QStatusBar> StatusBar;
};
