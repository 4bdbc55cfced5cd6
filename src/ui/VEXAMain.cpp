#include "ui/VEXAMain.h"

#include <QFileInfo>
#include <QLabel>

#include "model/elemdata.h"

TVEXAFront::TVEXAFront(QWidget* parent) : QMainWindow(parent), Content(new QLabel(this)) {
  setWindowTitle("Vexa");
  Content->setAlignment(Qt::AlignCenter);
  Content->setText(tr("No model open"));
  setCentralWidget(Content);
  resize(800, 600);
}

void TVEXAFront::OpenModelFile(const QString& fileName) {
  QFileInfo info(fileName);
  if (!info.isReadable()) {
    Content->setText(tr("Cannot read %1").arg(fileName));
    return;
  }
  Content->setText(tr("%1\n%2 bytes").arg(info.fileName()).arg(info.size()));
}
