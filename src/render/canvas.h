#pragma once
// The 2-D drawing the overlays need (labels, monitors, annotations, legends), on top of
// the renderer's picture. The desktop program paints with QPainter straight onto the
// picture; tests record the calls.

#include <cstdint>
#include <optional>
#include <string>

struct TTextExtent {
  int Width = 0, Height = 0;
};

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  virtual void SetFont(const std::string& name, int pointSize) = 0;
  // The size of a text, line breaks included.
  virtual TTextExtent MeasureText(const std::string& text) = 0;
  // Colours are 0xBBGGRR (red in the low byte). Transparent texts leave the background.
  virtual void DrawText(int x, int y, const std::string& text, std::uint32_t colour, bool transparent,
                        std::uint32_t background) = 0;
  virtual void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour) = 0;
  virtual void FillRect(int left, int top, int right, int bottom, std::uint32_t colour) = 0;

  // What the picture under the canvas was drawn on (0xRRGGBB) when that may differ from
  // the window's background, as white paper for print: the overlays change colours that
  // would not show on it.
  std::optional<std::uint32_t> PaperRgb;
};
