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
    const double length2 = nx * nx + ny * ny + nz * nz;
    const double towardsLight = 0.5 * nx + 0.5 * ny + 0.7071 * nz;
    if (length2 == 0) return 0;
    // The offset steps up where cos theta passes cos(pi (k - 1/2) / 6), k = 1..6: +-0.966,
    // +-0.707, +-0.259, whose squares are below; compared as squares, with no square root
    // and no branch.
    const double t2 = towardsLight * towardsLight;
    const int above = (t2 > 0.93301270 * length2) + (t2 > 0.5 * length2) + (t2 > 0.06698730 * length2);
    return towardsLight >= 0 ? 3 - above : 3 + above;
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
  const TBandShading shading{1 / ScaleX, -1 / ScaleY, 1 / DepthScale};
  std::vector<TBandSlice> slices;
  for (int n : bin) {
    const TRibbonPiece& piece = RibbonPieces[static_cast<std::size_t>(n)];
    const double h = 1.0 / piece.Steps;
    const TCubic* c = piece.Curves;
    TCubicWalk<6> walk(c, h);
    TPoint3 previous{c[0].C0, c[1].C0, c[2].C0};
    slices.clear();
    for (int k = 2; k <= piece.Steps; ++k) {
      walk.Step();
      const TPoint3 a{walk.Value(0), walk.Value(1), walk.Value(2)};
      const int partnerY = walk.Value(4);
      // A slice wholly above or below the band's rows is passed over.
      if (std::max(a.Y, partnerY) + 1 >= target.ClipTop && std::min(a.Y, partnerY) - 1 < target.ClipBottom) {
        const TPoint3 b{walk.Value(3), partnerY, walk.Value(5)};
        slices.push_back({a.X, a.Y, a.Z, b.X, b.Y, b.Z, shading.Offset(previous, a, b)});
      }
      previous = a;
    }
    target.DrawBandSlices(slices.data(), static_cast<int>(slices.size()), piece.Colours);
  }
}
