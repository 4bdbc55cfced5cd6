// Spheres: the templates resampled to the sphere's diameter, nearest neighbour, and
// written through the shade ramps (shaded) or in the plain colour (flat, dotted).

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "render/zbufferimpl.h"

namespace {

// Template index of output position c of d when the template has n positions: centred
// nearest-neighbour sampling, floor((2c + 1) n / 2d).
inline int TemplateIndex(int c, int n, int d) { return static_cast<int>((2LL * c + 1) * n / (2LL * d)); }

// The first output position whose template index is at least t.
inline int FirstOutputAtLeast(int t, int n, int d) {
  // (2c + 1) n >= 2 d t  <=>  c >= (2 d t - n) / 2n
  const long long num = 2LL * d * t - n, den = 2LL * n;
  return static_cast<int>(num <= 0 ? 0 : (num + den - 1) / den);
}

// Depth units per template height step for a sphere of diameter d drawn from a template
// of n positions, in 64 bits and capped at the 16-bit depth range: a huge sphere (an
// absurd radius) would overflow an int.
inline int HeightUnit(int depthUnit, int d, int n) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(depthUnit) * d / n, 0, 65535));
}

}  // namespace

// Visits every pixel of the sphere in rect that its template covers and that lies in the
// buffer: write(pixelIndex, shade, height, row, column) with row and column inside the
// sphere's square.
template <typename PixelWriter>
void T3Dbuffer::SweepSphere(const TPixelRect& rect, PixelWriter write) {
  const int d = rect.Width();
  if (d <= 0 || rect.Height() <= 0) return;
  if (rect.Right <= 0 || rect.Bottom <= ClipTop || rect.Left >= BufferWidth || rect.Top >= ClipBottom) return;
  const TSphereTemplate& t = SphereTemplate(TemplateLevelFor(d));
  const int n = t.N;
  // Visible part of the square; rows and columns outside the buffer are never visited.
  const int c0 = std::max(0, -rect.Left), c1 = std::min(d, BufferWidth - rect.Left);
  const int r0 = std::max(0, ClipTop - rect.Top), r1 = std::min(d, ClipBottom - rect.Top);
  ColumnMap.resize(static_cast<std::size_t>(d));
  for (int c = c0; c < c1; ++c) ColumnMap[static_cast<std::size_t>(c)] = TemplateIndex(c, n, d);
  for (int r = r0; r < r1; ++r) {
    const int tr = TemplateIndex(r, n, d);
    const int first = t.RowFirst[static_cast<std::size_t>(tr)],
              last = t.RowLast[static_cast<std::size_t>(tr)];
    if (first > last) continue;
    const int from = std::max(c0, FirstOutputAtLeast(first, n, d));
    const int to = std::min(c1, FirstOutputAtLeast(last + 1, n, d));
    const std::uint8_t* shadeRow = &t.Shade[static_cast<std::size_t>(tr * n)];
    const std::uint8_t* heightRow = &t.Height[static_cast<std::size_t>(tr * n)];
    const std::size_t rowStart =
        static_cast<std::size_t>(rect.Top + r) * static_cast<std::size_t>(BufferWidth) +
        static_cast<std::size_t>(rect.Left);
    for (int c = from; c < to; ++c) {
      const int tc = ColumnMap[static_cast<std::size_t>(c)];
      const int v = shadeRow[tc];
      if (v) write(rowStart + static_cast<std::size_t>(c), v, heightRow[tc], r, c);
    }
  }
}

const T3Dbuffer::TResampled& T3Dbuffer::Resampled(int d) {
  if (static_cast<std::size_t>(d) >= ResampleCache.size())
    ResampleCache.resize(static_cast<std::size_t>(d) + 1);
  auto& slot = ResampleCache[static_cast<std::size_t>(d)];
  if (slot) return *slot;
  slot = std::make_unique<TResampled>();
  TResampled& r = *slot;
  const TSphereTemplate& t = SphereTemplate(TemplateLevelFor(d));
  const int n = t.N;
  r.Shade.assign(static_cast<std::size_t>(d * d), 0);
  r.Height.assign(static_cast<std::size_t>(d * d), 0);
  r.First.assign(static_cast<std::size_t>(d), d);
  r.Last.assign(static_cast<std::size_t>(d), 0);
  r.RowTop.assign(static_cast<std::size_t>(d), 0);
  r.ColumnTop.assign(static_cast<std::size_t>(d), 0);
  for (int row = 0; row < d; ++row) {
    const int tr = TemplateIndex(row, n, d);
    const auto i = static_cast<std::size_t>(row);
    for (int col = 0; col < d; ++col) {
      const int tc = TemplateIndex(col, n, d);
      const auto j = static_cast<std::size_t>(col);
      const std::size_t at = static_cast<std::size_t>(row * d + col);
      r.Shade[at] = t.ShadeAt(tr, tc);
      r.Height[at] = t.HeightAt(tr, tc);
      if (r.Shade[at]) {
        r.First[i] = std::min(r.First[i], col);
        r.Last[i] = col + 1;
        r.RowTop[i] = std::max<int>(r.RowTop[i], r.Height[at]);
        r.ColumnTop[j] = std::max<int>(r.ColumnTop[j], r.Height[at]);
      }
    }
  }
  return r;
}

namespace {

// Writes the shaded pixels of one sphere row, columns [from, to), through the ramps: the
// depth test runs on eight pixels at a time, and a group of eight that is wholly hidden
// (the usual case, drawing nearest first) costs a handful of instructions.
template <TPixelFormat Format>
bool ShadedRow(const std::uint8_t* __restrict shade, const std::uint8_t* __restrict height,
               std::uint16_t* __restrict depth, std::uint8_t* __restrict pixel, int from, int to, int unit,
               int z0, const std::uint8_t* const (&ramps)[3], const std::uint32_t* packed, int phaseStart) {
  auto writeColour = [&](int col, int v) {
    if constexpr (Format == pf24)
      std::memcpy(pixel + 3 * col, &packed[v], 3);
    else
      PutShaded<Format>(pixel + col * BytesPerPixel(Format), ramps, v,
                        phaseStart < 0 ? 0 : (phaseStart + col) % 3);
  };
  int col = from;
  bool wrote = false;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i vUnit = _mm_set1_epi16(static_cast<short>(unit));
  const __m128i vZ0 = _mm_set1_epi16(static_cast<short>(z0));
  for (; col + 8 <= to; col += 8) {
    const __m128i s16 =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(shade + col)), zero);
    const __m128i h16 =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(height + col)), zero);
    const __m128i z = _mm_add_epi16(_mm_mullo_epi16(h16, vUnit), vZ0);
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + col));
    // z >= d, unsigned: nothing is left when d is reduced by z with saturation.
    const __m128i inFront = _mm_cmpeq_epi16(_mm_subs_epu16(d, z), zero);
    const __m128i drawn = _mm_andnot_si128(_mm_cmpeq_epi16(s16, zero), inFront);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(drawn)) & 0x5555u;  // one bit a pixel
    if (mask == 0) continue;
    wrote = true;
    // New depths in one store; then the colours of the pixels that passed.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(depth + col),
                     _mm_or_si128(_mm_and_si128(drawn, z), _mm_andnot_si128(drawn, d)));
    if constexpr (Format == pf24)
      if (mask == 0x5555u) {
        // The whole group in front: its 24 bytes put together apart and stored at once.
        std::uint8_t run[8 * 3 + 1];
        for (int k = 0; k < 8; ++k) std::memcpy(run + 3 * k, &packed[shade[col + k]], 4);
        std::memcpy(pixel + 3 * col, run, 8 * 3);
        continue;
      }
    while (mask) {
      const int k = __builtin_ctz(mask) / 2;
      mask &= mask - 1;
      writeColour(col + k, shade[col + k]);
    }
  }
#endif
  for (; col < to; ++col) {
    const int v = shade[col];
    const int z = height[col] * unit + z0;
    if (v == 0 || z < depth[col]) continue;
    depth[col] = static_cast<std::uint16_t>(z);
    writeColour(col, v);
    wrote = true;
  }
  return wrote;
}

// One bit per block column of a sphere, for up to 2 + MaxCachedDiameter / 8 columns.
using TBlockBits = std::uint64_t[3];

// The first column from `from` whose bit is set (set true) or clear; 192 when none.
inline int NextBit(const TBlockBits& bits, int from, bool set) {
  for (int word = from >> 6; word < 3; ++word) {
    std::uint64_t w = set ? bits[word] : ~bits[word];
    if (word == from >> 6) w &= ~0ULL << (from & 63);
    if (w) return word * 64 + __builtin_ctzll(w);
  }
  return 192;
}

// Sets the bits of the block columns whose floors do not hide the sphere: a floor hides it
// when it lies in front of the sphere's highest point in the block, the lesser of the
// highest of the block's rows and of its columns. Eight columns at a time; floors and tops
// hold at least `columns` rounded up to eight entries.
void ShownBlocks(const std::uint16_t* floors, const std::uint16_t* columnTops, int columns, int rowTop,
                 int unit, int z0, TBlockBits& shown) {
  static_assert(2 + MaxCachedDiameter / 8 <= 3 * 64, "a sphere's block columns fit the bits");
  shown[0] = shown[1] = shown[2] = 0;
  for (int c = 0; c < columns; c += 8) {
    unsigned bits = 0;
#ifdef __SSE2__
    const __m128i tops = _mm_min_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(columnTops + c)),
                                       _mm_set1_epi16(static_cast<short>(rowTop)));
    const __m128i reach = _mm_add_epi16(_mm_mullo_epi16(tops, _mm_set1_epi16(static_cast<short>(unit))),
                                        _mm_set1_epi16(static_cast<short>(z0)));
    // floor <= reach, unsigned: nothing is left when the floor is reduced by the reach.
    const __m128i behind =
        _mm_subs_epu16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(floors + c)), reach);
    const __m128i open = _mm_cmpeq_epi16(behind, _mm_setzero_si128());
    bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(open, open))) & 0xFFu;
#else
    for (int k = 0; k < 8; ++k)
      if (floors[c + k] <= z0 + std::min<int>(rowTop, columnTops[c + k]) * unit) bits |= 1u << k;
#endif
    shown[c >> 6] |= static_cast<std::uint64_t>(bits) << (c & 63);
  }
  const int tail = columns & 63;
  if (tail) shown[columns >> 6] &= (1ULL << tail) - 1;
  for (int word = (columns + 63) >> 6; word < 3; ++word) shown[word] = 0;
}

}  // namespace

void T3Dbuffer::DrawShadedSphere(const TPixelRect& rect, int colourIndex, bool highlight, int z0,
                                 int cueLevel) {
  const int d = rect.Width();
  if (d <= 0 || rect.Height() <= 0) return;
  if (rect.Right <= 0 || rect.Bottom <= ClipTop || rect.Left >= BufferWidth || rect.Top >= ClipBottom) return;
  const int n = 1 << TemplateLevelFor(d);
  const TRampSet& ramp = Ramp(colourIndex, cueLevel, true, highlight, n);
  const int unit = HeightUnit(DepthUnit, d, n);
  const std::uint8_t* const ramps[3] = {ramp.R0, ramp.R1, ramp.R2};
  const bool dither = d > 42;
  // Very large spheres and depths beyond 16 bits (absurd depth units) take the plain path.
  if (d > MaxCachedDiameter || unit < 0 || z0 < 0 || z0 + 255LL * unit > 65535) {
    std::uint16_t* depth = DepthStore;
    std::uint8_t* pixels = PixelStore;
    const int bytes = BytesPerPixel(Format);
    SweepSphere(rect, [&](std::size_t at, int v, int h, int row, int col) {
      const int z = h * unit + z0;
      if (z < depth[at]) return;
      depth[at] = ClampDepth(z);
      PutShaded(Format, pixels + at * static_cast<std::size_t>(bytes), ramps, v,
                dither ? (row + col) % 3 : 0);
    });
    return;
  }
  // The common case: the template resampled once per diameter, drawn a row at a time over
  // the runs of blocks whose floors do not hide it.
  const TResampled& res = Resampled(d);
  const int c0 = std::max(0, -rect.Left), c1 = std::min(d, BufferWidth - rect.Left);
  const int r0 = std::max(0, ClipTop - rect.Top), r1 = std::min(d, ClipBottom - rect.Top);
  if (c0 >= c1 || r0 >= r1) return;
  const int x0 = rect.Left + c0, x1 = rect.Left + c1, y0 = rect.Top + r0, y1 = rect.Top + r1;
  const int firstColumn = x0 >> BlockShift, columns = ((x1 - 1) >> BlockShift) - firstColumn + 1;
  BlockColumnTop.assign(static_cast<std::size_t>(columns + BlockSize), 0);
  for (int x = x0; x < x1; ++x) {
    std::uint16_t& top = BlockColumnTop[static_cast<std::size_t>((x >> BlockShift) - firstColumn)];
    top = std::max(top, res.ColumnTop[static_cast<std::size_t>(x - rect.Left)]);
  }
  const int bytes = BytesPerPixel(Format);
  const auto drawRows = [&](int top, int bottom, int left, int right) {
    bool wrote = false;
    for (int y = top; y < bottom; ++y) {
      const int row = y - rect.Top;
      const int from = std::max(left - rect.Left, res.First[static_cast<std::size_t>(row)]);
      const int to = std::min(right - rect.Left, res.Last[static_cast<std::size_t>(row)]);
      if (from >= to) continue;
      const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(BufferWidth) +
                                   static_cast<std::size_t>(rect.Left);
      const std::uint8_t* shade = &res.Shade[static_cast<std::size_t>(row * d)];
      const std::uint8_t* height = &res.Height[static_cast<std::size_t>(row * d)];
      std::uint16_t* depth = DepthStore + rowStart;
      std::uint8_t* pixel = PixelStore + rowStart * static_cast<std::size_t>(bytes);
      switch (Format) {
        case pf24:
          wrote |= ShadedRow<pf24>(shade, height, depth, pixel, from, to, unit, z0, ramps, ramp.Packed, -1);
          break;
        case pf16:
          wrote |= ShadedRow<pf16>(shade, height, depth, pixel, from, to, unit, z0, ramps, ramp.Packed, -1);
          break;
        case pf8:
          wrote |= ShadedRow<pf8>(shade, height, depth, pixel, from, to, unit, z0, ramps, ramp.Packed,
                                  dither ? row % 3 : -1);
          break;
      }
    }
    return wrote;
  };
  for (int blockY = (y0 - ClipTop) >> BlockShift; blockY <= (y1 - 1 - ClipTop) >> BlockShift; ++blockY) {
    const int top = std::max(y0, ClipTop + (blockY << BlockShift));
    const int bottom = std::min(y1, ClipTop + ((blockY + 1) << BlockShift));
    int rowTop = 0;
    for (int y = top; y < bottom; ++y)
      rowTop = std::max<int>(rowTop, res.RowTop[static_cast<std::size_t>(y - rect.Top)]);
    TBlockBits shown;
    ShownBlocks(&BlockFloors[static_cast<std::size_t>(blockY * BlockColumns + firstColumn)],
                BlockColumnTop.data(), columns, rowTop, unit, z0, shown);
    for (int column = NextBit(shown, 0, true); column < columns;) {
      const int end = std::min(columns, NextBit(shown, column, false));
      const int left = std::max(x0, (firstColumn + column) << BlockShift);
      const int right = std::min(x1, (firstColumn + end) << BlockShift);
      if (drawRows(top, bottom, left, right))
        for (int k = column; k < end; ++k) MeasureBlockFloor(firstColumn + k, blockY);
      column = NextBit(shown, end, true);
    }
  }
}

void T3Dbuffer::DrawFlatSphere(const TPixelRect& rect, int colourIndex, int z0) {
  const int d = rect.Width();
  if (d <= 0) return;
  const int unit = HeightUnit(DepthUnit, d, 1 << TemplateLevelFor(d));
  SweepSphere(rect, [&](std::size_t at, int, int h, int, int) {
    const int z = h * unit + z0;
    if (z <= DepthStore[at]) return;
    DepthStore[at] = ClampDepth(z);
    WriteFlat(at, colourIndex);
  });
}

void T3Dbuffer::DrawDottedSphere(const TPixelRect& rect, int colourIndex, int z0) {
  const int d = rect.Width();
  if (d <= 0) return;
  const int unit = HeightUnit(DepthUnit, d, 1 << TemplateLevelFor(d));
  SweepSphere(rect, [&](std::size_t at, int, int h, int row, int col) {
    // Sparse near the centre, dense at the rim: a translucent shell. The dots are a hash of
    // the pixel's place in the sphere and the sphere's depth, so that the sphere looks the
    // same however much of it a tile or a band of the picture holds.
    if (h > 0 && static_cast<int>(PixelHash(row, col, z0) % static_cast<std::uint32_t>(h)) >= 4) return;
    const int z = h * unit + z0;
    if (z <= DepthStore[at]) return;
    DepthStore[at] = ClampDepth(z);
    WriteFlat(at, colourIndex);
  });
}
