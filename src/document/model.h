#pragma once
// TModel, the document a model window shows: the molecule plus its view, its per-atom
// screen records and its renderer. The view and drawing operations are defined with the
// renderer (src/render).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/ribbons.h"
#include "model/molecule.h"
#include "render/spline.h"
#include "render/zbuffer.h"

class TRenderWorkers;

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

// A text placed on the model, tied to an atom or to the view.
struct TAnnotation {
  std::string Text;                 // may hold line breaks
  double OffsetX = 0, OffsetY = 0;  // angstrom from the anchor atom or the view origin; Y down
  int TextLeft = 0, TextTop = 0, TextRight = 0, TextBottom = 0;  // where it was last drawn
  int AnchorAtom = 0;                                            // 0: free
  std::string FontName = "Arial";
  int FontSize = 12;
  bool Arrow = false;  // an arrow from the anchor atom to the text
};

struct TMonitor {
  int Atom1, Atom2;
};

constexpr int MaxAnnotations = 10;
constexpr int MaxMonitors = 8;
constexpr int MaxCalcAtoms = 4;
constexpr int ModelColourCount = 32;  // 16 drawing colours, then their defaults

// A viewport in window pixels; Right and Bottom are exclusive.
struct TViewRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// The display style a script names (bonds 1, lines, ball-and-stick, space-filling,
// charges, electrostatic, classic 7, as StyleNameList lists them); 0 for any other name.
int StyleNamed(std::string_view name);
extern const char* const StyleNameList;

class TModel : public TMolecule {
 public:
  explicit TModel(const TFigData& fig);
  ~TModel() override;

  // Screen records grow and shrink with the atom records.
  void SetAtomCapacity(int n) override;

 protected:
  // Monitors, calculation atoms, annotations, ribbons and the pivot follow their atoms.
  void AtomsRenumbered(const std::vector<int>& newNumber) override;

 public:
  // Colours, 0xBBGGRR (red in the low byte) as the settings store keeps them.
  std::array<std::uint32_t, 16> Colours{}, DefaultColours{};
  std::uint32_t BackgroundColour = 0, MonitorColour = 0xFFFFFF, LabelColour = 0xFFFFFF;
  // The background as the renderer takes it, 0xRRGGBB.
  std::uint32_t BackgroundRgb() const {
    return (BackgroundColour & 0xFF) << 16 | (BackgroundColour & 0xFF00) | (BackgroundColour >> 16 & 0xFF);
  }
  // Palette-mode palette: the renderer's 226 entries, then background, monitor and label.
  std::array<std::uint32_t, 229> Palette{};

  // Annotations in slots 1..10 (index 0 unused); an empty slot holds none.
  std::array<std::unique_ptr<TAnnotation>, MaxAnnotations + 1> Annotations;
  int AnnotationCount = 0;                           // highest slot used
  std::array<TMonitor, MaxMonitors + 1> Monitors{};  // 1..8
  int MonitorCount = 0;
  bool InterFragmentMonitor = false;
  std::array<int, MaxCalcAtoms + 1> CalcAtoms{};  // 1..4
  int CalcCount = 0;
  int ResidueCounter = 0;    // the last residue number handed out by DefineResidue
  std::string SnapshotFile;  // this model's own snapshot, removed with the model

  // Display switches that are not the view's.
  bool ShowAxes = false, ShowLabels = false, SuperposeBonds = false, Autotype = false;
  bool ImportCharges = false;  // the minimiser keeps the file's charges
  std::string LabelFontName = "DejaVu Sans";
  int LabelFontSize = 9;

  // Potential surfaces (display styles 5 and 6).
  double SurfaceMax = 0, SurfaceMin = 0, SurfaceScale = 0, SurfaceBase = 0;
  int ChargeAtomCount = 0, ElectrostaticAtomCount = 0;

  // Colour k of the 32: 0..15 the drawing colours (passed to the renderer), 16..31 their
  // defaults.
  void SetColour(int index, std::uint32_t colour);
  void BuildPalette();
  // A new annotation where the user clicked (pixel point), tied to atom when not 0; nothing
  // once the tenth slot has been used.
  void AddAnnotation(const std::string& text, int pointX, int pointY, int atom);
  void DeleteAnnotation(int slot);
  // Adds a distance monitor (the list holds eight; later ones are not kept).
  void AddMonitor(int atom1, int atom2);
  void ClearMonitors();
  void PushCalcAtom(int atom);
  void ClearCalculations() { CalcCount = 0; }
  void ResetDocument();
  // Removes deleted atoms and bonds for good, and the monitors, whose numbers would not hold.
  void CompactStorage();
  // Gives the selected atoms a new residue number and the code letter; false when no atom
  // is selected (the caller says so).
  bool DefineResidue(char code);
  void RemoveResidue();
  std::string AtomText(int i, char separator) const;
  std::string ResidueText(int i, char separator) const;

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

  // Ribbon definitions in slots 1..RibbonCount (src/document/ribbons.h). While ribbons
  // show, the atoms of their stretches (afRibbon) are neither drawn nor picked.
  std::array<TSheet, MaxRibbons + 1> Sheets;
  int RibbonCount = 0;
  bool ShowRibbons = false;
  int RibbonSlicesDrawn = 0;  // slices across the ribbons' bands in the last picture

  // Picking (src/render/pick.cpp): the atom, or the bond by its midpoint, nearest to a
  // pixel by Manhattan distance below 100 pixels; 0 when none. Excluded, hidden and deleted
  // items are skipped, and ribbon atoms while ribbons show.
  int PickAtom(int x, int y) const;
  int PickBond(int x, int y) const;
  // The texts of the hover tips.
  std::string BondTipText(int b) const;
  // Selects the atoms whose screen position lies inside the rectangle (hidden ones too,
  // with their last position); without add, the selection starts empty. Bonds follow.
  void SelectInRect(int left, int top, int right, int bottom, bool add);

  // Display styles (src/render/styles.cpp). A style applies to the selected atoms, or to
  // all when none is selected; hydrogens only with hydrogensToo.
  void SetStyle(int style, bool hydrogensToo);
  void SetHydrogenStyle(int style);
  // The surface range from the charges of the atoms in styles 5 and 6.
  void ScaleFromCharges();
  // Shows only the backbone of the peptide holding atom 1, or everything again.
  void ShowMainChain(bool show);
  void RestoreDefaultColours();

  // Pictures larger than the window, for printing and export (src/document/tiles.cpp).
  struct TSavedView {
    TViewRect Viewport;
    int OriginX, OriginY, AxesOriginX, AxesOriginY, StereoOffset;
    double ScaleX, ScaleY;
  };
  TSavedView SaveView() const;
  // Puts the view back, sizes the renderer to its viewport (unless told not to) and
  // projects the atoms again.
  void RestoreView(const TSavedView& view, bool resizeRenderer = true);
  // Sets the view for a picture of width x height showing what the window shows: the
  // scales, the origins and the stereo offset grow by height / the viewport's height. The
  // renderer keeps its size; RenderTiles draws the picture.
  void SetPictureSize(int width, int height);
  // Draws the picture of the present viewport in square tiles of edge tile, top to bottom
  // and left to right: for each, the image is filled with background (0xRRGGBB), the scene
  // drawn with the picture's origins moved to the tile, and sink called with the tile's
  // place and size while Buffer holds it. Only one tile's buffers exist at a time: the
  // view is as before afterwards, but the renderer stays tile-sized until RestoreView.
  // In palette mode the background is the palette entry backgroundIndex.
  void RenderTiles(int tile, std::uint32_t background, std::uint8_t backgroundIndex,
                   const std::function<void(int x, int y, int width, int height)>& sink);

  // The window's picture (clientWidth x clientHeight) scaled to fill a page as far as its
  // shape allows, at the page's top left.
  static TViewRect PrintRect(int clientWidth, int clientHeight, int pageWidth, int pageHeight);

  // 2-D overlays on the picture (src/render/overlays.cpp): labels, axes, monitors with the
  // RMS readout, annotations, the calculations readout and the surface legends.
  void DrawOverlays(class TCanvas& canvas, const TViewRect& rect);

  // Drawing into the renderer (src/document/drawscene.cpp).
  // The 3-D scene: depth cleared, then atoms, bonds, ribbons and grids, in stereo when on.
  void DrawScene();
  // The whole picture: the image filled with background (0xRRGGBB; the palette index in
  // palette mode), then the scene.
  void DrawPicture(std::uint32_t background, std::uint8_t backgroundIndex);
  // The picture is drawn in horizontal bands, up to four per core (or DrawBands when
  // above 0), shared out among threads; the picture is the same however many bands draw
  // it.
  int DrawBands = 0;

 private:
  struct TSurfaceJob;
  void DrawWhole(bool fill, std::uint32_t background, std::uint8_t backgroundIndex);
  // Shares Buffer's rows out among the band buffers, and makes the workers.
  void PrepareBands();
  // One image of the scene, each band's rows first cleared by clear when it is given.
  void DrawPass(const std::function<void(T3Dbuffer&)>& clear);
  // Calls draw for each band's buffer, on the workers; or for Buffer alone.
  void ForEachBand(const std::function<void(T3Dbuffer&)>& draw);
  // The bands, and band k's buffer; one band, Buffer itself, when the picture is not shared out.
  int BandCount() const;
  T3Dbuffer& BandTarget(int k);
  // Calls task(0 .. count - 1), on the workers while the picture is drawn in bands.
  void RunTasks(int count, const std::function<void(int)>& task);
  void CountSurfaceAtoms();
  // The spheres of the atoms of a pass, nearest first, and for each band those that reach
  // its rows; a band then reads only its own.
  struct TSphereDraw {
    enum TKind : std::uint8_t { Shaded, Flat, Dotted };
    TPixelRect Rect;
    int Z, DepthUnit, Colour, CueLevel;
    TKind Kind = Shaded;
    bool Highlight = false;
  };
  void CollectSpheres();
  void DrawSpheres(T3Dbuffer& target, const std::vector<int>& bin) const;
  std::vector<TSphereDraw> Spheres;
  std::vector<std::vector<int>> SphereBins;
  // One empty bin per band; then item added to the bins of the bands that rows
  // top .. bottom - 1 reach.
  void ClearBins(std::vector<std::vector<int>>& bins) const;
  void AddToBins(int top, int bottom, int item, std::vector<std::vector<int>>& bins) const;
  std::vector<int> BandTops;   // the first row of each band
  std::vector<int> BandOrder;  // the bands in the order the threads take them
  // The bonds of a pass that are drawn at all, which every band goes through.
  void CollectBonds();
  void DrawBonds(T3Dbuffer& target) const;
  std::vector<int> BondsToDraw;
  void DrawFixedGrid(T3Dbuffer& target) const;
  void DrawRotatingGrid(T3Dbuffer& target) const;
  TSurfaceJob SurfaceJob();
  void DrawSurfaces(T3Dbuffer& target, const TSurfaceJob& job) const;
  // The ribbons' pieces between knots (src/document/ribbondraw.cpp): the six spline pieces
  // of each, found once a pass while ribbons show (none otherwise), and for each band those
  // that reach its rows, which the band slices and draws.
  struct TRibbonPiece {
    TCubic Curves[6];  // anchor x, y, z, partner x, y, z
    int Steps;
    TBandColours Colours;
  };
  void FindRibbonPieces();
  void DrawRibbonPieces(T3Dbuffer& target, const std::vector<int>& bin) const;
  std::vector<TRibbonPiece> RibbonPieces;
  std::vector<std::vector<int>> RibbonBins;

  std::unique_ptr<TRenderWorkers> Workers;
  std::vector<std::unique_ptr<T3Dbuffer>> BandBuffers;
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
