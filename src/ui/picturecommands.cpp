// The window's picture on paper, in files and on the clipboard. Export and the clipboard
// take the picture as the window shows it; printing and export at a chosen size render it
// afresh, a tile at a time, with the window's view scaled to the larger picture, so a
// page at printer resolution never needs a page-sized depth buffer.

#include <fmt/core.h>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include "base/host.h"
#include "base/ioerror.h"
#include "render/picture.h"
#include "ui/commands.h"
#include "ui/mainframe.h"
#include "ui/modelwindow.h"
#include "ui/qtcanvas.h"

namespace {

const char* const ExportFilter = "Bitmap Files (*.bmp);;JPEG Files (*.jpg);;PNG Files (*.png)";

// Writes picture to name by its extension: JPEG, PNG, or else a Windows bitmap. Returns 0
// or an I/O error code; an old file is replaced only by a complete new one.
int SavePicture(const QString& name, const QImage& picture) {
  const QString extension = QFileInfo(name).suffix().toLower();
  if (extension == "png") {
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return ioAccessDenied;
    return picture.save(&file, "PNG") && file.commit() ? 0 : ioWriteFailed;
  }
  const QImage bgr = picture.convertToFormat(QImage::Format_BGR888);
  const TPictureView view{bgr.constBits(), bgr.width(), bgr.height(), static_cast<int>(bgr.bytesPerLine())};
  const std::string file = name.toStdString();
  return extension == "jpg" || extension == "jpeg" ? WriteJpeg(file, view) : WriteBmp(file, view);
}

void ExportPicture(TVEXAScreen& w, const QImage& picture) {
  QString name = w.Dialogs.FileName(&w, "Save Molecule", ExportFilter, true);
  if (name.isEmpty()) return;
  const QString extension = QFileInfo(name).suffix().toLower();
  if (extension.isEmpty()) {
    name += ".bmp";
  } else if (!QStringList{"bmp", "jpg", "jpeg", "png"}.contains(extension)) {
    // A typed name such as "model.mol" must not turn a model file into a picture.
    w.Host->ShowMessage("Export",
                        fmt::format("\"{}\" was not written: a picture is saved as .bmp, .jpg or .png.",
                                    QFileInfo(name).fileName().toStdString()),
                        TMsgIcon::Error);
    return;
  }
  if (const int error = SavePicture(name, picture); error != 0)
    w.Host->ShowMessage(
        "Export",
        fmt::format("The picture could not be written to \"{}\": {}", name.toStdString(), IOErrorText(error)),
        TMsgIcon::Error);
}

void Export(TVEXAScreen& w) { ExportPicture(w, w.Picture()); }

void ExportAtSize(TVEXAScreen& w) {
  QSize size = w.Picture().size() * 4;
  if (!w.Dialogs.PictureSize(&w, size) || size.isEmpty()) return;
  ExportPicture(w, w.PictureAtSize(size));
}

void CopyToClipboard(TVEXAScreen& w) { QGuiApplication::clipboard()->setImage(w.Picture()); }

void Print(TVEXAScreen& w) {
  QPrinter printer(QPrinter::HighResolution);
  if (w.Dialogs.PrintSetup(&w, printer)) w.PrintTo(printer);
}

void PrintPreview(TVEXAScreen& w) {
  QPrinter printer(QPrinter::HighResolution);
  QPrintPreviewDialog preview(&printer, &w);
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &w, [&w](QPrinter* p) { w.PrintTo(*p); });
  preview.exec();
}

const TScreenCommands PictureCommands({
    {"file.print", Print},
    {"file.print-preview", PrintPreview},
    {"file.export", Export},
    {"file.export-at-size", ExportAtSize},
    {"edit.copy-to-clipboard", CopyToClipboard},
});

const TFrameCommands PictureFrameCommands({
    {"print",
     [](TVEXAFront& f) {
       if (TVEXAScreen* w = f.ActiveScreen()) Print(*w);
     },
     true},
});

}  // namespace

bool AskPrintSetup(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool AskPictureSize(QWidget* parent, QSize& size) {
  const QSize window = size / 4;
  bool ok = false;
  const int width =
      QInputDialog::getInt(parent, "Export at size",
                           QString("Width in pixels (the window is %1 x %2; the height keeps its shape):")
                               .arg(window.width())
                               .arg(window.height()),
                           size.width(), 16, 16384, 1, &ok);
  if (!ok || window.width() <= 0) return false;
  size = QSize(width,
               std::max(1, static_cast<int>(std::lround(double(width) * window.height() / window.width()))));
  return true;
}

QImage TVEXAScreen::Picture() {
  RenderIfDue();
  return WrapPicture(Model).copy();
}

QImage TVEXAScreen::PictureAtSize(QSize size) {
  RenderIfDue();  // the window's view is up to date
  if (Model.Painting || size.isEmpty()) return {};
  QImage picture = PaintPictureAtSize(Model, size.width(), size.height(), devicePixelRatioF());
  Redraw();
  return picture;
}

void TVEXAScreen::PrintTo(QPrinter& printer) {
  RenderIfDue();
  TModel& m = Model;
  if (m.Painting) return;
  QPainter painter;
  if (!painter.begin(&printer)) {
    Host->ShowMessage("Print", "The printer could not be started.", TMsgIcon::Error);
    return;
  }
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const TViewRect rect =
      TModel::PrintRect(m.Viewport.Width(), m.Viewport.Height(), page.width(), page.height());
  const TModel::TSavedView window = m.SaveView();
  m.SetPictureSize(rect.Width(), rect.Height());
  PaintTiles(m, painter, 0xFFFFFF, PaletteWhite);  // on white paper
  painter.end();
  m.RestoreView(window);
  Redraw();
}
