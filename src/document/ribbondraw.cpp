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

// The rows a piece's slices may reach for u in 0..1: the real cubic's ends and turning
// points bound its values, and two rows more on each side hold the slices' width and any
// rounding.
std::pair<int, int> RowRange(const TCubic& piece) {
  const double c1 = piece.C1, c2 = piece.C2, c3 = piece.C3;
  const auto v = [&](double u) { return u * (c1 + u * (c2 + u * c3)); };
  double low = std::min(0.0, v(1)), high = std::max(0.0, v(1));
  const auto turn = [&](double u) {
    if (u > 0 && u < 1) {
      low = std::min(low, v(u));
      high = std::max(high, v(u));
    }
  };
  // v'(u) = c1 + 2 c2 u + 3 c3 u^2 = 0
  if (c3 != 0) {
    const double disc = c2 * c2 - 3 * c1 * c3;
    if (disc >= 0) {
      turn((-c2 + std::sqrt(disc)) / (3 * c3));
      turn((-c2 - std::sqrt(disc)) / (3 * c3));
    }
  } else if (c2 != 0) {
    turn(-c1 / (2 * c2));
  }
  return {piece.C0 + TCubic::Floor(low) - 2, piece.C0 + TCubic::Floor(high) + 2};
}

}  // namespace

void TModel::FindRibbonPieces() {
  RibbonPieces.clear();
  ClearBins(RibbonBins);
  if (!ShowRibbons) return;
  std::array<TIntegerSpline, 6> splines;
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
    for (int c = 0; c < 6; ++c) {
      coordinates.clear();
      for (int i = 0; i < pairs; ++i) {
        const TGuidePair& p = sheet.GuidePairs[static_cast<std::size_t>(i)];
        const TScreenAtom& s = screen(c < 3 ? p.Anchor : p.Partner);
        coordinates.push_back(c % 3 == 0 ? s.SX : c % 3 == 1 ? s.SY : s.SZ);
      }
      splines[static_cast<std::size_t>(c)].Fit(coordinates.data(), pairs);
    }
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
      piece.AnchorColour = a0.ColourIndex;
      piece.AnchorCue = a0.ShadeCueLevel;
      piece.PartnerColour = b0.ColourIndex;
      piece.PartnerCue = b0.ShadeCueLevel;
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
  for (int n : bin) {
    const TRibbonPiece& piece = RibbonPieces[static_cast<std::size_t>(n)];
    const auto at = [&piece](int c, double u) { return piece.Curves[c].At(u); };
    const auto anchorAt = [&at](double u) { return TPoint3{at(0, u), at(1, u), at(2, u)}; };
    TPoint3 previous = anchorAt(0);
    bool previousKnown = true;
    const double perStep = 1.0 / piece.Steps;
    for (int k = 2; k <= piece.Steps; ++k) {
      const double u = (k - 1) * perStep;
      // A slice wholly above or below the band's rows is passed over for two values.
      const int anchorY = at(1, u), partnerY = at(4, u);
      if (std::max(anchorY, partnerY) + 1 < target.ClipTop ||
          std::min(anchorY, partnerY) - 1 >= target.ClipBottom) {
        previousKnown = false;
        continue;
      }
      if (!previousKnown) previous = anchorAt((k - 2) * perStep);
      const TPoint3 a{at(0, u), anchorY, at(2, u)}, b{at(3, u), partnerY, at(5, u)};
      const int offset = shading.Offset(previous, a, b);
      target.DrawBandSlice({a.X, a.Y, a.Z, 0, piece.AnchorColour, piece.AnchorCue + offset},
                           {b.X, b.Y, b.Z, 0, piece.PartnerColour, piece.PartnerCue + offset});
      previous = a;
      previousKnown = true;
    }
  }
}
