/*
 * Answers the program's requests to the user with modal Qt boxes, and passes status texts, the
 * busy cursor and event handling on to Qt. Captions and messages of the boxes go through ToQt, and
 * the message and question boxes hold a TNormalCursor while they run. Qt keeps override cursors on
 * a stack, so each SetBusy(true) needs its own SetBusy(false).
 */
#include "ui/qthost.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// While a box is up during busy work (a check that asks about each bond), the pointer is
// the normal one again.
class TNormalCursor {
 public:
  // Busy records whether an arrow was pushed, so that the destructor pops just that one and the
  // wait cursor below it returns.
  TNormalCursor() : Busy(QApplication::overrideCursor() != nullptr) {
    if (Busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~TNormalCursor() {
    if (Busy) QApplication::restoreOverrideCursor();
  }
  // A copy would pop the cursor a second time.
  TNormalCursor(const TNormalCursor&) = delete;
  TNormalCursor& operator=(const TNormalCursor&) = delete;

 private:
  bool Busy;
};

}  // namespace

QString TQtHost::ToQt(const std::string& text) {
  QString s = QString::fromStdString(text);
  // The pair goes first; otherwise "\r\n" would become two line breaks.
  s.replace("\r\n", "\n");
  s.replace('\r', '\n');
  return s.trimmed();
}

void TQtHost::ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) {
  QMessageBox::Icon qtIcon = icon == TMsgIcon::Error     ? QMessageBox::Critical
                             : icon == TMsgIcon::Warning ? QMessageBox::Warning
                                                         : QMessageBox::Information;
  QMessageBox box(qtIcon, ToQt(caption), ToQt(text), QMessageBox::Ok, Window);
  TNormalCursor pointer;
  box.exec();
}

TAnswer TQtHost::Ask(const std::string& caption, const std::string& text, bool withCancel) {
  auto buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  TNormalCursor pointer;
  auto answer = QMessageBox::question(Window, ToQt(caption), ToQt(text), buttons);
  if (answer == QMessageBox::Yes) return TAnswer::Yes;
  if (answer == QMessageBox::No) return TAnswer::No;
  // Whatever is neither Yes nor No counts as Cancel, even when withCancel is false.
  return TAnswer::Cancel;
}

bool TQtHost::Confirm(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Question, ToQt(caption), ToQt(text), QMessageBox::Ok | QMessageBox::Cancel,
                  Window);
  TNormalCursor pointer;
  return box.exec() == QMessageBox::Ok;
}

bool TQtHost::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  bool ok = false;
  QString text = QInputDialog::getText(Window, ToQt(caption), ToQt(prompt), QLineEdit::Normal,
                                       QString::fromStdString(value), &ok);
  // On cancel the caller's value stays as it was.
  if (ok) value = text.toStdString();
  return ok;
}

void TQtHost::SetStatusText(const std::string& text) {
  // The QPointer turns null when the status bar is destroyed.
  if (StatusBar) StatusBar->showMessage(QString::fromStdString(text));
}

void TQtHost::SetBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

// Handlers run inside this call, so state may have changed when it returns.
void TQtHost::ProcessEvents() { QApplication::processEvents(); }
