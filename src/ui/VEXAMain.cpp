#include "ui/VEXAMain.h"

#include <QFileInfo>
#include <QLabel>

#include "files/openmodel.h"
#include "model/formula.h"
#include "model/molecule.h"
#include "ui/qthost.h"

TVEXAFront::TVEXAFront(QWidget* parent) : QMainWindow(parent), Content(new QLabel(this)) {
  setWindowTitle("Vexa");
  Content->setAlignment(Qt::AlignCenter);
  Content->setText(tr("No model open"));
  setCentralWidget(Content);
  resize(800, 600);
}

void TVEXAFront::OpenModelFile(const QString& fileName) {
  TQtHost host(this);
  TMolecule model;
  if (::OpenModelFile(model, fileName.toStdString(), host, true) != orOpened) {
    Content->setText(tr("%1 could not be opened").arg(QFileInfo(fileName).fileName()));
    return;
  }
  Content->setText(tr("%1\n%2 atoms, %3 bonds\n%4")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(model.AtomCount)
                       .arg(model.BondCount)
                       .arg(QString::fromStdString(MolecularFormula(model))));
}
