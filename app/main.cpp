// vexa: the desktop program.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "files/homedir.h"
#include "files/ioerror.h"
#include "files/msgconst.h"
#include "model/elemdata.h"
#include "ui/VEXAMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexa");
  QApplication::setApplicationDisplayName("Vexa");

  InitHomeDirectory();
  MessageFileName = HomeFile("VEXA.MSG");
  const std::string fig = HomeFile("VEXA.FIG");
  if (int err = ReadFigFile(fig)) {
    QMessageBox::critical(nullptr, "Vexa",
                          QString("Vexa cannot start: the data file %1 could not be read (%2).")
                              .arg(QString::fromStdString(fig), IOErrorText(err)));
    return 1;
  }

  TVEXAFront front;
  front.show();
  const QStringList files = QApplication::arguments().mid(1);
  QTimer::singleShot(0, &front, [&front, files] {
    for (const QString& f : files) front.OpenModelFile(f);
  });
  return QApplication::exec();
}
