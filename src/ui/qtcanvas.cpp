/*
 * Joins the model's own pixel buffer to Qt, for the window, for printing and for pictures of a
 * chosen size. PaintModel draws the scene into that buffer and then the overlays over it through a
 * TQtCanvas, while PaintTiles copies the scene out tile by tile and draws the overlays once at the
 * end. Both hold model.Painting set while they work; PaintModel and PaintPictureAtSize refuse to
 * start when it is already set, but PaintTiles leaves that check to its caller.
 */
#include "ui/qtcanvas.h"

#include <cmath>

#include <QFontMetrics>
#include <QVector>

#include "document/model.h"

namespace {

// The QImage format has to match the buffer's byte layout exactly, as the pixels are not
// converted.
QImage::Format QtFormat(TPixelFormat f) {
  switch (f) {
    case pf24:
      return QImage::Format_BGR888;
    case pf16:
      return QImage::Format_RGB555;
    case pf8:
      return QImage::Format_Indexed8;
  }
  return QImage::Format_BGR888;
}

}  // namespace

// The image neither owns nor copies the pixels, so painting on it changes the buffer, and it must
// not outlive or survive a reallocation of b.Pixels. Keep a picture with copy(), as
// TVEXAScreen::Picture does.
QImage WrapPicture(TModel& model) {
  T3Dbuffer& b = model.Buffer;
  QImage image(b.Pixels.data(), std::max(model.Viewport.Width(), 0), std::max(model.Viewport.Height(), 0),
               b.Stride, QtFormat(b.Format));
  if (b.Format == pf8) {
    QVector<QRgb> table;
    // Palette entries hold no alpha; without 0xFF on top they would be fully transparent.
    for (std::uint32_t rgb : model.Palette) table.push_back(0xFF000000u | rgb);
    image.setColorTable(table);
  }
  return image;
}

// Own is declared before Painter in the class, so the painter exists when the reference is bound
// to it.
TQtCanvas::TQtCanvas(QImage& image) : Own(std::make_unique<QPainter>(&image)), Painter(*Own) {}

// Own stays empty here: the caller's painter is not ended by the canvas and has to outlive it.
TQtCanvas::TQtCanvas(QPainter& painter) : Painter(painter) {}

void TQtCanvas::SetFont(const std::string& name, int pointSize) {
  QFont font(QString::fromStdString(name));
  // Qt rejects point sizes of zero or less.
  font.setPointSize(std::max(pointSize, 1));
  Painter.setFont(font);
}

TTextExtent TQtCanvas::MeasureText(const std::string& text) {
  // Uses the same flags and room as DrawText, so the measured extent matches the background that
  // DrawText fills.
  const QRect r = Painter.fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), Qt::TextExpandTabs,
                                                     QString::fromStdString(text));
  return {r.width(), r.height()};
}

void TQtCanvas::DrawText(int x, int y, const std::string& text, std::uint32_t colour, bool transparent,
                         std::uint32_t background) {
  const QString s = QString::fromStdString(text);
  const QRect r = Painter.fontMetrics().boundingRect(QRect(x, y, 100000, 100000), Qt::TextExpandTabs, s);
  if (!transparent) Painter.fillRect(r, ToQColor(background));
  Painter.setPen(ToQColor(colour));
  Painter.drawText(r, Qt::TextExpandTabs, s);
}

void TQtCanvas::DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour) {
  Painter.setPen(ToQColor(colour));
  Painter.drawLine(x1, y1, x2, y2);
}

void TQtCanvas::FillRect(int left, int top, int right, int bottom, std::uint32_t colour) {
  // right and bottom are exclusive, whereas QRect includes both corners: left 10 and right 20 fill
  // the 10 columns 10 to 19.
  Painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), ToQColor(colour));
}

// Red is the low byte: 0xFF8000 gives red 0, green 128, blue 255.
QColor ToQColor(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::uint32_t FromQColor(const QColor& c) {
  return static_cast<std::uint32_t>(c.red() | c.green() << 8 | c.blue() << 16);
}

namespace {

// Text sizes in points follow the image's resolution: a picture of a dense screen, or one
// larger than the window, has more pixels to the inch.
void SetTextResolution(QImage& image, double pixelsPerScreenPixel) {
  // 96 dots per inch is 3780 per metre; a ratio of 2 gives 7559. Both callers set it before a
  // painter opens on the image.
  const int dotsPerMeter = static_cast<int>(std::lround(96 / 0.0254 * pixelsPerScreenPixel));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
}

// A picture in memory takes tiles of this edge (about 5 MB of image and depth buffer):
// each tile draws the whole scene again, so fewer tiles are faster.
constexpr int PictureTileEdge = 1024;

}  // namespace

void PaintModel(TModel& model, double pixelRatio) {
  if (model.Painting) return;
  model.Painting = true;
  model.DrawPicture(model.BackgroundRgb(), PaletteBackground);
  QImage image = WrapPicture(model);
  SetTextResolution(image, pixelRatio);
  {
    // The inner scope ends the painter before Painting is cleared.
    TQtCanvas canvas(image);
    model.DrawOverlays(canvas, model.Viewport);
  }
  model.Painting = false;
}

void PaintTiles(TModel& model, QPainter& painter, std::uint32_t background, std::uint8_t backgroundIndex,
                int tile) {
  model.Painting = true;
  // Each tile is drawn to its place within the callback, because the next one reuses the model's
  // buffer.
  model.RenderTiles(tile, background, backgroundIndex,
                    [&](int x, int y, int, int) { painter.drawImage(x, y, WrapPicture(model)); });
  {
    TQtCanvas canvas(painter);
    canvas.PaperRgb = background;
    model.DrawOverlays(canvas, model.Viewport);
  }
  model.Painting = false;
}

QImage PaintPictureAtSize(TModel& model, int width, int height, double pixelRatio) {
  if (model.Painting || width <= 0 || height <= 0) return {};
  QImage picture(width, height, QImage::Format_BGR888);
  if (picture.isNull()) return {};  // no memory for it
  // Taken before SetPictureSize changes the view: a viewport 600 high and a picture 2400 high give
  // k = 4, so text grows fourfold.
  const double k = model.Viewport.Height() > 0 ? double(height) / model.Viewport.Height() : 1.0;
  SetTextResolution(picture, pixelRatio * k);
  const TModel::TSavedView view = model.SaveView();
  model.SetPictureSize(width, height);
  {
    QPainter painter(&picture);
    // The painter has to end before the picture is returned, and the view is restored only after
    // the last overlay is drawn.
    PaintTiles(model, painter, model.BackgroundRgb(), PaletteBackground, PictureTileEdge);
  }
  model.RestoreView(view);
  return picture;
}
