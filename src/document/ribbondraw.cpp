// Drawing the ribbons: for each one, two splines through the projected guide atoms, one
// through the alpha carbons and one through their partners, and between them a band of
// slices, one per pixel step along the chain.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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
// the previous slice's anchor point) and the slice itself; PerX, PerY and PerZ turn
// screen x, y (down) and depth differences into angstrom.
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

// One interval of a ribbon, between knots Knot and Knot + 1, with the ribbon's splines.
struct TRibbonInterval {
  const TSheet* Sheet;
  const std::array<TIntegerSpline, 6>* Splines;  // anchor x, y, z, partner x, y, z
  int Knot;
};

}  // namespace

void TModel::FindRibbonSlices() {
  // The splines, ribbon by ribbon; then the slices, interval by interval, in runs of
  // intervals shared out among the threads. The runs keep the intervals' order, which is
  // the order the slices are drawn in.
  std::vector<std::array<TIntegerSpline, 6>> splines(static_cast<std::size_t>(RibbonCount));
  std::vector<TRibbonInterval> intervals;
  std::vector<int> coordinates;
  auto screen = [this](int atom) -> const TScreenAtom& {
    return ScreenAtoms[static_cast<std::size_t>(atom)];
  };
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
    std::array<TIntegerSpline, 6>& fitted = splines[static_cast<std::size_t>(r - 1)];
    for (int c = 0; c < 6; ++c) {
      coordinates.clear();
      for (int i = 0; i < pairs; ++i) {
        const TGuidePair& p = sheet.GuidePairs[static_cast<std::size_t>(i)];
        const TScreenAtom& s = screen(c < 3 ? p.Anchor : p.Partner);
        coordinates.push_back(c % 3 == 0 ? s.SX : c % 3 == 1 ? s.SY : s.SZ);
      }
      fitted[static_cast<std::size_t>(c)].Fit(coordinates.data(), pairs);
    }
    for (int i = 0; i + 1 < pairs; ++i) intervals.push_back({&sheet, &fitted, i});
  }

  const TBandShading shading{1 / ScaleX, -1 / ScaleY, 1 / DepthScale};
  auto slice = [&](const TRibbonInterval& interval, std::vector<std::pair<TBondEnd, TBondEnd>>& out) {
    const int i = interval.Knot;
    const TGuidePair& knot = interval.Sheet->GuidePairs[static_cast<std::size_t>(i)];
    const TGuidePair& nextKnot = interval.Sheet->GuidePairs[static_cast<std::size_t>(i + 1)];
    const TScreenAtom &a0 = screen(knot.Anchor), &a1 = screen(nextKnot.Anchor);
    const TScreenAtom &b0 = screen(knot.Partner), &b1 = screen(nextKnot.Partner);
    // One slice per pixel the curves move on screen (depth adds no pixels).
    int steps = std::max(
        {std::abs(a1.SX - a0.SX), std::abs(a1.SY - a0.SY), std::abs(b1.SX - b0.SX), std::abs(b1.SY - b0.SY)});
    if (Dragging) steps /= 2;
    if (steps == 0) return;  // the knots meet on screen: nothing to fill
    TCubic piece[6];
    for (int c = 0; c < 6; ++c) piece[c] = (*interval.Splines)[static_cast<std::size_t>(c)].Piece(i);
    auto sample = [&piece](int first, double u) {
      return TPoint3{piece[first].At(u), piece[first + 1].At(u), piece[first + 2].At(u)};
    };
    TPoint3 previous = sample(0, 0);
    for (int k = 2; k <= steps; ++k) {
      const double u = double(k - 1) / steps;
      const TPoint3 a = sample(0, u), b = sample(3, u);
      const int offset = shading.Offset(previous, a, b);
      out.push_back({{a.X, a.Y, a.Z, 0, a0.ColourIndex, a0.ShadeCueLevel + offset},
                     {b.X, b.Y, b.Z, 0, b0.ColourIndex, b0.ShadeCueLevel + offset}});
      previous = a;
    }
  };
  const int runs = static_cast<int>(std::min<std::size_t>(intervals.size(), 4 * (BandBuffers.size() + 1)));
  RibbonSlices.resize(static_cast<std::size_t>(runs));
  RunTasks(runs, [&](int run) {
    auto& out = RibbonSlices[static_cast<std::size_t>(run)];
    out.clear();
    const std::size_t from =
                          intervals.size() * static_cast<std::size_t>(run) / static_cast<std::size_t>(runs),
                      to = intervals.size() * static_cast<std::size_t>(run + 1) /
                           static_cast<std::size_t>(runs);
    for (std::size_t k = from; k < to; ++k) slice(intervals[k], out);
  });
}
