#pragma once
// T3Dbuffer: the software renderer's off-screen image of the viewport and its 16-bit depth
// buffer, with depth-tested points, lines, spheres and sticks. Spheres and sticks are drawn
// from the sphere templates through per-colour shade ramps: integer look-ups, error terms
// and one depth compare per pixel.
//
// Every primitive makes one bounding test and then runs over clamped row and column ranges,
// so nothing is ever written outside the buffers, whatever the coordinates and sizes.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

enum TPixelFormat {
  pf24,  // three bytes a pixel: blue, green, red
  pf16,  // 5-5-5 RGB words: red << 10, green << 5, blue
  pf8,   // palette indices into the model palette
};

// A rectangle in buffer pixels; Right and Bottom are exclusive.
struct TPixelRect {
  int Left, Top, Right, Bottom;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

// A projected end of a bond: pixel position, depth, the atom's pixel diameter, its colour
// index and shade-cue level.
struct TBondEnd {
  int X, Y, Z;
  int Diameter;
  int Colour;
  int CueLevel;
};

// A slice across a ribbon's band: its ends' pixels and depths, and the shade (0 to 6,
// from the band's slant to the light) added to both ends' cue levels.
struct TBandSlice {
  int AX, AY, AZ, BX, BY, BZ;
  int Shade;
};

// The colours of a ribbon's piece: its guide atoms' colour indices and cue levels.
struct TBandColours {
  int Anchor, AnchorCue, Partner, PartnerCue;
};

// A stick between two projected atoms.
struct TCylinder {
  TBondEnd End1, End2;
  int Width;              // pixels
  bool Shaded = true;     // false: a flat stick
  bool Multiple = false;  // a double bond: two sticks side by side
  bool Caps = true;       // round ends
};

// A well-mixed hash of three numbers, for patterns that must not depend on drawing order.
inline std::uint32_t PixelHash(int a, int b, int c) {
  std::uint32_t h = static_cast<std::uint32_t>(a) * 0x9E3779B1u ^
                    static_cast<std::uint32_t>(b) * 0x85EBCA77u ^ static_cast<std::uint32_t>(c) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  return h ^ (h >> 15);
}

// Palette mode's fixed entries: the renderer's black and white, and the model's background,
// which follows the renderer's 226 colours.
constexpr int PaletteBlack = 224, PaletteWhite = 225, PaletteBackground = 226;

class T3Dbuffer {
 public:
  T3Dbuffer();
  ~T3Dbuffer();
  T3Dbuffer(const T3Dbuffer&) = delete;
  T3Dbuffer& operator=(const T3Dbuffer&) = delete;

  // Image and depth buffer for a viewport of width x height pixels:
  // BufferWidth = (width div 4 + 1) * 4 and BufferHeight = height + 1.
  void Resize(int width, int height, TPixelFormat format);
  // Clear the depth of the rows drawn, and fill them with one colour (0xRRGGBB) or, in
  // palette mode, one palette index.
  void ClearDepth();
  void FillImage(std::uint32_t rgb, std::uint8_t paletteIndex = 0);

  // The 16 model colours, 0xBBGGRR as the model's colour table holds them (red low byte).
  void SetColour(int index, std::uint32_t colour);
  // The 226 device colours of palette mode: 14 brightness levels of the 16 colours, then
  // black and white; 0xRRGGBB each.
  void MakePaletteEntries(std::uint32_t (&out)[226]) const;

  // Drawing into rows top..bottom - 1 of owner's picture, whose storage this buffer then
  // shares: each of several threads draws one band of a picture through its own buffer,
  // with its own ramps and scratch space. Takes owner's format and colours, and makes
  // owner forget what it knew of its depths, which the bands now change.
  void ShareRows(T3Dbuffer& owner, int top, int bottom);

  // A pixel this buffer may draw: inside the picture and in its rows.
  bool InBounds(int x, int y) const { return x >= 0 && x < BufferWidth && y >= ClipTop && y < ClipBottom; }
  // Depth-tested plots (z must exceed the stored depth).
  void PlotFlat(int x, int y, int colourIndex, int z);
  void PlotShaded(int x, int y, int colourIndex, int intensity, int z);

  void DrawLine(int x1, int y1, int z1, int x2, int y2, int z2, int colourIndex);
  void DrawBondLine(const TBondEnd& a, const TBondEnd& b);
  void DrawDoubleBondLine(int offset, const TBondEnd& a, const TBondEnd& b);

  void DrawFlatSphere(const TPixelRect& rect, int colourIndex, int z0);
  void DrawDottedSphere(const TPixelRect& rect, int colourIndex, int z0);
  void DrawShadedSphere(const TPixelRect& rect, int colourIndex, bool highlight, int z0, int cueLevel);
  void DrawCylinder(const TCylinder& c);
  // Slices across a ribbon's band: flat sticks three pixels wide from A to B, in the
  // anchor's colour to the middle and the partner's after, each darkened by the cue levels
  // plus the slice's shade (together up to 10).
  void DrawBandSlices(const TBandSlice* slices, int count, const TBandColours& colours);

  // Public state, as the drawing reads and sets it.
  TPixelFormat Format = pf24;
  int BufferWidth = 0, BufferHeight = 0;
  int Stride = 0;                      // bytes per image row
  std::vector<std::uint8_t> Pixels;    // BufferHeight rows of Stride bytes
  std::vector<std::uint16_t> ZBuffer;  // BufferWidth x BufferHeight; 0 = empty, larger = nearer
  // The rows drawn (all of them unless the buffer draws a band of another's picture), and
  // the storage drawn into: Pixels and ZBuffer, or the other buffer's.
  int ClipTop = 0, ClipBottom = 0;
  std::uint8_t* PixelStore = nullptr;
  std::uint16_t* DepthStore = nullptr;
  int DepthUnit = 1;  // depth units per pixel of sphere height
  std::array<std::uint8_t, 16> ColourRed{}, ColourGreen{}, ColourBlue{};
  // The ramps of the last BuildRamp: blue, green, red channel values in the RGB modes,
  // three dither phases of palette indices in palette mode.
  std::uint8_t Ramp0[256] = {}, Ramp1[256] = {}, Ramp2[256] = {};

  bool PaletteMode() const { return Format == pf8; }
  bool TrueColour() const { return Format == pf24; }
  // Fills the ramps for a colour, shade-cue level (0..4), flat or shaded, with or without
  // the specular spot, for a template of n pixels.
  void BuildRamp(int colourIndex, int cueLevel, bool shaded, bool highlight, int n);

 private:
  struct TRampSet;    // cached ramps, one per colour, cue level, kind and template size
  struct TResampled;  // the templates resampled to one diameter, with each row's extent
  const TRampSet& Ramp(int colourIndex, int cueLevel, bool shaded, bool highlight, int n);
  const TResampled& Resampled(int d);
  void BuildRampInto(TRampSet& r, int colourIndex, int cueLevel, bool shaded, bool highlight, int n) const;
  void InvalidateRamps();
  void WriteFlat(std::size_t pixel, int colourIndex);
  // The colour of a band slice's end, packed as the pixel format stores it.
  std::uint32_t SliceColour(int colourIndex, int cueLevel) const;
  void FillSliceColours();
  template <TPixelFormat Format>
  void DrawBandSlicesAs(const TBandSlice* slices, int count, const TBandColours& colours);
  std::array<std::uint32_t, 16 * 11> SliceColours{};  // 16 colours x 11 cue levels
  bool SliceColoursReady = false;
  template <typename PixelWriter>
  void SweepSphere(const TPixelRect& rect, PixelWriter write);
  void DrawStick(const TCylinder& c, int offsetX, int offsetY, int n);
  void DrawCap(const TBondEnd& end, int width, bool shaded, int offsetX, int offsetY);
  // One pixel of a stick, written through the current ramp when not behind.
  void WriteStickPixel(int x, int y, int z, const TRampSet& ramp, int shade, bool clip);

  std::vector<std::unique_ptr<TRampSet>> RampCache;
  std::vector<std::unique_ptr<TResampled>> ResampleCache;
  std::vector<int> ColumnMap;  // per visible column of a sphere: its template column

  // Block floors: for each 8 x 8 block of the rows drawn (counted from ClipTop), a depth no
  // pixel of the block lies behind. A shaded sphere skips the blocks where it lies wholly
  // behind the floor: drawn nearest first, most of a crowded scene's spheres are hidden.
  // Drawing only ever raises depths, so a floor stays true until the depths are cleared;
  // the blocks a sphere drew into get their floors measured afresh.
  static constexpr int BlockShift = 3, BlockSize = 1 << BlockShift;
  std::vector<std::uint16_t> BlockFloors;
  int BlockColumns = 0;
  bool BlockFloorsZero = false;               // no floor measured since they were all set to 0
  std::vector<std::uint16_t> BlockColumnTop;  // per block column of a sphere: its greatest height there
  void ForgetBlockFloors();
  void MeasureBlockFloor(int blockX, int blockY);
};

// The 16-bit 5-5-5 word of a colour.
inline std::uint16_t Pack555(int red, int green, int blue) {
  return static_cast<std::uint16_t>(((red & 248) << 7) + ((green & 248) << 2) + (blue >> 3));
}
