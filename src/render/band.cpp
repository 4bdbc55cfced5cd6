// Slices across a ribbon's band: short flat sticks three pixels wide, drawn by the
// thousand for every ribbon, so they take their own path: one colour look-up per slice,
// no cross-section profile, and no bounds test per pixel unless the slice touches an edge.
// The walk depends only on the ends' differences, so a picture drawn in tiles (whose
// origins shift every point alike) has the pixels of the picture drawn whole.

#include "render/zbufferimpl.h"

namespace {

struct TSliceColours {
  std::uint8_t First[3], Second[3];  // blue, green, red; or a palette index in [0]
};

template <TPixelFormat Format>
inline void PutPixel(std::uint8_t* p, const std::uint8_t (&c)[3]) {
  if constexpr (Format == pf24) {
    std::memcpy(p, c, 3);
  } else if constexpr (Format == pf16) {
    const std::uint16_t w = Pack555(c[2], c[1], c[0]);
    std::memcpy(p, &w, 2);
  } else {
    p[0] = c[0];
  }
}

// The three pixels of each step of the line from a to b lie across it: above and below on
// a mostly level line, left and right on a steep one. Depth runs in 16.16 fixed point. The
// walk moves a pixel index; only a slice that touches an edge tests each pixel's place.
template <TPixelFormat Format, bool Clip>
void SweepSlice(T3Dbuffer& buffer, const TBondEnd& a, const TBondEnd& b, const TSliceColours& colours) {
  constexpr int bytes = Format == pf24 ? 3 : Format == pf16 ? 2 : 1;
  const int width = buffer.BufferWidth;
  const int dx = b.X - a.X, dy = b.Y - a.Y, sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool level = std::abs(dx) >= std::abs(dy);
  const int steps = level ? std::abs(dx) : std::abs(dy), minor = level ? std::abs(dy) : std::abs(dx);
  // Steps along the line, and across it, as changes of x and y and of the pixel index.
  const int majorX = level ? sx : 0, majorY = level ? 0 : sy, minorX = level ? 0 : sx,
            minorY = level ? sy : 0;
  const int acrossX = level ? 0 : 1, acrossY = level ? 1 : 0;
  const std::ptrdiff_t majorStep = majorX + static_cast<std::ptrdiff_t>(majorY) * width,
                       minorStep = minorX + static_cast<std::ptrdiff_t>(minorY) * width,
                       across = acrossX + static_cast<std::ptrdiff_t>(acrossY) * width;
  const long long zStep = steps > 0 ? ((static_cast<long long>(b.Z) - a.Z) << 16) / steps : 0;
  long long z = (static_cast<long long>(a.Z) << 16) + (1 << 15);
  std::uint16_t* const depth = buffer.DepthStore;
  std::uint8_t* const pixels = buffer.PixelStore;
  int x = a.X, y = a.Y, error = steps / 2;
  std::ptrdiff_t p = static_cast<std::ptrdiff_t>(y) * width + x;
  // Without a branch on the depth test, which overlapping slices make unpredictable: a
  // hidden pixel's colour goes to a scratch cell.
  std::uint8_t scratch[4];
  const auto plot = [&](std::ptrdiff_t q, std::uint16_t d, const std::uint8_t(&c)[3]) {
    const std::uint16_t old = depth[q];
    const bool shown = d >= old;
    depth[q] = shown ? d : old;
    PutPixel<Format>(shown ? pixels + q * bytes : scratch, c);
  };
  const int split = (steps + 1) / 2;
  for (int i = 0; i <= steps; ++i) {
    const std::uint8_t(&c)[3] = i < split ? colours.First : colours.Second;
    const std::uint16_t d = ClampDepth(static_cast<int>(z >> 16));
    if constexpr (Clip) {
      for (int k = -1; k <= 1; ++k) {
        const int px = x + k * acrossX, py = y + k * acrossY;
        if (px >= 0 && px < width && py >= buffer.ClipTop && py < buffer.ClipBottom)
          plot(p + k * across, d, c);
      }
    } else {
      plot(p - across, d, c);
      plot(p, d, c);
      plot(p + across, d, c);
    }
    x += majorX;
    y += majorY;
    p += majorStep;
    error -= minor;
    if (error < 0) {
      error += steps;
      x += minorX;
      y += minorY;
      p += minorStep;
    }
    z += zStep;
  }
}

template <TPixelFormat Format>
void SweepSlice(T3Dbuffer& buffer, const TBondEnd& a, const TBondEnd& b, const TSliceColours& colours,
                bool clip) {
  if (clip)
    SweepSlice<Format, true>(buffer, a, b, colours);
  else
    SweepSlice<Format, false>(buffer, a, b, colours);
}

}  // namespace

void T3Dbuffer::FillSliceColours() {
  // A flat ramp holds the colour, darkened by the cue level, in every entry; the slices
  // keep entry 1 of each in a table of their own, as they look colours up by the thousand.
  static_assert(std::tuple_size_v<decltype(SliceColours)> == 16 * (MaxCueLevel + 1));
  for (int c = 0; c < 16; ++c)
    for (int cue = 0; cue <= MaxCueLevel; ++cue) {
      const TRampSet& r = Ramp(c, cue, false, false, 2);
      std::uint8_t* out = SliceColours[static_cast<std::size_t>(c * (MaxCueLevel + 1) + cue)].data();
      out[0] = r.R0[1];
      out[1] = r.R1[1];
      out[2] = r.R2[1];
    }
  SliceColoursReady = true;
}

inline const std::uint8_t* T3Dbuffer::SliceColour(int colourIndex, int cueLevel) {
  if (!SliceColoursReady) FillSliceColours();
  return SliceColours[static_cast<std::size_t>((colourIndex & 15) * (MaxCueLevel + 1) +
                                               std::clamp(cueLevel, 0, MaxCueLevel))]
      .data();
}

void T3Dbuffer::DrawBandSlice(const TBondEnd& a, const TBondEnd& b) {
  const int left = std::min(a.X, b.X) - 1, right = std::max(a.X, b.X) + 1;
  const int top = std::min(a.Y, b.Y) - 1, bottom = std::max(a.Y, b.Y) + 1;
  if (right < 0 || left >= BufferWidth || bottom < ClipTop || top >= ClipBottom) return;
  const bool clip = left < 0 || right >= BufferWidth || top < ClipTop || bottom >= ClipBottom;
  TSliceColours colours;
  std::memcpy(colours.First, SliceColour(a.Colour, a.CueLevel), 3);
  std::memcpy(colours.Second, SliceColour(b.Colour, b.CueLevel), 3);
  switch (Format) {
    case pf24:
      SweepSlice<pf24>(*this, a, b, colours, clip);
      break;
    case pf16:
      SweepSlice<pf16>(*this, a, b, colours, clip);
      break;
    case pf8:
      SweepSlice<pf8>(*this, a, b, colours, clip);
      break;
  }
}
