#pragma once
// TModel, the document a model window shows: the molecule plus its view, its per-atom
// screen records and its renderer. The view and drawing operations are defined with the
// renderer (src/render).

#include <array>
#include <cstdint>
#include <vector>

#include "model/molecule.h"
#include "render/zbuffer.h"

// What the projection makes of one atom.
struct TScreenAtom {
  int SX, SY;                // pixel position
  int SZ;                    // depth, 0 farthest .. under 32000 nearest
  int Diameter;              // Round(2 RadiusPx)
  double PerspectiveFactor;  // 1, or D / (D - z) with perspective
  double RadiusPx;
  int ColourIndex;            // 0..15
  int ShadeCueLevel;          // 0 front .. 4 back; 0 without shade cue
  std::uint8_t DisplayStyle;  // 0..7
};

// One line of the axes indicator, from the indicator's origin, with its label.
struct TAxisLine {
  int X1, Y1, X2, Y2;
  char Label;  // "X", "Y", "Z"; lower case below 10 pixels per angstrom
};

// A viewport in window pixels; Right and Bottom are exclusive.
struct TViewRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

class TModel : public TMolecule {
 public:
  TModel();

  // Screen records grow and shrink with the atom records.
  void SetAtomCapacity(int n) override;

  // View state.
  double ShadeCueFactor = 0;
  double PerspectiveDistance = 0;
  TViewRect Viewport;
  int OriginX = 0, OriginY = 0;
  int AxesOriginX = 0, AxesOriginY = 0;
  double ScaleX = 1, ScaleY = 1;  // pixels per angstrom
  double DepthScale = 1;          // depth units per angstrom
  bool Perspective = false, ShadeCue = false, SideBySide = false, FixedGrid = false, RotatingGrid = false;
  bool ColourByResidue = false;
  bool Highlights = true;  // specular spots on the nearer half of the scene
  bool Dragging = false;   // set by the window while a drag runs
  int StereoOffset = 0;    // pixels
  double StereoAngle = 0;  // radians
  int CentreAtom = 0;      // pivot of the "about selected atom" tools
  bool Painting = false;   // set while a drawing pass runs
  TPixelFormat PixelFormat = pf24;
  std::vector<TScreenAtom> ScreenAtoms;  // 1..AtomCapacity; slot 0 unused
  T3Dbuffer Buffer;

  // View operations (src/render/view.cpp).
  void ZoomBy(double factor);
  // Sets the viewport, the origins and, when ViewSize > 0, the scales; aspect is the
  // device's ASPECTY / ASPECTX. Resizes the renderer. Nothing happens while painting.
  void SetViewport(const TViewRect& rect, double aspect = 1.0);
  void Project();
  void FitToWindow(std::uint8_t mask);
  // Lays the longest extent along x and the next along y; false (with nothing changed)
  // on a model without atoms, where the caller shows message 107.
  bool BestView(std::uint8_t mask);
  void ProjectAlongBond(int a1, int a2);
  void ProjectPlane(int a1, int a2, int a3);
  void PlaceAtomAt(int atom, int sx, int sy);
  // The three lines of the axes indicator, drawn from (AxesOriginX, AxesOriginY).
  std::array<TAxisLine, 3> AxesIndicator() const;
  // The rotating grid's corners for the window as it is now.
  void BuildRotatingGrid(int clientWidth, int clientHeight);
  // Calls draw once, or twice for side-by-side stereo: turned by -StereoAngle and shifted
  // right by half the offset, then turned the other way and shifted left. Coordinates and
  // centre end as they were, up to rounding.
  template <typename Draw>
  void ForEachStereoImage(Draw draw);

  // Drawing into the renderer (src/render/drawscene.cpp).
  // The 3-D scene: depth cleared, then atoms, bonds and grids, in stereo when on.
  void DrawScene();
  void DrawFixedGrid();
  void DrawRotatingGrid();

 private:
  void DrawPass();
  void DrawAtoms();
  void DrawBonds();
};

template <typename Draw>
void TModel::ForEachStereoImage(Draw draw) {
  if (!SideBySide) {
    draw();
    return;
  }
  RotateY(0, 0, -StereoAngle);
  OriginX += StereoOffset / 2;
  draw();
  RotateY(0, 0, 2 * StereoAngle);
  OriginX -= StereoOffset;
  draw();
  RotateY(0, 0, -StereoAngle);
  OriginX += StereoOffset / 2;
}
