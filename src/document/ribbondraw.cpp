// Drawing the ribbons: for each one, two splines through the projected guide atoms, one
// through the alpha carbons and one through their partners, and between them a band of
// short shaded sticks, one per pixel step along the chain.

#include <algorithm>
#include <array>
#include <cmath>

#include "document/model.h"
#include "document/ribbons.h"
#include "render/spline.h"

namespace {

struct TPoint3 {
  int X, Y, Z;
};

// The band's brightness: 0 where it faces the light, up to 6 where it faces away. The
// band's direction at a slice is the cross product of the step along the chain (from the
// previous slice's anchor point) and the slice itself, in angstrom.
int ShadeOffset(const TPoint3& previous, const TPoint3& a, const TPoint3& b, double scaleX, double scaleY,
                double depthScale) {
  const double d1x = (previous.X - a.X) / scaleX, d1y = -(previous.Y - a.Y) / scaleY,
               d1z = (previous.Z - a.Z) / depthScale;
  const double d2x = (b.X - a.X) / scaleX, d2y = -(b.Y - a.Y) / scaleY, d2z = (b.Z - a.Z) / depthScale;
  const double nx = d1y * d2z - d1z * d2y, ny = d1z * d2x - d1x * d2z, nz = d1x * d2y - d1y * d2x;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length == 0) return 0;
  const double cosine = std::clamp((0.5 * nx + 0.5 * ny + 0.7071 * nz) / length, -1.0, 1.0);
  return static_cast<int>(std::nearbyint(6 * std::acos(cosine) / M_PI));
}

}  // namespace

void TModel::DrawRibbons() {
  TIntegerSpline splines[6];  // anchor x, y, z, partner x, y, z
  std::vector<int> coordinates;
  for (int r = 1; r <= RibbonCount; ++r) {
    const TSheet& sheet = Sheets[static_cast<std::size_t>(r)];
    const int pairs = std::min({sheet.PairCount, MaxRibbonPairs, static_cast<int>(sheet.GuidePairs.size())});
    if (pairs < 2) continue;
    // Atom numbers may have changed hands since the ribbon was defined.
    const bool inRange =
        std::all_of(sheet.GuidePairs.begin(), sheet.GuidePairs.begin() + pairs, [this](const TGuidePair& p) {
          return p.Anchor >= 1 && p.Anchor <= AtomCount && p.Partner >= 1 && p.Partner <= AtomCount;
        });
    if (!inRange) continue;
    auto screen = [this](int atom) -> const TScreenAtom& {
      return ScreenAtoms[static_cast<std::size_t>(atom)];
    };
    for (int c = 0; c < 6; ++c) {
      coordinates.clear();
      for (int i = 0; i < pairs; ++i) {
        const TGuidePair& p = sheet.GuidePairs[static_cast<std::size_t>(i)];
        const TScreenAtom& s = screen(c < 3 ? p.Anchor : p.Partner);
        coordinates.push_back(c % 3 == 0 ? s.SX : c % 3 == 1 ? s.SY : s.SZ);
      }
      splines[c].Fit(coordinates.data(), pairs);
    }
    auto sample = [&splines](int first, double t) {
      return TPoint3{splines[first].At(t), splines[first + 1].At(t), splines[first + 2].At(t)};
    };
    Buffer.DepthUnit = std::max(1, static_cast<int>(std::nearbyint(DepthScale / ScaleX)));
    for (int i = 0; i + 1 < pairs; ++i) {
      const TGuidePair& knot = sheet.GuidePairs[static_cast<std::size_t>(i)];
      const TGuidePair& nextKnot = sheet.GuidePairs[static_cast<std::size_t>(i + 1)];
      const TScreenAtom &a0 = screen(knot.Anchor), &a1 = screen(nextKnot.Anchor);
      const TScreenAtom &b0 = screen(knot.Partner), &b1 = screen(nextKnot.Partner);
      // One slice per pixel the curves move on screen (depth adds no pixels).
      int steps = std::max({std::abs(a1.SX - a0.SX), std::abs(a1.SY - a0.SY), std::abs(b1.SX - b0.SX),
                            std::abs(b1.SY - b0.SY)});
      if (Dragging) steps /= 2;
      if (steps == 0) continue;  // the knots meet on screen: nothing to fill
      TPoint3 previous = sample(0, i);
      for (int k = 2; k <= steps; ++k) {
        const double t = i + double(k - 1) / steps;
        const TPoint3 a = sample(0, t), b = sample(3, t);
        const int offset = ShadeOffset(previous, a, b, ScaleX, ScaleY, DepthScale);
        TCylinder stick{{a.X, a.Y, a.Z, 0, a0.ColourIndex, a0.ShadeCueLevel + offset},
                        {b.X, b.Y, b.Z, 0, b0.ColourIndex, b0.ShadeCueLevel + offset},
                        3};
        stick.Caps = false;
        Buffer.DrawCylinder(stick);
        ++RibbonSlicesDrawn;
        previous = a;
      }
    }
  }
}
