// The 3-D part of a model's picture: atoms as spheres and bonds as sticks or lines, in
// the styles of their atoms, into the model's z-buffer.

#include <algorithm>
#include <cmath>

#include "model/model.h"

namespace {

// Display styles.
constexpr int dsNone = 0, dsBondsOnly = 1, dsColouredLine = 2, dsBallAndStick = 3, dsShadeFill = 4,
              dsChargeDistribution = 5, dsElectrostatic = 6, dsVEXA3 = 7;

bool Skipped(std::uint8_t flags) { return flags & ExcludeForSave; }

// Clamping comes first because converting a double beyond int's range is undefined; halves go to
// the even neighbour in the default rounding mode, so 2.5 gives 2.
int RoundInt(double v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9))); }

}  // namespace

void TModel::DrawScene() {
  Buffer.ClearDepth();
  ForEachStereoImage([this] { DrawPass(); });
  if (!SideBySide && FixedGrid) DrawFixedGrid();
}

// Sorting and projection come first because the drawing steps read DrawIndex, ScreenAtoms and the
// corners' screen positions.
void TModel::DrawPass() {
  SortDrawOrder(1, AtomCount);
  Project();
  DrawAtoms();
  DrawBonds();
  if (RotatingGrid) DrawRotatingGrid();
}

void TModel::DrawAtoms() {
  // Nearest first (the last slots of the draw order): hidden pixels then fail the depth
  // test before anything is written.
  for (int k = AtomCount; k >= 1; --k) {
    // Slot k only lends its DrawIndex here; the atom drawn is number i, not k.
    const int i = Atoms[k].DrawIndex;
    const TAtomRec& a = Atoms[i];
    if (Skipped(a.Flags)) continue;
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    const int style = s.DisplayStyle;
    const int left = s.SX - s.Diameter / 2, top = s.SY - s.Diameter / 2;
    const TPixelRect rect{left, top, left + s.Diameter, top + s.Diameter};
    // Depth units per pixel at this atom's own scale: with DepthScale 1000, ScaleX 20 and a factor
    // of 1 it is 50. The buffer keeps the value, so it is set before each atom's sphere.
    Buffer.DepthUnit = RoundInt(DepthScale / (ScaleX * s.PerspectiveFactor));
    const bool surface = style == dsChargeDistribution || style == dsElectrostatic;
    if ((a.Flags & afSelected) || (Dragging && surface)) {
      if (style == dsBondsOnly || style == dsColouredLine || style == dsChargeDistribution)
        Buffer.DrawDottedSphere(rect, s.ColourIndex, s.SZ);
      else
        Buffer.DrawFlatSphere(rect, s.ColourIndex, s.SZ);
      continue;
    }
    // Unselected atoms of the line styles have no ball, and surface styles draw nothing here
    // outside a drag.
    if (style == dsBondsOnly || style == dsColouredLine || surface) continue;
    const bool highlight =
        Highlights && (style == dsNone || style == dsBallAndStick || style == dsVEXA3) && a.Z > 0;
    Buffer.DrawShadedSphere(rect, s.ColourIndex, highlight, s.SZ, s.ShadeCueLevel);
  }
}

void TModel::DrawBonds() {
  for (int b = 1; b <= BondCount; ++b) {
    const TBondRec& bond = Bonds[b];
    if (Skipped(bond.Flags) || Skipped(Atoms[bond.Atom1].Flags) || Skipped(Atoms[bond.Atom2].Flags)) continue;
    const TScreenAtom& s1 = ScreenAtoms[static_cast<std::size_t>(bond.Atom1)];
    const TScreenAtom& s2 = ScreenAtoms[static_cast<std::size_t>(bond.Atom2)];
    const int st1 = s1.DisplayStyle, st2 = s2.DisplayStyle;
    auto filled = [](int st) { return st == dsShadeFill || st == dsElectrostatic; };
    // Only a bond with both ends filled is left out; with one filled end it is still drawn.
    if (filled(st1) && filled(st2)) continue;
    const bool vexa3 = st1 == dsVEXA3 && st2 == dsVEXA3;
    TBondEnd e1{s1.SX, s1.SY, s1.SZ, s1.Diameter, vexa3 ? 0 : s1.ColourIndex, s1.ShadeCueLevel};
    TBondEnd e2{s2.SX, s2.SY, s2.SZ, s2.Diameter, vexa3 ? 0 : s2.ColourIndex, s2.ShadeCueLevel};
    // Pixels per model unit, averaged over the two ends: ScaleX 20 with factors 1 and 1.1 gives
    // 21.
    const double m = (s1.PerspectiveFactor + s2.PerspectiveFactor) * ScaleX / 2;
    const bool multiple = EffectiveBondOrder(b) > 1;
    // Each stick of a multiple bond is half as wide as a single one, since DrawCylinder draws two:
    // m = 20 gives 4 against 8. Below two pixels the bond becomes a line.
    const int width = RoundInt(multiple ? m / 5 : m / 2.5);
    if (width < 2 || (st1 == dsBondsOnly && st2 == dsBondsOnly) || vexa3) {
      if (multiple)
        Buffer.DrawDoubleBondLine(RoundInt(m / 5) / 2, e1, e2);
      else
        Buffer.DrawBondLine(e1, e2);
      continue;
    }
    // DepthUnit still holds the last sphere's or stick's value, and DrawStick scales its profile
    // heights by it.
    Buffer.DepthUnit = RoundInt(DepthScale / m);
    TCylinder c{e1, e2, width};
    c.Shaded = !(bond.Flags & afSelected);
    c.Multiple = multiple;
    auto coveredByBall = [](int st) { return st == dsNone || st == dsBallAndStick; };
    // Caps are dropped only when both ends have a ball style; one bare end caps both.
    c.Caps = !(coveredByBall(st1) && coveredByBall(st2));
    Buffer.DrawCylinder(c);
  }
}

void TModel::DrawFixedGrid() {
  const int gx = RoundInt(ScaleX), gy = RoundInt(ScaleY);
  // This also keeps a zero spacing out of the remainders and loop steps below.
  if (gx < 2 || gy < 2) return;
  const int depth = RoundInt(-ZMin * DepthScale);
  const int right = Viewport.Width(), bottom = Viewport.Height();
  // The remainder has the origin's sign, so subtracting one spacing starts the lines left of 0
  // either way: origin 105 and spacing 20 give -15, 5, 25 and on through 105.
  for (int x = OriginX % gx - gx; x < right; x += gx) Buffer.DrawLine(x, 0, depth, x, bottom, depth, 1);
  for (int y = OriginY % gy - gy; y < bottom; y += gy) Buffer.DrawLine(0, y, depth, right, y, depth, 1);
}

void TModel::DrawRotatingGrid() {
  const TGridCorner &p1 = GridCorners[0], &p2 = GridCorners[1], &p3 = GridCorners[2], &p4 = GridCorners[3];
  // Lines from a + t (b - a) to c + t (d - c), for t in equal steps over 0..1.
  auto family = [this](const TGridCorner& a, const TGridCorner& b, const TGridCorner& c, const TGridCorner& d,
                       int steps) {
    // Both edges of the family are drawn, so steps + 1 lines result; zero steps leave the single
    // line from a to c.
    for (int k = 0; k <= steps; ++k) {
      const double t = steps > 0 ? double(k) / steps : 0;
      auto lerp = [t](int u, int v) { return RoundInt(u + t * (v - u)); };
      Buffer.DrawLine(lerp(a.ScreenX, b.ScreenX), lerp(a.ScreenY, b.ScreenY), lerp(a.ScreenZ, b.ScreenZ),
                      lerp(c.ScreenX, d.ScreenX), lerp(c.ScreenY, d.ScreenY), lerp(c.ScreenZ, d.ScreenZ), 1);
    }
  };
  // The corners run p1, p2, p4, p3 around the grid. The first family joins edge p1-p3 to edge
  // p2-p4, the second p1-p2 to p3-p4, with the counts held in p1 and p2.
  family(p1, p3, p2, p4, std::clamp(p1.Steps, 0, 10000));
  family(p1, p2, p3, p4, std::clamp(p2.Steps, 0, 10000));
}
