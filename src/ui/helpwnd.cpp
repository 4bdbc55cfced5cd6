/*
 * Shows the manual in a separate top-level window: a text browser fills it, the tool bar buttons
 * act directly on the browser's history, and a short notice naming the file takes the manual's
 * place when the index is missing.
 */
#include "ui/helpwnd.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

THelpWindow::THelpWindow(const QString& indexFile, QWidget* parent)
    : QMainWindow(parent, Qt::Window), Pages(new QTextBrowser(this)) {
  setWindowTitle("Vexa Help");
  setCentralWidget(Pages);
  // Links to web addresses open in the system's browser instead of replacing the manual page.
  Pages->setOpenExternalLinks(true);
  QToolBar* bar = addToolBar("Navigation");
  bar->addAction(QIcon::fromTheme("go-previous"), "Back", Pages, &QTextBrowser::backward);
  bar->addAction(QIcon::fromTheme("go-next"), "Forward", Pages, &QTextBrowser::forward);
  bar->addAction(QIcon::fromTheme("go-home"), "Contents", Pages, &QTextBrowser::home);
  if (QFileInfo::exists(indexFile))
    Pages->setSource(QUrl::fromLocalFile(indexFile));
  else
    Pages->setHtml(QString("<p>The manual was not found: %1 is missing.</p>").arg(indexFile.toHtmlEscaped()));
  resize(760, 640);
}
