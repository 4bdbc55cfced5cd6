// Slices across a ribbon's band: short flat sticks three pixels wide, drawn by the
// thousand for every ribbon, so they take their own path: the colours come packed from a
// table of their own, the pixel format is settled once for a piece's slices, and no pixel
// is tested against the edges unless the slice touches one.
// The walk depends only on the ends' differences, so a picture drawn in tiles (whose
// origins shift every point alike) has the pixels of the picture drawn whole.

#include "render/zbufferimpl.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A colour packed as the format stores it: blue, green and red in the low three bytes, a
// 5-5-5 word, or a palette index.
template <TPixelFormat Format>
inline void PutPixel(std::uint8_t* p, std::uint32_t colour) {
  if constexpr (Format == pf24) {
    const auto low = static_cast<std::uint16_t>(colour);
    std::memcpy(p, &low, 2);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
  } else if constexpr (Format == pf16) {
    const auto word = static_cast<std::uint16_t>(colour);
    std::memcpy(p, &word, 2);
  } else {
    p[0] = static_cast<std::uint8_t>(colour);
  }
}

// A slice's depth in 16.16 fixed point at its first step, and its change a step; the ends
// are clamped to the depth range, which keeps every step in it.
struct TSliceDepth {
  TSliceDepth(const TBandSlice& s, int steps) {
    const int z1 = ClampDepth(s.AZ), z2 = ClampDepth(s.BZ);
    Step = static_cast<unsigned>(steps > 0 ? (static_cast<long long>(z2 - z1) << 16) / steps : 0);
    Start = (static_cast<unsigned>(z1) << 16) + (1u << 15);
  }
  unsigned Start, Step;
};

// The three pixels of each step of the line from a to b lie across it: above and below on
// a level line (|dx| >= |dy|), left and right on a steep one. Depth runs in 16.16 fixed
// point. The first colour goes to the steps up to the middle, the second to the rest.
// Slices are short and come in every slope, so the walk has one loop, the slope settled
// in its step sizes, and no branch on the depth test: a mispredicted branch costs as much
// as a few pixels.
template <TPixelFormat Format, bool Clip>
void SweepSlice(T3Dbuffer& buffer, const TBandSlice& s, std::uint32_t first, std::uint32_t second) {
  constexpr int bytes = BytesPerPixel(Format);
  const int width = buffer.BufferWidth;
  const int dx = s.BX - s.AX, dy = s.BY - s.AY, sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool level = std::abs(dx) >= std::abs(dy);
  const int steps = level ? std::abs(dx) : std::abs(dy), minor = level ? std::abs(dy) : std::abs(dx);
  // Steps along the line, and across it, as changes of x and y and of the pixel index.
  const int majorX = level ? sx : 0, majorY = level ? 0 : sy, minorX = level ? 0 : sx,
            minorY = level ? sy : 0;
  const int acrossX = level ? 0 : 1, acrossY = level ? 1 : 0;
  const std::ptrdiff_t majorStep = majorX + static_cast<std::ptrdiff_t>(majorY) * width,
                       minorStep = minorX + static_cast<std::ptrdiff_t>(minorY) * width,
                       across = acrossX + static_cast<std::ptrdiff_t>(acrossY) * width;
  const TSliceDepth zWalk(s, steps);
  unsigned z = zWalk.Start;
  std::uint16_t* const depth = buffer.DepthStore;
  std::uint8_t* const pixels = buffer.PixelStore;
  int x = s.AX, y = s.AY, error = steps / 2;
  std::ptrdiff_t p = static_cast<std::ptrdiff_t>(y) * width + x;
  // A hidden pixel's colour goes to a scratch cell.
  std::uint8_t scratch[4];
  const auto plot = [&](std::ptrdiff_t q, std::uint16_t d, std::uint32_t colour) {
    const std::uint16_t old = depth[q];
    const bool shown = d >= old;
    depth[q] = shown ? d : old;
    PutPixel<Format>(shown ? pixels + q * bytes : scratch, colour);
  };
  const int secondHalf = steps + 1 - (steps + 1) / 2;
  for (int left = steps + 1; left > 0; --left) {
    const std::uint32_t colour = left > secondHalf ? first : second;
    const auto d = static_cast<std::uint16_t>(z >> 16);
    if constexpr (Clip) {
      for (int k = -1; k <= 1; ++k) {
        const int px = x + k * acrossX, py = y + k * acrossY;
        if (px >= 0 && px < width && py >= buffer.ClipTop && py < buffer.ClipBottom)
          plot(p + k * across, d, colour);
      }
    } else {
      plot(p - across, d, colour);
      plot(p, d, colour);
      plot(p + across, d, colour);
    }
    error -= minor;
    const bool side = error < 0;
    error += side ? steps : 0;
    x += majorX + (side ? minorX : 0);
    y += majorY + (side ? minorY : 0);
    p += majorStep + (side ? minorStep : 0);
    z += zWalk.Step;
  }
}

#ifdef __SSE2__
// A steep slice of a 24-bit picture as SweepSlice draws it, with the three pixels of each
// step, which lie side by side in one row, taken at once: their depths tested and stored
// as one group of four (the fourth kept), their colours blended into the 16 bytes from
// the first. The caller leaves three pixels to spare right of the slice in its rows.
class TSteepSlices24 {
 public:
  TSteepSlices24() {
    // The bytes of the shown pixels, by the sign bits of the depth test's lanes 0, 1
    // and 2 (bits 0, 2 and 4 of the byte mask).
    for (int bits = 0; bits < 32; ++bits) {
      alignas(16) std::uint8_t bytes[16] = {};
      for (int pixel = 0; pixel < 3; ++pixel)
        if (bits & (1 << (2 * pixel))) std::memset(bytes + 3 * pixel, 0xFF, 3);
      Masks[bits] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
  }

  void Sweep(T3Dbuffer& buffer, const TBandSlice& s, std::uint32_t first, std::uint32_t second) const {
    const std::ptrdiff_t width = buffer.BufferWidth;
    const int dx = s.BX - s.AX, dy = s.BY - s.AY;
    const int steps = std::abs(dy), minor = std::abs(dx);
    const std::ptrdiff_t majorStep = dy < 0 ? -width : width, minorStep = dx < 0 ? -1 : 1;
    const TSliceDepth zWalk(s, steps);
    unsigned z = zWalk.Start;
    const __m128i colours[2] = {ThreeTimes(first), ThreeTimes(second)}, zero = _mm_setzero_si128();
    // Index of the group's first pixel.
    std::ptrdiff_t p = s.AY * width + s.AX - 1;
    int error = steps / 2;
    const int secondHalf = steps + 1 - (steps + 1) / 2;
    for (int left = steps + 1; left > 0; --left) {
      // The depth in lanes 0 to 2, 0 in lane 3: the fourth pixel's depth stays as it was.
      const __m128i d = _mm_shufflelo_epi16(_mm_cvtsi32_si128(static_cast<int>(z >> 16)), 0x40);
      std::uint16_t* const depthAt = buffer.DepthStore + p;
      const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(depthAt));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(depthAt), _mm_add_epi16(old, _mm_subs_epu16(d, old)));
      const __m128i shown = _mm_cmpeq_epi16(_mm_subs_epu16(old, d), zero);
      const __m128i mask = Masks[_mm_movemask_epi8(shown) & 0x15];
      auto* const pixelsAt = reinterpret_cast<__m128i*>(buffer.PixelStore + p * 3);
      const __m128i pixels = _mm_loadu_si128(pixelsAt);
      const __m128i colour = colours[left <= secondHalf];
      _mm_storeu_si128(pixelsAt, _mm_or_si128(_mm_and_si128(mask, colour), _mm_andnot_si128(mask, pixels)));
      error -= minor;
      const int side = error >> 31;  // all ones on a side step
      error += steps & side;
      p += majorStep + (minorStep & side);
      z += zWalk.Step;
    }
  }

 private:
  // The colour's three bytes three times over.
  static __m128i ThreeTimes(std::uint32_t colour) {
    const std::uint32_t c = colour & 0xFFFFFF;
    return _mm_set_epi32(0, static_cast<int>(c >> 16), static_cast<int>(c >> 8 | c << 16),
                         static_cast<int>(c | c << 24));
  }
  __m128i Masks[32];
};

const TSteepSlices24 SteepSlices24;
#endif

}  // namespace

void T3Dbuffer::FillSliceColours() {
  // A flat ramp holds the colour, darkened by the cue level, in every entry; the slices
  // keep entry 1 of each, packed for the pixel format, in a table of their own.
  static_assert(std::tuple_size_v<decltype(SliceColours)> == 16 * (MaxCueLevel + 1));
  for (int c = 0; c < 16; ++c)
    for (int cue = 0; cue <= MaxCueLevel; ++cue) {
      const TRampSet& r = Ramp(c, cue, false, false, 2);
      SliceColours[static_cast<std::size_t>(c * (MaxCueLevel + 1) + cue)] =
          Format == pf24   ? r.Packed[1]
          : Format == pf16 ? Pack555(r.R2[1], r.R1[1], r.R0[1])
                           : r.R0[1];
    }
  SliceColoursReady = true;
}

std::uint32_t T3Dbuffer::SliceColour(int colourIndex, int cueLevel) const {
  return SliceColours[static_cast<std::size_t>((colourIndex & 15) * (MaxCueLevel + 1) +
                                               std::clamp(cueLevel, 0, MaxCueLevel))];
}

template <TPixelFormat Format>
void T3Dbuffer::DrawBandSlicesAs(const TBandSlice* slices, int count, const TBandColours& colours) {
  for (const TBandSlice* s = slices; s != slices + count; ++s) {
    const int left = std::min(s->AX, s->BX) - 1, right = std::max(s->AX, s->BX) + 1;
    const int top = std::min(s->AY, s->BY) - 1, bottom = std::max(s->AY, s->BY) + 1;
    if (right < 0 || left >= BufferWidth || bottom < ClipTop || top >= ClipBottom) continue;
    const bool clip = left < 0 || right >= BufferWidth || top < ClipTop || bottom >= ClipBottom;
    const std::uint32_t first = SliceColour(colours.Anchor, colours.AnchorCue + s->Shade),
                        second = SliceColour(colours.Partner, colours.PartnerCue + s->Shade);
#ifdef __SSE2__
    if constexpr (Format == pf24) {
      if (!clip && right + 3 < BufferWidth && std::abs(s->BY - s->AY) > std::abs(s->BX - s->AX)) {
        SteepSlices24.Sweep(*this, *s, first, second);
        continue;
      }
    }
#endif
    if (clip)
      SweepSlice<Format, true>(*this, *s, first, second);
    else
      SweepSlice<Format, false>(*this, *s, first, second);
  }
}

void T3Dbuffer::DrawBandSlices(const TBandSlice* slices, int count, const TBandColours& colours) {
  if (!SliceColoursReady) FillSliceColours();
  switch (Format) {
    case pf24:
      DrawBandSlicesAs<pf24>(slices, count, colours);
      break;
    case pf16:
      DrawBandSlicesAs<pf16>(slices, count, colours);
      break;
    case pf8:
      DrawBandSlicesAs<pf8>(slices, count, colours);
      break;
  }
}
