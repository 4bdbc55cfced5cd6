#pragma once
// The overlays' canvas in Qt: a QPainter drawing straight onto a QImage that wraps the
// renderer's pixels, so the picture is never copied between the 3-D drawing and the 2-D.

#include <QImage>
#include <QPainter>
#include <memory>

#include "render/canvas.h"

class TModel;

// The model's colours (0xBBGGRR, red in the low byte) as Qt colours, and back.
QColor ToQColor(std::uint32_t bgr);
std::uint32_t FromQColor(const QColor& colour);

// A QImage over the model's picture (its viewport's part), in the renderer's format.
QImage WrapPicture(TModel& model);

class TQtCanvas : public TCanvas {
 public:
  explicit TQtCanvas(QImage& image);
  // Draws through a painter that is already at work (a printer's).
  explicit TQtCanvas(QPainter& painter);
  void SetFont(const std::string& name, int pointSize) override;
  TTextExtent MeasureText(const std::string& text) override;
  void DrawText(int x, int y, const std::string& text, std::uint32_t colour, bool transparent,
                std::uint32_t background) override;
  void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour) override;
  void FillRect(int left, int top, int right, int bottom, std::uint32_t colour) override;

 private:
  std::unique_ptr<QPainter> Own;
  QPainter& Painter;
};

// A picture and its overlays, as the window shows it: background, atom typing when the
// model's Autotype is on, the 3-D scene and the overlays, into the model's own image.
// pixelRatio: device pixels per screen point (2 on a dense screen), for the text sizes.
void PaintModel(TModel& model, double pixelRatio = 1.0);

// Renders the model's picture at the size of its viewport through painter in square
// tiles, then draws its overlays; the caller has set the view for the picture (see
// TModel::SetPictureSize) and restores it afterwards. background is 0xRRGGBB, or the
// palette entry backgroundIndex in palette mode. Printers take tiles of 504 pixels.
void PaintTiles(TModel& model, QPainter& painter, std::uint32_t background, std::uint8_t backgroundIndex,
                int tile = 504);
// The picture at width x height of what the present view shows, rendered afresh in tiles
// (no picture-sized depth buffer), with text grown in proportion; the view is as before
// afterwards. In 24-bit BGR, as picture files take it.
QImage PaintPictureAtSize(TModel& model, int width, int height, double pixelRatio = 1.0);
