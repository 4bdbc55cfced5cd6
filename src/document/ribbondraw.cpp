// Drawing the ribbons: for each one, two splines through the projected guide atoms, one
// through the alpha carbons and one through their partners, and between them a band of
// slices, one per pixel step along the chain.
//
// The splines are fitted once a pass; their pieces between knots go to the bins of the
// bands whose rows they reach, and each band works out the slices of its pieces and draws
// them at once, in the pieces' order. A piece that reaches two bands is sliced in both,
// which costs less than handing the slices from one thread to another.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "document/model.h"
#include "document/ribbons.h"
#include "render/spline.h"

namespace {

// Points side by side, a coordinate to an array.
struct TPoints {
  int *X, *Y, *Z;
  void Set(std::size_t i, int x, int y, int z) const {
    X[i] = x;
    Y[i] = y;
    Z[i] = z;
  }
};

// The band's brightness: 0 where it faces the light (0.5, 0.5, 0.7071), up to 6 where it
// faces away, round(6 theta / pi) for the angle theta between the light and the band's
// normal. The normal is the cross product, in angstrom, of the step along the chain (from
// the previous slice's anchor point) and the slice itself; PerX, PerY and PerZ turn
// screen x, y (down) and depth differences into angstrom.
struct TBandShading {
  float PerX, PerY, PerZ;
  // The shades of n slices, from their anchor points a, partner points b and the anchor
  // points before them: one loop with no branch, which the compiler runs several slices
  // at a time.
  void Shade(const TPoints& a, const TPoints& b, const TPoints& previous, int* shades, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i) {
      const float d1x = static_cast<float>(previous.X[i] - a.X[i]) * PerX,
                  d1y = static_cast<float>(previous.Y[i] - a.Y[i]) * PerY,
                  d1z = static_cast<float>(previous.Z[i] - a.Z[i]) * PerZ;
      const float d2x = static_cast<float>(b.X[i] - a.X[i]) * PerX,
                  d2y = static_cast<float>(b.Y[i] - a.Y[i]) * PerY,
                  d2z = static_cast<float>(b.Z[i] - a.Z[i]) * PerZ;
      const float nx = d1y * d2z - d1z * d2y, ny = d1z * d2x - d1x * d2z, nz = d1x * d2y - d1y * d2x;
      const float length2 = nx * nx + ny * ny + nz * nz;
      const float towardsLight = 0.5f * nx + 0.5f * ny + 0.7071f * nz;
      // The offset steps up where cos theta passes cos(pi (k - 1/2) / 6), k = 1..6: +-0.966,
      // +-0.707, +-0.259, whose squares are below; compared as squares, with no square
      // root.
      const float t2 = towardsLight * towardsLight;
      const int above = (t2 > 0.9330127f * length2) + (t2 > 0.5f * length2) + (t2 > 0.0669873f * length2);
      const int offset = towardsLight >= 0 ? 3 - above : 3 + above;
      shades[i] = length2 == 0 ? 0 : offset;
    }
  }
};

// The rows a piece's slices may reach for u in 0..1: the cubic stays within the range of
// its Bezier control points, which lie 0, c1 / 3, (2 c1 + c2) / 3 and c1 + c2 + c3 from the
// knot's value; two rows more on each side hold the slices' width and any rounding.
std::pair<int, int> RowRange(const TCubic& piece) {
  const double b1 = piece.C1 / 3, b2 = (2 * piece.C1 + piece.C2) / 3, b3 = piece.C1 + piece.C2 + piece.C3;
  const double low = std::min({0.0, b1, b2, b3}), high = std::max({0.0, b1, b2, b3});
  return {piece.C0 + TCubic::Floor(low) - 2, piece.C0 + TCubic::Floor(high) + 2};
}

}  // namespace

void TModel::FindRibbonPieces() {
  RibbonPieces.clear();
  ClearBins(RibbonBins);
  if (!ShowRibbons) return;
  std::array<TIntegerSpline, 6> splines;
  std::array<std::vector<int>, 6> coordinates;  // anchor x, y, z, partner x, y, z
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
    for (std::vector<int>& values : coordinates) values.resize(static_cast<std::size_t>(pairs));
    for (std::size_t i = 0; i < static_cast<std::size_t>(pairs); ++i) {
      const TScreenAtom &a = screen(sheet.GuidePairs[i].Anchor), &b = screen(sheet.GuidePairs[i].Partner);
      const int values[6] = {a.SX, a.SY, a.SZ, b.SX, b.SY, b.SZ};
      for (std::size_t c = 0; c < 6; ++c) coordinates[c][i] = values[c];
    }
    for (std::size_t c = 0; c < 6; ++c) splines[c].Fit(coordinates[c].data(), pairs);
    for (int i = 0; i + 1 < pairs; ++i) {
      const TGuidePair& knot = sheet.GuidePairs[static_cast<std::size_t>(i)];
      const TGuidePair& nextKnot = sheet.GuidePairs[static_cast<std::size_t>(i + 1)];
      const TScreenAtom &a0 = screen(knot.Anchor), &a1 = screen(nextKnot.Anchor);
      const TScreenAtom &b0 = screen(knot.Partner), &b1 = screen(nextKnot.Partner);
      // One slice per pixel the curves move on screen (depth adds no pixels).
      TRibbonPiece piece;
      piece.Steps = std::max({std::abs(a1.SX - a0.SX), std::abs(a1.SY - a0.SY), std::abs(b1.SX - b0.SX),
                              std::abs(b1.SY - b0.SY)});
      if (Dragging) piece.Steps /= 2;
      if (piece.Steps == 0) continue;  // the knots meet on screen: nothing to fill
      for (int c = 0; c < 6; ++c) piece.Curves[c] = splines[static_cast<std::size_t>(c)].Piece(i);
      piece.Colours = {a0.ColourIndex, a0.ShadeCueLevel, b0.ColourIndex, b0.ShadeCueLevel};
      RibbonPieces.push_back(piece);
      RibbonSlicesDrawn += piece.Steps - 1;
      const auto [anchorTop, anchorBottom] = RowRange(piece.Curves[1]);
      const auto [partnerTop, partnerBottom] = RowRange(piece.Curves[4]);
      AddToBins(std::min(anchorTop, partnerTop), std::max(anchorBottom, partnerBottom) + 1,
                static_cast<int>(RibbonPieces.size()) - 1, RibbonBins);
    }
  }
}

void TModel::DrawRibbonPieces(T3Dbuffer& target, const std::vector<int>& bin) const {
  const TBandShading shading{static_cast<float>(1 / ScaleX), static_cast<float>(-1 / ScaleY),
                             static_cast<float>(1 / DepthScale)};
  // Room for the slices of the longest piece: their anchors, partners, the anchors before
  // them and their shades, an array each.
  int most = 0;
  for (int n : bin) most = std::max(most, RibbonPieces[static_cast<std::size_t>(n)].Steps);
  const auto room = static_cast<std::size_t>(most);
  std::vector<int> store(10 * room);
  const auto column = [&](int k) { return store.data() + k * room; };
  const TPoints anchors{column(0), column(1), column(2)}, partners{column(3), column(4), column(5)},
      previous{column(6), column(7), column(8)};
  int* const shades = column(9);
  std::vector<TBandSlice> slices(room);
  for (int n : bin) {
    const TRibbonPiece& piece = RibbonPieces[static_cast<std::size_t>(n)];
    const double h = 1.0 / piece.Steps;
    const TCubic* c = piece.Curves;
    TCubicWalk<6> walk(c, h);
    int previousX = c[0].C0, previousY = c[1].C0, previousZ = c[2].C0;
    std::size_t count = 0;
    for (int k = 2; k <= piece.Steps; ++k) {
      walk.Step();
      const int ax = walk.Value(0), ay = walk.Value(1), az = walk.Value(2), partnerY = walk.Value(4);
      // A slice wholly above or below the band's rows is passed over.
      if (std::max(ay, partnerY) + 1 >= target.ClipTop && std::min(ay, partnerY) - 1 < target.ClipBottom) {
        anchors.Set(count, ax, ay, az);
        partners.Set(count, walk.Value(3), partnerY, walk.Value(5));
        previous.Set(count, previousX, previousY, previousZ);
        ++count;
      }
      previousX = ax, previousY = ay, previousZ = az;
    }
    shading.Shade(anchors, partners, previous, shades, count);
    for (std::size_t i = 0; i < count; ++i)
      slices[i] = {anchors.X[i],  anchors.Y[i],  anchors.Z[i], partners.X[i],
                   partners.Y[i], partners.Z[i], shades[i]};
    target.DrawBandSlices(slices.data(), static_cast<int>(count), piece.Colours);
  }
}
