// Drawing the ribbons: for each one, two splines through the projected guide atoms, one
// through the alpha carbons and one through their partners, and between them a band of
// slices, one per pixel step along the chain.

#include <algorithm>
#include <cmath>

#include "document/model.h"
#include "document/ribbons.h"
#include "render/spline.h"

namespace {

struct TPoint3 {
  int X, Y, Z;
};

// The band's brightness: 0 where it faces the light (0.5, 0.5, 0.7071), up to 6 where it
// faces away, round(6 theta / pi) for the angle theta between the light and the band's
// normal. The normal is the cross product, in angstrom, of the step along the chain (from
// the previous slice's anchor point) and the slice itself; perAngstrom turns screen x, y
// (down) and depth differences into angstrom.
struct TBandShading {
  double PerX, PerY, PerZ;
  int Offset(const TPoint3& previous, const TPoint3& a, const TPoint3& b) const {
    const double d1x = (previous.X - a.X) * PerX, d1y = (previous.Y - a.Y) * PerY,
                 d1z = (previous.Z - a.Z) * PerZ;
    const double d2x = (b.X - a.X) * PerX, d2y = (b.Y - a.Y) * PerY, d2z = (b.Z - a.Z) * PerZ;
    const double nx = d1y * d2z - d1z * d2y, ny = d1z * d2x - d1x * d2z, nz = d1x * d2y - d1y * d2x;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double towardsLight = 0.5 * nx + 0.5 * ny + 0.7071 * nz;
    // cos(pi (k - 1/2) / 6) for k = 1..6: the cosines where the rounded offset steps up.
    static constexpr double Steps[6] = {0.96592583,  0.70710678,  0.25881905,
                                        -0.25881905, -0.70710678, -0.96592583};
    int offset = 0;
    while (offset < 6 && towardsLight < Steps[offset] * length) ++offset;
    return length == 0 ? 0 : offset;
  }
};

}  // namespace

void TModel::FindRibbonSlices() {
  TIntegerSpline splines[6];  // anchor x, y, z, partner x, y, z
  std::vector<int> coordinates;
  const TBandShading shading{1 / ScaleX, -1 / ScaleY, 1 / DepthScale};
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
      TCubic piece[6];
      for (int c = 0; c < 6; ++c) piece[c] = splines[c].Piece(i);
      auto sample = [&piece](int first, double u) {
        return TPoint3{piece[first].At(u), piece[first + 1].At(u), piece[first + 2].At(u)};
      };
      TPoint3 previous = sample(0, 0);
      for (int k = 2; k <= steps; ++k) {
        const double u = double(k - 1) / steps;
        const TPoint3 a = sample(0, u), b = sample(3, u);
        const int offset = shading.Offset(previous, a, b);
        RibbonSlices.push_back({{a.X, a.Y, a.Z, 0, a0.ColourIndex, a0.ShadeCueLevel + offset},
                                {b.X, b.Y, b.Z, 0, b0.ColourIndex, b0.ShadeCueLevel + offset}});
        previous = a;
      }
    }
  }
}
