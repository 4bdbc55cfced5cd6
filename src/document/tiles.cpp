// Pictures of any size from one small renderer: the picture's view is set up as a whole,
// then drawn a square at a time with its origins moved, so that each tile shows its own
// part of one picture and the tiles meet without seams.

#include <algorithm>
#include <cmath>

#include "document/model.h"

TModel::TSavedView TModel::SaveView() const {
  return {Viewport, OriginX, OriginY, AxesOriginX, AxesOriginY, StereoOffset, ScaleX, ScaleY};
}

void TModel::RestoreView(const TSavedView& view, bool resizeRenderer) {
  Viewport = view.Viewport;
  OriginX = view.OriginX, OriginY = view.OriginY;
  AxesOriginX = view.AxesOriginX, AxesOriginY = view.AxesOriginY;
  StereoOffset = view.StereoOffset;
  ScaleX = view.ScaleX, ScaleY = view.ScaleY;
  if (resizeRenderer)
    Buffer.Resize(std::max(Viewport.Width(), 0), std::max(Viewport.Height(), 0), PixelFormat);
  Project();
}

void TModel::SetPictureSize(int width, int height) {
  const int windowHeight = Viewport.Height();
  const double k = windowHeight > 0 ? double(height) / windowHeight : 1.0;
  Viewport = {0, 0, width, height};
  OriginX = width / 2;
  OriginY = height / 2;
  AxesOriginX = width / 8;
  AxesOriginY = (height / 8) * 6;
  ScaleX *= k;
  ScaleY *= k;
  StereoOffset = static_cast<int>(std::lround(StereoOffset * k));
}

void TModel::RenderTiles(int tile, std::uint32_t background, std::uint8_t backgroundIndex,
                         const std::function<void(int x, int y, int width, int height)>& sink) {
  const TSavedView whole = SaveView();
  const int width = Viewport.Width(), height = Viewport.Height();
  Buffer.Resize(tile, tile, PixelFormat);
  for (int y = 0; y < height; y += tile)
    for (int x = 0; x < width; x += tile) {
      // The tile's own viewport keeps the grids and clipping inside it.
      Viewport = {0, 0, std::min(tile, width - x), std::min(tile, height - y)};
      OriginX = whole.OriginX - x;
      OriginY = whole.OriginY - y;
      DrawPicture(background, backgroundIndex);
      sink(x, y, Viewport.Width(), Viewport.Height());
    }
  RestoreView(whole, false);  // for the picture's overlays; the renderer stays small
}

TViewRect TModel::PrintRect(int clientWidth, int clientHeight, int pageWidth, int pageHeight) {
  if (clientWidth <= 0 || clientHeight <= 0) return {0, 0, pageWidth, pageHeight};
  const double rW = double(pageWidth) / clientWidth, rH = double(pageHeight) / clientHeight;
  if (rH <= rW)
    return {0, 0, static_cast<int>(std::lround(double(clientWidth) * pageHeight / clientHeight)), pageHeight};
  return {0, 0, pageWidth, static_cast<int>(std::lround(double(clientHeight) * pageWidth / clientWidth))};
}
