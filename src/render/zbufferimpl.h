#pragma once
// Internals shared by the renderer's source files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "render/spheretemplates.h"
#include "render/zbuffer.h"

constexpr int PaletteLevels = 14;  // brightness levels of each colour in palette mode
constexpr int MaxCueLevel = 10;    // depth cue 0..4, and ribbons darken by up to 6 more

struct T3Dbuffer::TRampSet {
  std::uint8_t R0[256], R1[256], R2[256];
  std::uint32_t Packed[256];  // R0 | R1 << 8 | R2 << 16: a 24-bit pixel's bytes in one load
};

// The part of the segment (x1, y1)-(x2, y2) inside [xmin, xmax] x [ymin, ymax], as the
// parameters t0 <= t1 in 0..1 (Liang-Barsky); false when nothing of it is inside.
inline bool ClipSegment(double x1, double y1, double x2, double y2, double xmin, double ymin, double xmax,
                        double ymax, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

// Spheres up to this diameter keep their resampled templates for the next frame.
constexpr int MaxCachedDiameter = 512;

struct T3Dbuffer::TResampled {
  std::vector<std::uint8_t> Shade, Height;       // d x d
  std::vector<int> First, Last;                  // per row: the columns [First, Last) with a shade
  std::vector<std::uint16_t> RowTop, ColumnTop;  // the greatest height of each row and column
};

constexpr int BytesPerPixel(TPixelFormat f) { return f == pf24 ? 3 : f == pf16 ? 2 : 1; }

// Writes entry v of the three ramps to the pixel at p: blue, green, red bytes; a 5-5-5 word;
// or, in palette mode, the index of dither phase `phase`.
template <TPixelFormat Format>
inline void PutShaded(std::uint8_t* p, const std::uint8_t* const (&ramps)[3], int v, int phase) {
  if constexpr (Format == pf24) {
    p[0] = ramps[0][v];
    p[1] = ramps[1][v];
    p[2] = ramps[2][v];
  } else if constexpr (Format == pf16) {
    const std::uint16_t w = Pack555(ramps[2][v], ramps[1][v], ramps[0][v]);
    std::memcpy(p, &w, 2);
  } else {
    p[0] = ramps[phase][v];
  }
}

inline void PutShaded(TPixelFormat f, std::uint8_t* p, const std::uint8_t* const (&ramps)[3], int v,
                      int phase) {
  switch (f) {
    case pf24:
      PutShaded<pf24>(p, ramps, v, phase);
      break;
    case pf16:
      PutShaded<pf16>(p, ramps, v, phase);
      break;
    case pf8:
      PutShaded<pf8>(p, ramps, v, phase);
      break;
  }
}

inline std::uint16_t ClampDepth(int z) { return static_cast<std::uint16_t>(std::clamp(z, 0, 65535)); }

// Calls plot(x, y, z) for the points of a 3-D Bresenham line from step first to step last
// (0 is the first end, max(|dx|, |dy|) the second), each exactly where the walk of the whole
// line puts it: a line cut to a picture's part gives the same pixels as the whole line, so
// pictures drawn in tiles meet without seams. The depth has its own error term along the
// major axis.
template <typename Plot>
void WalkLineSteps(int x1, int y1, int z1, int x2, int y2, int z2, long long first, long long last,
                   Plot plot) {
  const long long dx = std::llabs(static_cast<long long>(x2) - x1),
                  dy = std::llabs(static_cast<long long>(y2) - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const long long steps = std::max(dx, dy);
  if (steps == 0) {
    if (first <= 0 && last >= 0) plot(x1, y1, std::max(z1, z2));
    return;
  }
  first = std::max(first, 0LL);
  last = std::min(last, steps);
  if (first > last) return;
  // The walk's state after first steps: the minor axis has stepped as often as the closed
  // form of the error term says.
  long long xs = first, ys = first;
  if (dx > dy)
    ys = (first * dy + dx - 1 - dx / 2) / dx;
  else
    xs = (first * dx + dy - 1 - dy / 2) / dy;
  long long error = (dx > dy ? dx / 2 : -(dy / 2)) - xs * dy + ys * dx;
  const long long dz = static_cast<long long>(z2) - z1;
  const long long zStep = dz / steps, zRest = std::llabs(dz % steps);
  const int zSign = dz < 0 ? -1 : 1;
  long long z = z1 + first * zStep + zSign * (first * zRest / steps), zError = first * zRest % steps;
  long long x = x1 + sx * xs, y = y1 + sy * ys;
  for (long long i = first; i <= last; ++i) {
    plot(static_cast<int>(x), static_cast<int>(y), static_cast<int>(z));
    const long long e = error;
    if (e > -dx) {
      error -= dy;
      x += sx;
    }
    if (e < dy) {
      error += dx;
      y += sy;
    }
    z += zStep;
    zError += zRest;
    if (zError >= steps) {
      zError -= steps;
      z += zSign;
    }
  }
}

// Every point of the line, both ends included.
template <typename Plot>
void WalkLine(int x1, int y1, int z1, int x2, int y2, int z2, Plot plot) {
  WalkLineSteps(x1, y1, z1, x2, y2, z2, 0, std::numeric_limits<long long>::max(), plot);
}

// The steps of a walk of the line that lie within its part t0..t1, with one step to spare
// at each end.
inline std::pair<long long, long long> StepsWithin(int x1, int y1, int x2, int y2, double t0, double t1) {
  const double steps = std::max(std::abs(double(x2) - x1), std::abs(double(y2) - y1));
  return {static_cast<long long>(std::floor(t0 * steps)) - 1,
          static_cast<long long>(std::ceil(t1 * steps)) + 1};
}
