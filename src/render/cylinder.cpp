// Sticks: a cross-section profile taken from a sphere template across the bond, swept
// along the projected bond axis. Spans run along the minor axis of the bond's screen
// direction, so neighbouring steps leave no holes, whatever the angle.

#include <cmath>
#include <cstring>
#include <vector>

#include "render/zbufferimpl.h"

namespace {

struct TProfilePoint {
  int Offset;  // pixels along the span direction
  int Depth;   // depth units above the axis
  int Shade;   // template shade index, 0 = not drawn
};

// Reused from stick to stick, so that drawing allocates nothing once warmed up.
std::vector<TProfilePoint>& ProfileScratch() {
  thread_local std::vector<TProfilePoint> profile;
  return profile;
}

}  // namespace

void T3Dbuffer::WriteStickPixel(int x, int y, int z, const TRampSet& ramp, int shade, bool clip) {
  if (clip && !InBounds(x, y)) return;
  const std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(BufferWidth) + static_cast<std::size_t>(x);
  if (z < DepthStore[at]) return;
  DepthStore[at] = ClampDepth(z);
  const std::uint8_t* const ramps[3] = {ramp.R0, ramp.R1, ramp.R2};
  PutShaded(Format, PixelStore + at * static_cast<std::size_t>(BytesPerPixel(Format)), ramps, shade, 0);
}

void T3Dbuffer::DrawCap(const TBondEnd& end, int width, bool shaded, int offsetX, int offsetY) {
  const int left = end.X + offsetX - width / 2, top = end.Y + offsetY - width / 2;
  const TPixelRect rect{left, top, left + width, top + width};
  if (shaded)
    DrawShadedSphere(rect, end.Colour, false, end.Z, end.CueLevel);
  else
    DrawFlatSphere(rect, end.Colour, end.Z);
}

void T3Dbuffer::DrawCylinder(const TCylinder& c) {
  const int w = std::max(c.Width, 1);
  const TBondEnd &a = c.End1, &b = c.End2;
  if (std::max(a.X, b.X) + w < 0 || std::min(a.X, b.X) - w >= BufferWidth ||
      std::max(a.Y, b.Y) + w < ClipTop || std::min(a.Y, b.Y) - w >= ClipBottom)
    return;
  const int n = 1 << TemplateLevelFor(w);
  const long long dx = static_cast<long long>(b.X) - a.X, dy = static_cast<long long>(b.Y) - a.Y;
  if (dx == 0 && dy == 0) {  // end-on: only the nearer cap shows
    DrawCap(a.Z >= b.Z ? a : b, w, c.Shaded, 0, 0);
    return;
  }
  // The axes of a double bond lie half a width either side of the bond line.
  int ox = 0, oy = 0;
  if (c.Multiple) {
    const double length = std::nearbyint(std::sqrt(double(dx * dx + dy * dy)));
    ox = static_cast<int>(std::lround(double(dy) * w / (2 * length)));
    oy = static_cast<int>(std::lround(double(-dx) * w / (2 * length)));
  }
  const int sides = c.Multiple ? 2 : 1;
  for (int s = 0; s < sides; ++s) {
    const int sign = s == 0 ? 1 : -1;
    if (c.Caps) DrawCap(a, w, c.Shaded, sign * ox, sign * oy);
    DrawStick(c, sign * ox, sign * oy, n);
    if (c.Caps) DrawCap(b, w, c.Shaded, sign * ox, sign * oy);
  }
}

void T3Dbuffer::DrawStick(const TCylinder& c, int offsetX, int offsetY, int n) {
  const int w = std::max(c.Width, 1);
  const TBondEnd &a = c.End1, &b = c.End2;
  const int x1 = a.X + offsetX, y1 = a.Y + offsetY, x2 = b.X + offsetX, y2 = b.Y + offsetY;
  const int dx = x2 - x1, dy = y2 - y1;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int major = xMajor ? std::abs(dx) : std::abs(dy);
  const double length = std::sqrt(double(dx) * dx + double(dy) * dy);

  // The profile: for each pixel of a span, the perpendicular distance from the axis picks a
  // point on the template's diameter across the bond, with its shade and height.
  const TSphereTemplate& t = SphereTemplate(TemplateLevelFor(n));
  const double halfSpan = w / 2.0 * length / major;
  const int span = static_cast<int>(halfSpan);
  // Unit perpendicular on the side the span offsets grow to (screen y down).
  double px = -dy / length, py = dx / length;
  if ((xMajor && py < 0) || (!xMajor && px < 0)) {
    px = -px;
    py = -py;
  }
  std::vector<TProfilePoint>& profile = ProfileScratch();
  profile.clear();
  for (int k = -span; k <= span; ++k) {
    const double u = k * major / length / (w / 2.0);  // -1..1 across the stick
    const int col = std::clamp(static_cast<int>(n / 2.0 + u * (n / 2.0) * px), 0, n - 1);
    const int row = std::clamp(static_cast<int>(n / 2.0 + u * (n / 2.0) * py), 0, n - 1);
    const int height = t.HeightAt(row, col) * w / n;
    profile.push_back({k, height * DepthUnit, t.ShadeAt(row, col)});
  }

  // Sweep the profile along the axis; the colour changes where the atoms' diameters say.
  const bool twoColours = a.Colour != b.Colour || a.CueLevel != b.CueLevel;
  const int diameters = a.Diameter + b.Diameter;
  const double splitAt = !twoColours ? 2.0 : diameters < 1 ? 0.5 : double(a.Diameter) / diameters;
  // Only the part of the axis near the buffer is walked, however long the bond; the walk's
  // steps are those of the whole axis, so a bond cut by the buffer's edge keeps its pixels.
  const int margin = span + 2;
  double t0 = 0, t1 = 1;
  if (!ClipSegment(x1, y1, x2, y2, -margin, ClipTop - margin, BufferWidth + margin, ClipBottom + margin, t0,
                   t1))
    return;
  const long long steps =
      std::max(std::abs(static_cast<long long>(x2) - x1), std::abs(static_cast<long long>(y2) - y1));
  const auto [first, last] = StepsWithin(x1, y1, x2, y2, t0, t1);
  const long long split = splitAt <= 0   ? 0
                          : splitAt >= 1 ? steps + 1
                                         : static_cast<long long>(std::lround(splitAt * steps));
  const bool secondColour = split == 0 || std::max(first, 0LL) > split;
  const TRampSet* ramp =
      &Ramp(secondColour ? b.Colour : a.Colour, secondColour ? b.CueLevel : a.CueLevel, c.Shaded, false, n);
  const bool clip = std::min(x1, x2) - margin < 0 || std::max(x1, x2) + margin >= BufferWidth ||
                    std::min(y1, y2) - margin < ClipTop || std::max(y1, y2) + margin >= ClipBottom;
  long long step = std::max(first, 0LL);
  WalkLineSteps(x1, y1, a.Z, x2, y2, b.Z, first, last, [&](int x, int y, int z) {
    if (step++ == split && split > 0) ramp = &Ramp(b.Colour, b.CueLevel, c.Shaded, false, n);
    for (const TProfilePoint& p : profile) {
      if (!p.Shade) continue;
      WriteStickPixel(xMajor ? x : x + p.Offset, xMajor ? y + p.Offset : y, z + p.Depth, *ramp, p.Shade,
                      clip);
    }
  });
}
