/*
 * Sets up the image and depth storage, builds the shade ramps and draws depth-tested points and
 * lines. Resize allocates the storage, or ShareRows borrows a band of another buffer's; either way
 * drawing goes through PixelStore and DepthStore within ClipTop and ClipBottom. Lines, bonds
 * included, come down to PlotFlat, which tests bounds and depth before WriteFlat stores the
 * colour. Ramps are built on demand and dropped when the format or a colour changes. Block floors
 * are lower bounds on the depths, so they are reset whenever depths are cleared or the storage
 * changes.
 */
#include "render/zbuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "render/zbufferimpl.h"

// Defined here, where TRampSet and TResampled are complete types, because the vectors of
// unique_ptr need that to destroy their elements.
T3Dbuffer::T3Dbuffer() = default;
T3Dbuffer::~T3Dbuffer() = default;

void T3Dbuffer::Resize(int width, int height, TPixelFormat format) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (format != Format) InvalidateRamps();
  Format = format;
  // A multiple of four and always wider than asked: 640 gives 644, and 0 gives 4.
  BufferWidth = (width / 4 + 1) * 4;
  BufferHeight = height + 1;
  Stride = BufferWidth * BytesPerPixel(Format);
  Pixels.assign(static_cast<std::size_t>(Stride) * static_cast<std::size_t>(BufferHeight), 0);
  ZBuffer.assign(static_cast<std::size_t>(BufferWidth) * static_cast<std::size_t>(BufferHeight), 0);
  // The assignments above may have moved the storage, so the pointers are taken afresh; a buffer
  // that shares these rows holds the old ones until its next ShareRows.
  PixelStore = Pixels.data();
  DepthStore = ZBuffer.data();
  ClipTop = 0;
  ClipBottom = BufferHeight;
  ForgetBlockFloors();
}

void T3Dbuffer::ShareRows(T3Dbuffer& owner, int top, int bottom) {
  if (owner.Format != Format) InvalidateRamps();
  Format = owner.Format;
  BufferWidth = owner.BufferWidth;
  BufferHeight = owner.BufferHeight;
  Stride = owner.Stride;
  PixelStore = owner.PixelStore;
  DepthStore = owner.DepthStore;
  ClipTop = std::clamp(top, 0, BufferHeight);
  ClipBottom = std::clamp(bottom, ClipTop, BufferHeight);
  ForgetBlockFloors();
  // This writes to owner, so calls for several bands of one owner must not run at the same time.
  owner.ForgetBlockFloors();
  if (owner.ColourRed != ColourRed || owner.ColourGreen != ColourGreen || owner.ColourBlue != ColourBlue) {
    ColourRed = owner.ColourRed;
    ColourGreen = owner.ColourGreen;
    ColourBlue = owner.ColourBlue;
    InvalidateRamps();
  }
}

void T3Dbuffer::ClearDepth() {
  if (ClipBottom > ClipTop)
    std::fill_n(DepthStore + static_cast<std::size_t>(ClipTop) * static_cast<std::size_t>(BufferWidth),
                static_cast<std::size_t>(ClipBottom - ClipTop) * static_cast<std::size_t>(BufferWidth), 0);
  ForgetBlockFloors();
}

void T3Dbuffer::ForgetBlockFloors() {
  // Rounded up, so a narrower last column is counted too: 644 pixels make 81 columns, the last 4
  // pixels wide.
  BlockColumns = (BufferWidth + BlockSize - 1) >> BlockShift;
  const int blockRows = (ClipBottom - ClipTop + BlockSize - 1) >> BlockShift;
  // Eight to spare at the end: the floors are read eight at a time.
  const std::size_t size =
      static_cast<std::size_t>(BlockColumns) * static_cast<std::size_t>(blockRows) + BlockSize;
  // With no floor measured since the last reset and the size unchanged, the array is already all
  // zeros, and a repeated call costs nothing.
  if (BlockFloorsZero && BlockFloors.size() == size) return;
  BlockFloors.assign(size, 0);
  BlockFloorsZero = true;
}

void T3Dbuffer::MeasureBlockFloor(int blockX, int blockY) {
  const int left = blockX << BlockShift, right = std::min(left + BlockSize, BufferWidth);
  const int top = ClipTop + (blockY << BlockShift), bottom = std::min(top + BlockSize, ClipBottom);
  const std::uint16_t* row =
      DepthStore + static_cast<std::size_t>(top) * static_cast<std::size_t>(BufferWidth);
  // Starts at the greatest depth, so that the first pixel replaces it; the result is the farthest
  // pixel's depth in the block.
  int floor = 65535;
#ifdef __SSE2__
  if (right - left == BlockSize) {
    // Unsigned minimum through the signed one, with the top bit flipped.
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i least = _mm_set1_epi16(0x7FFF);
    for (int y = top; y < bottom; ++y, row += BufferWidth)
      least = _mm_min_epi16(
          least, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + left)), flip));
    // Folds eight lanes into one: swapping halves brings the minimum into the low four words,
    // swapping pairs into the low two, and swapping neighbours into the lowest.
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
    least = _mm_min_epi16(least, _mm_shufflelo_epi16(least, _MM_SHUFFLE(2, 3, 0, 1)));
    // The mask drops the neighbouring lane, and the exclusive-or undoes the flip: a depth of 5 was
    // compared as 0x8005 and comes back as 5.
    floor = (_mm_cvtsi128_si32(least) & 0xFFFF) ^ 0x8000;
  } else
#endif
    for (int y = top; y < bottom; ++y, row += BufferWidth)
      for (int x = left; x < right; ++x) floor = std::min<int>(floor, row[x]);
  BlockFloors[static_cast<std::size_t>(blockY * BlockColumns + blockX)] = static_cast<std::uint16_t>(floor);
  BlockFloorsZero = false;
}

void T3Dbuffer::FillImage(std::uint32_t rgb, std::uint8_t paletteIndex) {
  const std::uint8_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  if (ClipBottom <= ClipTop) return;
  std::uint8_t* row = PixelStore + static_cast<std::size_t>(ClipTop) * static_cast<std::size_t>(Stride);
  const std::size_t rows = static_cast<std::size_t>(ClipBottom - ClipTop);
  // One byte value repeated fills the whole band when a pixel is a single byte or its three bytes
  // are equal, as in a grey.
  if (Format == pf8 || (Format == pf24 && r == g && g == b)) {
    std::memset(row, Format == pf8 ? paletteIndex : r, rows * static_cast<std::size_t>(Stride));
    return;
  }
  // One row, then copies of it.
  if (Format == pf24) {
    for (int x = 0; x < BufferWidth; ++x) {
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
  } else {
    const std::uint16_t w = Pack555(r, g, b);
    for (int x = 0; x < BufferWidth; ++x) std::memcpy(row + 2 * x, &w, 2);
  }
  for (std::size_t y = 1; y < rows; ++y)
    std::memcpy(row + y * static_cast<std::size_t>(Stride), row, static_cast<std::size_t>(Stride));
}

void T3Dbuffer::SetColour(int index, std::uint32_t colour) {
  if (index < 0 || index >= 16) return;
  // Red is the low byte here, while MakePaletteEntries puts it in the high one.
  ColourRed[static_cast<std::size_t>(index)] = colour & 255;
  ColourGreen[static_cast<std::size_t>(index)] = (colour >> 8) & 255;
  ColourBlue[static_cast<std::size_t>(index)] = (colour >> 16) & 255;
  InvalidateRamps();
}

void T3Dbuffer::MakePaletteEntries(std::uint32_t (&out)[226]) const {
  for (int level = 0; level < PaletteLevels; ++level)
    for (int c = 0; c < 16; ++c) {
      // Level 0 is the full colour and level 13 keeps a fourteenth of it: 255 becomes 18. There is
      // no level 14 here; the ramps use PaletteBlack for it.
      auto scale = [level](int channel) { return static_cast<std::uint32_t>(channel * (14 - level) / 14); };
      const auto i = static_cast<std::size_t>(c);
      out[16 * level + c] = scale(ColourRed[i]) << 16 | scale(ColourGreen[i]) << 8 | scale(ColourBlue[i]);
    }
  out[PaletteBlack] = 0x000000;
  out[PaletteWhite] = 0xFFFFFF;
}

// ---------------------------------------------------------------------------------------
// Ramps

void T3Dbuffer::BuildRampInto(TRampSet& r, int colourIndex, int cueLevel, bool shaded, bool highlight,
                              int n) const {
  // The loops below start at 1, so entry 0 stays zero, as do the entries from n on.
  std::memset(&r, 0, sizeof r);
  const auto c = static_cast<std::size_t>(colourIndex & 15);
  if (Format != pf8) {
    std::uint8_t* ramps[3] = {r.R0, r.R1, r.R2};
    const int channels[3] = {ColourBlue[c], ColourGreen[c], ColourRed[c]};
    for (int k = 0; k < 3; ++k) {
      int channel = channels[k];
      // Each cue level darkens a little less than the one before: a channel of 200 becomes 184 at
      // level 1 and 150 at level 4.
      if (cueLevel > 0) channel = channel * 12 / (cueLevel + 12);
      for (int i = 1; i < n; ++i)
        ramps[k][i] = static_cast<std::uint8_t>(shaded ? channel * i / std::max(n - 1, 1) : channel);
    }
    // The spot takes the brightest n / 64 entries: four for n = 256, one for 64 and none for
    // smaller templates.
    if (highlight)
      for (int i = n - n / 64; i < n; ++i) r.R0[i] = r.R1[i] = r.R2[i] = 255;
  } else {
    auto index = [colourIndex](int level) {
      return static_cast<std::uint8_t>(level >= PaletteLevels ? PaletteBlack
                                                              : (colourIndex & 15) + 16 * level);
    };
    for (int i = 1; i < n; ++i) {
      if (!shaded) {
        r.R0[i] = r.R1[i] = r.R2[i] = index(cueLevel);
        continue;
      }
      // From the cue level at i = n - 1 to level 14 (black) at i = 1; the remainder of the
      // step decides whether the two other dither phases already take the darker level.
      const int span = std::max(n - 2, 1), steps = (PaletteLevels - cueLevel) * (n - 1 - i);
      const int level = cueLevel + steps / span, remainder = steps % span;
      // For n = 64 and cue level 0, span is 62. At i = 32 steps is 434, which gives level 7 with
      // no remainder, so all phases take 7. At i = 31 the remainder is 14 and error -50, so only
      // R2 goes on to 8. At i = 33 the level is 6 with remainder 48 and error -15, so R1 and R2
      // both take 7.
      const int error = remainder * n / span - n;  // in (-n, 0]
      r.R0[i] = index(level);
      r.R1[i] = index(error > -n / 2 ? level + 1 : level);
      r.R2[i] = index(error > -n ? level + 1 : level);
    }
    if (highlight)
      for (int i = n - n / 64; i < n; ++i) r.R0[i] = r.R1[i] = r.R2[i] = PaletteWhite;
  }
  for (int i = 0; i < 256; ++i)
    r.Packed[i] = r.R0[i] | r.R1[i] << 8 | static_cast<std::uint32_t>(r.R2[i]) << 16;
}

void T3Dbuffer::BuildRamp(int colourIndex, int cueLevel, bool shaded, bool highlight, int n) {
  // The reference points into the cache and dies with the next InvalidateRamps; the copies made
  // here outlast it.
  const TRampSet& r = Ramp(colourIndex, cueLevel, shaded, highlight, n);
  std::memcpy(Ramp0, r.R0, 256);
  std::memcpy(Ramp1, r.R1, 256);
  std::memcpy(Ramp2, r.R2, 256);
}

const T3Dbuffer::TRampSet& T3Dbuffer::Ramp(int colourIndex, int cueLevel, bool shaded, bool highlight,
                                           int n) {
  const int k = TemplateLevelFor(n);
  // Clamped before the key is formed, or a larger cue level would run into the next colour's
  // slots.
  const int cue = std::clamp(cueLevel, 0, MaxCueLevel);
  // A mixed-radix index, with digits in the order colour, cue level, shaded, highlight, template
  // level; its ranges must match the table size below. Colour 1, cue 2, shaded without highlight
  // gives ((1 * 11 + 2) * 2 + 1) * 2 = 54, which is then multiplied by the number of template
  // levels before k is added.
  const std::size_t key =
      ((((static_cast<std::size_t>(colourIndex & 15) * (MaxCueLevel + 1) + static_cast<std::size_t>(cue)) *
             2 +
         shaded) *
            2 +
        highlight) *
       (MaxTemplateLevel + 1)) +
      static_cast<std::size_t>(k);
  if (RampCache.empty()) RampCache.resize(16 * (MaxCueLevel + 1) * 4 * (MaxTemplateLevel + 1));
  auto& slot = RampCache[key];
  if (!slot) {
    slot = std::make_unique<TRampSet>();
    // Built for 1 << k pixels rather than n, so that every n with the same k can share the slot.
    BuildRampInto(*slot, colourIndex, cue, shaded, highlight, 1 << k);
  }
  return *slot;
}

void T3Dbuffer::InvalidateRamps() {
  // The slots stay and only their contents go; Ramp refills each when it is next asked for.
  for (auto& r : RampCache) r.reset();
  SliceColoursReady = false;
}

// ---------------------------------------------------------------------------------------
// Points and lines

void T3Dbuffer::WriteFlat(std::size_t pixel, int colourIndex) {
  // Tests neither bounds nor depth; the caller must have done both.
  const auto c = static_cast<std::size_t>(colourIndex & 15);
  switch (Format) {
    case pf24: {
      std::uint8_t* p = PixelStore + pixel * 3;
      p[0] = ColourBlue[c];
      p[1] = ColourGreen[c];
      p[2] = ColourRed[c];
      break;
    }
    case pf16: {
      const std::uint16_t w = Pack555(ColourRed[c], ColourGreen[c], ColourBlue[c]);
      std::memcpy(PixelStore + pixel * 2, &w, 2);
      break;
    }
    case pf8:
      PixelStore[pixel] = static_cast<std::uint8_t>(c);
      break;
  }
}

void T3Dbuffer::PlotFlat(int x, int y, int colourIndex, int z) {
  if (!InBounds(x, y)) return;
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(BufferWidth) + static_cast<std::size_t>(x);
  // At equal depth the pixel drawn first stays, and since an empty pixel holds 0, a z of 0 or less
  // is never drawn.
  if (z <= DepthStore[at]) return;
  DepthStore[at] = ClampDepth(z);
  // The row stride of the image is BufferWidth pixels, the same as the depth buffer's.
  WriteFlat(at, colourIndex);
}

void T3Dbuffer::PlotShaded(int x, int y, int colourIndex, int intensity, int z) {
  if (!InBounds(x, y)) return;
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(BufferWidth) + static_cast<std::size_t>(x);
  if (z <= DepthStore[at]) return;
  DepthStore[at] = ClampDepth(z);
  const int i = std::clamp(intensity, 0, 255);
  const auto c = static_cast<std::size_t>(colourIndex & 15);
  switch (Format) {
    case pf24: {
      std::uint8_t* p = PixelStore + at * 3;
      p[0] = static_cast<std::uint8_t>(ColourBlue[c] * i / 255);
      p[1] = static_cast<std::uint8_t>(ColourGreen[c] * i / 255);
      p[2] = static_cast<std::uint8_t>(ColourRed[c] * i / 255);
      break;
    }
    case pf16: {
      // 2040 is 255 * 8: it applies the intensity and cuts the channel to five bits in one
      // division, so 255 at full intensity gives 31.
      const auto w = static_cast<std::uint16_t>(
          (ColourRed[c] * i / 2040) << 10 | (ColourGreen[c] * i / 2040) << 5 | (ColourBlue[c] * i / 2040));
      std::memcpy(PixelStore + at * 2, &w, 2);
      break;
    }
    case pf8: {
      // Intensity 255 gives level 0, the full colour; 128 gives level 7; anything below 19 gives
      // level 14, which becomes black.
      const int level = PaletteLevels - i * PaletteLevels / 255;
      PixelStore[at] = static_cast<std::uint8_t>(level >= PaletteLevels ? PaletteBlack : int(c) + 16 * level);
      break;
    }
  }
}

void T3Dbuffer::DrawLine(int x1, int y1, int z1, int x2, int y2, int z2, int colourIndex) {
  // Both ends beyond the same edge: nothing to draw.
  if ((x1 < 0 && x2 < 0) || (y1 < ClipTop && y2 < ClipTop) || (x1 >= BufferWidth && x2 >= BufferWidth) ||
      (y1 >= ClipBottom && y2 >= ClipBottom))
    return;
  const auto plot = [this, colourIndex](int x, int y, int z) { PlotFlat(x, y, colourIndex, z); };
  if (InBounds(x1, y1) && InBounds(x2, y2)) return WalkLine(x1, y1, z1, x2, y2, z2, plot);
  // Only the steps inside the buffer are walked, so the walk stays short whatever the
  // coordinates.
  double t0, t1;
  // The clip rectangle is one pixel larger on each side than the drawable area, so that pixels
  // rounded inwards from just outside are not lost; PlotFlat rejects the surplus.
  if (!ClipSegment(x1, y1, x2, y2, -1, ClipTop - 1, BufferWidth, ClipBottom, t0, t1)) return;
  // Steps are counted from the line's true first end, not from the clipped one, so each band plots
  // the pixels that the whole line would have there.
  const auto [first, last] = StepsWithin(x1, y1, x2, y2, t0, t1);
  WalkLineSteps(x1, y1, z1, x2, y2, z2, first, last, plot);
}

void T3Dbuffer::DrawBondLine(const TBondEnd& a, const TBondEnd& b) {
  const int sum = a.Diameter + b.Diameter;
  // The colours meet in proportion to the diameters: with 10 and 30, t is 0.25, and a bond from x
  // = 100 to 200 changes colour at 125. Without diameters they meet halfway, which also avoids
  // dividing by zero.
  const double t = sum < 1 ? 0.5 : double(a.Diameter) / sum;
  const int mx = a.X + static_cast<int>(std::lround((b.X - a.X) * t));
  const int my = a.Y + static_cast<int>(std::lround((b.Y - a.Y) * t));
  const int mz = a.Z + static_cast<int>(std::lround((b.Z - a.Z) * t));
  DrawLine(a.X, a.Y, a.Z, mx, my, mz, a.Colour);
  // Both halves include the meeting point; where their depths there are equal, PlotFlat keeps the
  // first, so it stays in a's colour.
  DrawLine(mx, my, mz, b.X, b.Y, b.Z, b.Colour);
}

void T3Dbuffer::DrawDoubleBondLine(int offset, const TBondEnd& a, const TBondEnd& b) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double length = std::nearbyint(std::sqrt(dx * dx + dy * dy));
  int ox = offset, oy = 0;
  // The shift is the bond's direction turned by a right angle and scaled to offset: from (0, 0) to
  // (30, 40) with offset 5, the length is 50 and the shift (4, -3). Ends on the same pixel have no
  // direction, so the shift stays horizontal.
  if (length > 0) {
    ox = static_cast<int>(std::lround(offset * dy / length));
    oy = static_cast<int>(std::lround(offset * -dx / length));
  }
  for (int side : {1, -1}) {
    // Both ends move by the same whole pixels, so the two lines run exactly parallel and change
    // colour at matching points.
    TBondEnd p = a, q = b;
    p.X += side * ox;
    p.Y += side * oy;
    q.X += side * ox;
    q.Y += side * oy;
    DrawBondLine(p, q);
  }
}
