// vexa: the desktop program.

#include <csignal>

#include <QApplication>
#include <QMessageBox>

#include "base/homedir.h"
#include "base/ioerror.h"
#include "base/msgconst.h"
#include "base/privatedir.h"
#include "model/elemdata.h"
#include "render/spheretemplates.h"
#include "ui/mainframe.h"
#include "ui/qtsettings.h"

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported, instead of killing the program
  // with a half-written temporary left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexa");
  QApplication::setApplicationDisplayName("Vexa");
  QApplication::setWindowIcon(QIcon(":/icons/vexa.svg"));

  // Start-up: the element data (without which nothing can be shown), read from the home
  // directory and handed to the frame, and the renderer's tables; the frame then sets the
  // tool mode and loads the recent files.
  TFigData fig;
  const std::string figFile = HomeFile("VEXA.FIG");
  std::string problem;
  if (int err = ReadFigFile(figFile, fig, &problem)) {
    QMessageBox::critical(
        nullptr, "Vexa",
        QString("Vexa cannot start: the data file %1 could not be read (%2).")
            .arg(QString::fromStdString(figFile),
                 problem.empty() ? QString(IOErrorText(err)) : QString::fromStdString(problem)));
    return 1;
  }
  for (int k = 1; k <= 8; ++k) SphereTemplate(k);
  // Temporary files that a crashed or killed Vexa left in the private folder.
  RemoveStalePrivateFiles();

  TQtSettings settings;
  TVEXAFront front(settings, fig);
  front.SetCommandLineFiles(QApplication::arguments().mid(1));
  front.show();
  return QApplication::exec();
}
