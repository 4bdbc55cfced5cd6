// The 3-D part of a model's picture: atoms as spheres and bonds as sticks or lines, in
// the styles of their atoms, into the model's z-buffer.

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/potential.h"

#include "document/model.h"

namespace {

// Display styles.
constexpr int dsNone = 0, dsBondsOnly = 1, dsColouredLine = 2, dsBallAndStick = 3, dsShadeFill = 4,
              dsChargeDistribution = 5, dsElectrostatic = 6, dsVEXA3 = 7;

// Atoms and bonds not drawn: excluded, hidden or deleted ones, and the ribbons' while they
// show.
std::uint8_t SkipMask(bool ribbonsShown) { return ExcludeForSave | (ribbonsShown ? afRibbon : 0); }

int RoundInt(double v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9))); }

}  // namespace

void TModel::DrawScene() {
  Buffer.ClearDepth();
  RibbonSlicesDrawn = 0;
  ForEachStereoImage([this] { DrawPass(); });
  if (!SideBySide && FixedGrid) DrawFixedGrid();
}

void TModel::DrawPass() {
  SortDrawOrder(1, AtomCount);
  Project();
  DrawAtoms();
  DrawBonds();
  if (ShowRibbons && RibbonCount > 0) DrawRibbons();
  if (RotatingGrid) DrawRotatingGrid();
  if (!Dragging && ChargeAtomCount + ElectrostaticAtomCount > 0) DrawSurfaces();
}

void TModel::DrawAtoms() {
  ChargeAtomCount = ElectrostaticAtomCount = 0;
  const std::uint8_t skip = SkipMask(ShowRibbons);
  // Nearest first (the last slots of the draw order): hidden pixels then fail the depth
  // test before anything is written.
  for (int k = AtomCount; k >= 1; --k) {
    const int i = Atoms[k].DrawIndex;
    const TAtomRec& a = Atoms[i];
    if (a.Flags & skip) continue;
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    const int style = s.DisplayStyle;
    const int left = s.SX - s.Diameter / 2, top = s.SY - s.Diameter / 2;
    const TPixelRect rect{left, top, left + s.Diameter, top + s.Diameter};
    Buffer.DepthUnit = RoundInt(DepthScale / (ScaleX * s.PerspectiveFactor));
    const bool surface = style == dsChargeDistribution || style == dsElectrostatic;
    if ((a.Flags & afSelected) || (Dragging && surface)) {
      if (style == dsChargeDistribution) ++ChargeAtomCount;
      if (style == dsElectrostatic) ++ElectrostaticAtomCount;
      if (style == dsBondsOnly || style == dsColouredLine || style == dsChargeDistribution)
        Buffer.DrawDottedSphere(rect, s.ColourIndex, s.SZ);
      else
        Buffer.DrawFlatSphere(rect, s.ColourIndex, s.SZ);
      continue;
    }
    if (style == dsChargeDistribution) ++ChargeAtomCount;
    if (style == dsElectrostatic) ++ElectrostaticAtomCount;
    if (style == dsBondsOnly || style == dsColouredLine || surface) continue;
    const bool highlight =
        Highlights && (style == dsNone || style == dsBallAndStick || style == dsVEXA3) && a.Z > 0;
    Buffer.DrawShadedSphere(rect, s.ColourIndex, highlight, s.SZ, s.ShadeCueLevel);
  }
}

void TModel::DrawBonds() {
  const std::uint8_t skip = SkipMask(ShowRibbons);
  for (int b = 1; b <= BondCount; ++b) {
    const TBondRec& bond = Bonds[b];
    if ((bond.Flags | Atoms[bond.Atom1].Flags | Atoms[bond.Atom2].Flags) & skip) continue;
    const TScreenAtom& s1 = ScreenAtoms[static_cast<std::size_t>(bond.Atom1)];
    const TScreenAtom& s2 = ScreenAtoms[static_cast<std::size_t>(bond.Atom2)];
    const int st1 = s1.DisplayStyle, st2 = s2.DisplayStyle;
    auto filled = [](int st) { return st == dsShadeFill || st == dsElectrostatic; };
    if (filled(st1) && filled(st2)) continue;
    const bool vexa3 = st1 == dsVEXA3 && st2 == dsVEXA3;
    TBondEnd e1{s1.SX, s1.SY, s1.SZ, s1.Diameter, vexa3 ? 0 : s1.ColourIndex, s1.ShadeCueLevel};
    TBondEnd e2{s2.SX, s2.SY, s2.SZ, s2.Diameter, vexa3 ? 0 : s2.ColourIndex, s2.ShadeCueLevel};
    const double m = (s1.PerspectiveFactor + s2.PerspectiveFactor) * ScaleX / 2;
    const bool multiple = EffectiveBondOrder(b) > 1;
    const int width = RoundInt(multiple ? m / 5 : m / 2.5);
    if (width < 2 || (st1 == dsBondsOnly && st2 == dsBondsOnly) || vexa3) {
      if (multiple)
        Buffer.DrawDoubleBondLine(RoundInt(m / 5) / 2, e1, e2);
      else
        Buffer.DrawBondLine(e1, e2);
      continue;
    }
    Buffer.DepthUnit = RoundInt(DepthScale / m);
    TCylinder c{e1, e2, width};
    c.Shaded = !(bond.Flags & afSelected);
    c.Multiple = multiple;
    auto coveredByBall = [](int st) { return st == dsNone || st == dsBallAndStick; };
    c.Caps = !(coveredByBall(st1) && coveredByBall(st2));
    Buffer.DrawCylinder(c);
  }
}

void TModel::DrawFixedGrid() {
  const int gx = RoundInt(ScaleX), gy = RoundInt(ScaleY);
  if (gx < 2 || gy < 2) return;
  const int depth = RoundInt(-ZMin * DepthScale);
  const int right = Viewport.Width(), bottom = Viewport.Height();
  for (int x = OriginX % gx - gx; x < right; x += gx) Buffer.DrawLine(x, 0, depth, x, bottom, depth, 1);
  for (int y = OriginY % gy - gy; y < bottom; y += gy) Buffer.DrawLine(0, y, depth, right, y, depth, 1);
}

void TModel::DrawRotatingGrid() {
  const TGridCorner &p1 = GridCorners[0], &p2 = GridCorners[1], &p3 = GridCorners[2], &p4 = GridCorners[3];
  // Lines from a + t (b - a) to c + t (d - c), for t in equal steps over 0..1.
  auto family = [this](const TGridCorner& a, const TGridCorner& b, const TGridCorner& c, const TGridCorner& d,
                       int steps) {
    for (int k = 0; k <= steps; ++k) {
      const double t = steps > 0 ? double(k) / steps : 0;
      auto lerp = [t](int u, int v) { return RoundInt(u + t * (v - u)); };
      Buffer.DrawLine(lerp(a.ScreenX, b.ScreenX), lerp(a.ScreenY, b.ScreenY), lerp(a.ScreenZ, b.ScreenZ),
                      lerp(c.ScreenX, d.ScreenX), lerp(c.ScreenY, d.ScreenY), lerp(c.ScreenZ, d.ScreenZ), 1);
    }
  };
  family(p1, p3, p2, p4, std::clamp(p1.Steps, 0, 10000));
  family(p1, p2, p3, p4, std::clamp(p2.Steps, 0, 10000));
}

// The potential surfaces: every pixel of a style 5 or 6 atom that no nearer surface atom
// covers, and that is not already behind the picture, gets the electrostatic potential of
// all the charges at the point of the atom's sphere it shows.
void TModel::DrawSurfaces() {
  SurfaceScale = 5 / (1.0e-8 + std::fabs(SurfaceMax - SurfaceMin));
  SurfaceBase = SurfaceMin;
  // The charges (hidden atoms count, deleted and excluded ones do not).
  TChargeSet charges;
  for (int i = 1; i <= AtomCount; ++i) {
    const TAtomRec& a = Atoms[i];
    if (!(a.Flags & (afExcluded | afAnyDeleted)) && a.Charge != 0)
      charges.Add(float(a.X), float(a.Y), float(a.Z), float(a.Charge));
  }
  charges.Pad();

  std::vector<int> surfaceAtoms;
  int top = Buffer.BufferHeight, bottom = 0;
  for (int i = 1; i <= AtomCount; ++i) {
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    if ((Atoms[i].Flags & ExcludeForSave) ||
        (s.DisplayStyle != dsChargeDistribution && s.DisplayStyle != dsElectrostatic))
      continue;
    surfaceAtoms.push_back(i);
    top = std::min(top, s.SY - RoundInt(s.RadiusPx));
    bottom = std::max(bottom, s.SY + RoundInt(s.RadiusPx) + 1);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, Buffer.BufferHeight);
  std::vector<int> owner(static_cast<std::size_t>(Buffer.BufferWidth));
  std::uint32_t random = 0x9E3779B9u;
  auto uniform = [&random] {
    random ^= random << 13;
    random ^= random >> 17;
    random ^= random << 5;
    return (random >> 8) * (1.0 / 16777216.0);
  };
  for (int y = top; y < bottom; ++y) {
    std::fill(owner.begin(), owner.end(), 0);
    int from = Buffer.BufferWidth, to = 0;
    for (int i : surfaceAtoms) {
      const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
      const double dy = y - s.SY, r = s.RadiusPx;
      if (std::fabs(dy) >= r) continue;
      const double half = std::sqrt(r * r - dy * dy);
      const int x0 = std::max(0, RoundInt(s.SX - half)),
                x1 = std::min(Buffer.BufferWidth - 1, RoundInt(s.SX + half));
      for (int x = x0; x <= x1; ++x) {
        int& o = owner[static_cast<std::size_t>(x)];
        if (o == 0 || ScreenAtoms[static_cast<std::size_t>(o)].SZ < s.SZ) o = i;
      }
      from = std::min(from, x0);
      to = std::max(to, x1 + 1);
    }
    for (int x = from; x < to; ++x) {
      const int i = owner[static_cast<std::size_t>(x)];
      if (i == 0) continue;
      const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
      const double dx = x - s.SX, dy = y - s.SY, r2 = s.RadiusPx * s.RadiusPx - dx * dx - dy * dy;
      const double h = std::nearbyint(std::sqrt(std::max(r2, 0.0)));
      const double pixelsPerAngstrom = ScaleX * s.PerspectiveFactor;
      const int z = s.SZ + static_cast<int>(h) * RoundInt(DepthScale / pixelsPerAngstrom);
      if (z <= Buffer.ZBuffer[static_cast<std::size_t>(y) * static_cast<std::size_t>(Buffer.BufferWidth) +
                              static_cast<std::size_t>(x)])
        continue;  // behind what is drawn: not worth the sum
      if (s.DisplayStyle == dsChargeDistribution && uniform() * h >= 0.03 * s.Diameter) continue;
      const double v = charges.PotentialAt(float((x - OriginX) / pixelsPerAngstrom),
                                           float(-(y - OriginY) / (ScaleY * s.PerspectiveFactor)),
                                           float(Atoms[i].Z + h / pixelsPerAngstrom));
      if (s.DisplayStyle == dsChargeDistribution) {
        const int level = std::clamp(static_cast<int>((v - SurfaceBase) * SurfaceScale), 0, 4);
        static constexpr int LevelColours[5] = {12, 14, 10, 11, 9};
        Buffer.PlotFlat(x, y, LevelColours[level], z);
      } else {
        Buffer.PlotShaded(x, y, s.ColourIndex,
                          std::clamp(static_cast<int>((v - SurfaceBase) * SurfaceScale * 51), 0, 255), z);
      }
    }
  }
}
