/*
 * Keeps texts and lines in the order they are drawn and only counts filled rectangles, so a test
 * can pass the canvas to drawing code and then inspect the public members. Nothing clears them, so
 * records add up over the canvas's life.
 */
#pragma once
// A canvas for tests: records what the overlays draw.

#include <string>
#include <vector>

#include "render/canvas.h"

struct TRecordedText {
  int X, Y;
  std::string Text;
  std::uint32_t Colour;
  bool Transparent;
};

struct TRecordedLine {
  int X1, Y1, X2, Y2;
  std::uint32_t Colour;
};

class TRecordingCanvas : public TCanvas {
 public:
  std::vector<TRecordedText> Texts;
  std::vector<TRecordedLine> Lines;
  int Rects = 0;

  void SetFont(const std::string&, int) override {}
  // Seven pixels a character and twelve a line: enough to test layout.
  TTextExtent MeasureText(const std::string& text) override {
    // For example, "abc" measures 21 by 12.
    return {static_cast<int>(text.size()) * 7, 12};
  }
  void DrawText(int x, int y, const std::string& text, std::uint32_t colour, bool transparent,
                std::uint32_t) override {
    Texts.push_back({x, y, text, colour, transparent});
  }
  void DrawLine(int x1, int y1, int x2, int y2, std::uint32_t colour) override {
    Lines.push_back({x1, y1, x2, y2, colour});
  }
  void FillRect(int, int, int, int, std::uint32_t) override { ++Rects; }
  // Matches any part of a single recorded text, case included; a string drawn in two calls is not
  // joined.
  bool HasText(const std::string& part) const {
    for (const auto& t : Texts)
      if (t.Text.find(part) != std::string::npos) return true;
    return false;
  }
};
