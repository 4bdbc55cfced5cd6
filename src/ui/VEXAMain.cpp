#include "ui/VEXAMain.h"

#include <QFileInfo>
#include <QLabel>

#include "files/homedir.h"
#include "files/openmodel.h"
#include "files/viewsettings.h"
#include "model/formula.h"
#include "model/molecule.h"
#include "ui/modelview.h"
#include "ui/qthost.h"
#include "ui/qtsettings.h"

TVEXAFront::TVEXAFront(QWidget* parent) : QMainWindow(parent), Content(new QLabel(this)) {
  setWindowTitle("Vexa");
  Content->setAlignment(Qt::AlignCenter);
  Content->setText(tr("No model open"));
  setCentralWidget(Content);
  resize(800, 600);
}

void TVEXAFront::OpenModelFile(const QString& fileName) {
  TQtHost host(this);
  auto* view = new TModelView(this);
  TModel& model = view->Model;
  TQtSettings settings;
  LoadViewSettings(model, HomeFile("VEXAVIEW.FIG"), settings);
  model.BuildPalette();
  if (::OpenModelFile(model, fileName.toStdString(), host, true) != orOpened) {
    delete view;  // the reason has been shown
    return;
  }
  model.SetStyle(3, true);  // ball and stick
  model.SetViewport({0, 0, width(), height()});
  model.FitToWindow(afHidden | afAnyDeleted);
  model.SetRotationCentre(ExcludeAfterEdit);
  setWindowTitle(tr("Vexa - %1 (%2 atoms, %3)")
                     .arg(fileName)
                     .arg(model.AtomCount)
                     .arg(QString::fromStdString(MolecularFormula(model))));
  setCentralWidget(view);  // the previous view or label goes with it
  View = view;
  Content = nullptr;
}
