// The view transform of a model document: there is no view matrix; rotating, panning and
// spinning rewrite the atom coordinates, and zooming changes the two scales. Projection
// turns coordinates into screen records for the renderer and the overlays.

#include <algorithm>
#include <cmath>

#include "document/model.h"
#include "model/elemdata.h"

namespace {

// Limits for ScaleX alone; ScaleY follows in proportion.
constexpr double MaxScale = 100, MinScale = 1;
constexpr double DepthRange = 32000;
constexpr double TinyDenominator = 1.0e-8;
// Screen positions are kept within this distance of the origin, so that rounding never
// leaves the integers, however far an atom lies.
constexpr double ScreenLimit = 1 << 28;

// Clamped before the conversion, because turning a double beyond the range of int into an int is
// undefined.
int RoundToScreen(double v) {
  return static_cast<int>(std::nearbyint(std::clamp(v, -ScreenLimit, ScreenLimit)));
}

// atan(num / den), or pi/2 when den is within 1e-8 of zero.
double AngleOf(double num, double den) {
  // The signs of num and den are not told apart by quadrant, so the result lies between -pi/2 and
  // pi/2. A point turned by it lands on the axis, but may be on either side of the origin.
  return std::fabs(den) <= TinyDenominator ? M_PI / 2 : std::atan(num / den);
}

// Element numbers outside the table use its nearest end, so element 0 is drawn as element 1.
const TElementRec& ElementOf(const TFigData& fig, const TAtomRec& a) {
  return fig.ElementTable[std::clamp<int>(a.Element, 1, MaxElement)];
}

}  // namespace

// Both scales change together and keep their ratio at the limits: 60 and 54 doubled give 120 and
// 108, which become 100 and 90. ScaleY is worked out first because it needs the ScaleX from before
// the limit.
void TModel::ZoomBy(double factor) {
  ScaleX *= factor;
  ScaleY *= factor;
  if (ScaleX >= MaxScale) {
    ScaleY = ScaleY * MaxScale / ScaleX;
    ScaleX = MaxScale;
  } else if (ScaleX < MinScale) {
    // Dividing by ScaleX alone keeps the ratio only because MinScale is 1.
    ScaleY = ScaleY / ScaleX;
    ScaleX = MinScale;
  }
}

// Does nothing during painting, so the buffer keeps its size until the picture is done. The atoms'
// screen records are not renewed here; Project does that.
void TModel::SetViewport(const TViewRect& rect, double aspect) {
  if (Painting) return;
  Viewport = rect;
  const int w = std::max(rect.Width(), 0), h = std::max(rect.Height(), 0);
  OriginX = w / 2;
  OriginY = h / 2;
  AxesOriginX = w / 8;
  // Divided before multiplying, as in SetPictureSize: a height of 100 gives 72, not 75.
  AxesOriginY = (h / 8) * 6;
  if (ViewSize > 0 && h > 0) {
    // ViewSize is the height of the view in model units: 600 rows for a ViewSize of 20 make 30
    // pixels a unit.
    ScaleY = h / ViewSize;
    ScaleX = ScaleY * aspect;
  }
  Buffer.Resize(w, h, PixelFormat);
}

// Two passes: the first finds the extent of the coordinates, the second turns them into screen
// records using the depth scale and perspective distance derived from it. Hidden and deleted atoms
// count in the extent, though their records are not renewed.
void TModel::Project() {
  // The start of 0.1 keeps the perspective distance above zero when everything lies at the origin.
  double zMin = 1.0e10, zMax = -1.0e10, maxAbs = 0.1;
  auto widen = [&](double x, double y, double z) {
    zMin = std::min(zMin, z);
    zMax = std::max(zMax, z);
    maxAbs = std::max({maxAbs, std::fabs(x), std::fabs(y), std::fabs(z)});
  };
  for (int i = 1; i <= AtomCount; ++i) widen(Atoms[i].X, Atoms[i].Y, Atoms[i].Z);
  for (const TGridCorner& g : GridCorners) widen(g.X, g.Y, g.Z);
  ZMin = zMin;
  ZMax = zMax;
  // The added 1 prevents a division by zero for a flat model and keeps depths below 32000. For z
  // from -2 to 5 the scale is 4000, so the nearest atom gets depth 28000.
  DepthScale = DepthRange / (1 + ZMax - ZMin);
  ShadeCueFactor = 5 / (ZMax - ZMin + 1);
  // No z exceeds a quarter of this distance, so d - z stays positive and the perspective factor
  // lies between 4/5 and 4/3.
  PerspectiveDistance = 4 * maxAbs;
  const double d = PerspectiveDistance;

  auto factor = [&](double z) { return Perspective ? d / (d - z) : 1.0; };
  for (TGridCorner& g : GridCorners) {
    const double f = factor(g.Z);
    g.ScreenX = RoundToScreen(f * ScaleX * g.X) + OriginX;
    g.ScreenY = OriginY - RoundToScreen(f * ScaleY * g.Y);
    g.ScreenZ = RoundToScreen((g.Z - ZMin) * DepthScale);
  }
  const TFigData& fig = Fig();
  const float radiusA = fig.RadiusFactorA, radiusB = fig.RadiusFactorB;
  for (int i = 1; i <= AtomCount; ++i) {
    const TAtomRec& a = Atoms[i];
    if (a.Flags & ExcludeForSave) continue;  // hidden and deleted atoms keep their old record
    TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    const double f = factor(a.Z);
    s.PerspectiveFactor = f;
    // Rounded before the origin is added, so moving the origin shifts every atom by exactly the
    // same pixels; RenderTiles depends on this for tiles that meet.
    s.SX = RoundToScreen(f * ScaleX * a.X) + OriginX;
    s.SY = OriginY - RoundToScreen(f * ScaleY * a.Y);
    s.SZ = RoundToScreen((a.Z - ZMin) * DepthScale);
    const bool large = s.DisplayStyle >= 4 && s.DisplayStyle <= 6;
    // Only ScaleX is used, so atoms stay round when the two scales differ.
    s.RadiusPx = ScaleX * f * (large ? radiusB : radiusA) * ElementOf(fig, a).Radius;
    s.Diameter = RoundToScreen(2 * s.RadiusPx);
    s.ColourIndex = (ColourByResidue && TResidueTable::IsLetter(a.ResidueCode))
                        ? fig.ResidueTable[a.ResidueCode].ColourIndex
                        : ElementOf(fig, a).ColourIndex;
    s.ColourIndex &= 15;
    // Levels run from 0 at the front to 4 at the back, since the range times the factor stays
    // below 5.
    s.ShadeCueLevel = ShadeCue ? static_cast<int>((ZMax - a.Z) * ShadeCueFactor) : 0;
  }
}

// Fits the atoms without any of the mask's flags, then moves the middle of their extent to the
// origin.
void TModel::FitToWindow(std::uint8_t mask) {
  double minX = 1e20, maxX = -1e20, minY = 1e20, maxY = -1e20, minZ = 1e20, maxZ = -1e20;
  bool any = false;
  for (int i = 1; i <= AtomCount; ++i) {
    const TAtomRec& a = Atoms[i];
    if (a.Flags & mask) continue;
    any = true;
    minX = std::min(minX, a.X);
    maxX = std::max(maxX, a.X);
    minY = std::min(minY, a.Y);
    maxY = std::max(maxY, a.Y);
    minZ = std::min(minZ, a.Z);
    maxZ = std::max(maxZ, a.Z);
  }
  if (!any) return;  // nothing to fit
  // The extra 4 units leave a margin of 2 on each side and keep the divisor positive for a single
  // atom. The smaller scale is then used for both, so that both directions fit.
  ScaleY = Viewport.Height() / (maxY - minY + 4);
  ScaleX = Viewport.Width() / (maxX - minX + 4);
  ScaleX = ScaleY = std::min(ScaleX, ScaleY);
  TranslateX(0, -(minX + maxX) / 2);
  TranslateY(0, -(minY + maxY) / 2);
  TranslateZ(0, -(minZ + maxZ) / 2);
}

// Lays the longest stretch of the model along x and its next widest along y, then fits it. Atom a
// is the farthest from the centre, b the farthest from a, and c the farthest from the x axis.
// False only for a model without atoms.
bool TModel::BestView(std::uint8_t mask) {
  if (AtomCount == 0) return false;
  // The unmasked atom farthest from point p (first on a tie), by a distance measure.
  auto farthest = [&](auto measure) {
    int best = 0;
    // Below any distance, so an atom exactly at the measuring point can still be chosen.
    double bestValue = -1;
    for (int i = 1; i <= AtomCount; ++i) {
      if (Atoms[i].Flags & mask) continue;
      const double v = measure(Atoms[i]);
      if (v > bestValue) {
        bestValue = v;
        best = i;
      }
    }
    return best;
  };
  SetRotationCentre(mask);
  const TVec3 centre{CentreX, CentreY, CentreZ};
  const int a = farthest([&](const TAtomRec& r) {
    const TVec3 d{r.X - centre.X, r.Y - centre.Y, r.Z - centre.Z};
    return Dot(d, d);
  });
  if (a == 0) return true;  // every atom masked: nothing to lay out
  const TVec3 shift = -Position(a);
  TranslateX(0, shift.X);
  TranslateY(0, shift.Y);
  TranslateZ(0, shift.Z);
  const int b = farthest([](const TAtomRec& r) { return r.X * r.X + r.Y * r.Y + r.Z * r.Z; });
  // The rotations must turn about atom a, which now lies at the origin.
  CentreX = CentreY = CentreZ = 0;
  RotateY(0, 0, AngleOf(Atoms[b].Z, Atoms[b].X));
  // The angle is read after the first rotation, which changed b's X.
  RotateZ(0, 0, AngleOf(Atoms[b].Y, Atoms[b].X));
  // The centre is brought onto the x axis, so that c is measured from the middle of the model, not
  // from the line through a and b.
  SetRotationCentre(mask);
  TranslateY(0, -CentreY);
  TranslateZ(0, -CentreZ);
  const int c = farthest([](const TAtomRec& r) { return r.Y * r.Y + r.Z * r.Z; });
  RotateX(0, 0, AngleOf(Atoms[c].Z, Atoms[c].Y));
  FitToWindow(mask);
  SetRotationCentre(mask);
  return true;
}

// Moves a1 to the origin and turns a2 onto the z axis, so that both fall on the same screen point.
// The second angle needs the Z left by the first rotation.
void TModel::ProjectAlongBond(int a1, int a2) {
  const TVec3 shift = -Position(a1);
  TranslateX(0, shift.X);
  TranslateY(0, shift.Y);
  TranslateZ(0, shift.Z);
  CentreX = CentreY = CentreZ = 0;
  RotateY(0, 0, -AngleOf(Atoms[a2].X, Atoms[a2].Z));
  RotateX(0, 0, -AngleOf(Atoms[a2].Y, Atoms[a2].Z));
}

// Puts a1 at the origin, a2 on the x axis and a3 in the screen plane. The turn about x comes last
// because it leaves a2 where it is.
void TModel::ProjectPlane(int a1, int a2, int a3) {
  const TVec3 shift = -Position(a1);
  TranslateX(0, shift.X);
  TranslateY(0, shift.Y);
  TranslateZ(0, shift.Z);
  CentreX = CentreY = CentreZ = 0;
  RotateY(0, 0, AngleOf(Atoms[a2].Z, Atoms[a2].X));
  RotateZ(0, 0, AngleOf(Atoms[a2].Y, Atoms[a2].X));
  RotateX(0, 0, AngleOf(Atoms[a3].Z, Atoms[a3].Y));
}

// The reverse of Project without perspective; Z is kept. With OriginX 300 and ScaleX 20, column
// 340 gives X = 2.
void TModel::PlaceAtomAt(int atom, int sx, int sy) {
  Atoms[atom].X = (sx - OriginX) / ScaleX;
  Atoms[atom].Y = (OriginY - sy) / ScaleY;
}

void TModel::BuildRotatingGrid(int clientWidth, int clientHeight) {
  // Whole pixels per grid cell, at least 1 so that the divisions below are defined: a scale of
  // 20.4 gives 20, and a width of 600 then gives 30 steps.
  const double rx = std::max(1.0, std::nearbyint(ScaleX)), ry = std::max(1.0, std::nearbyint(ScaleY));
  TGridCorner& c1 = GridCorners[0];
  TGridCorner& c2 = GridCorners[1];
  TGridCorner& c3 = GridCorners[2];
  TGridCorner& c4 = GridCorners[3];
  c1.X = -OriginX / rx;
  c1.Y = OriginY / ry;
  c2.X = c1.X;
  c2.Y = (OriginY - clientHeight) / ry;
  c3.X = (clientWidth - OriginX) / rx;
  c3.Y = c1.Y;
  c4.X = c3.X;
  c4.Y = c2.Y;
  for (TGridCorner& g : GridCorners) g.Z = 0;
  // The first corner holds the steps across and the second the steps down.
  c1.Steps = clientWidth / static_cast<int>(rx);
  c2.Steps = clientHeight / static_cast<int>(ry);
}

// The lines lengthen with the zoom, and the letters turn to capitals from 10 pixels a unit.
// Perspective is not applied.
std::array<TAxisLine, 3> TModel::AxesIndicator() const {
  std::array<TAxisLine, 3> lines{};
  const char* names = ScaleX >= 10 ? "XYZ" : "xyz";
  for (std::size_t k = 0; k < 3; ++k) {
    const TVec3& v = AxisVectors[k];
    lines[k] = {AxesOriginX, AxesOriginY, AxesOriginX + RoundToScreen(v.X * ScaleX),
                AxesOriginY + RoundToScreen(v.Y * ScaleY), names[k]};
  }
  return lines;
}
