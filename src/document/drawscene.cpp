// The 3-D part of a model's picture: atoms as spheres and bonds as sticks or lines, in
// the styles of their atoms, into the model's z-buffer.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

#include "render/potential.h"
#include "render/workers.h"

#include "document/model.h"

namespace {

// Display styles.
constexpr int dsNone = 0, dsBondsOnly = 1, dsColouredLine = 2, dsBallAndStick = 3, dsShadeFill = 4,
              dsChargeDistribution = 5, dsElectrostatic = 6, dsVEXA3 = 7;

// Atoms and bonds not drawn: excluded, hidden or deleted ones, and the ribbons' while they
// show.
std::uint8_t SkipMask(bool ribbonsShown) { return ExcludeForSave | (ribbonsShown ? afRibbon : 0); }

constexpr int BandsPerCore = 4, GoodBandRows = 160;

int RoundInt(double v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1.0e9, 1.0e9))); }

}  // namespace

// What the potential surfaces of a pass need: the charges, the surface atoms and the rows
// they cover.
struct TModel::TSurfaceJob {
  TChargeSet Charges;
  std::vector<int> SurfaceAtoms;
  int Top = 0, Bottom = 0;
};

void TModel::DrawScene() { DrawWhole(false, 0, 0); }

void TModel::DrawPicture(std::uint32_t background, std::uint8_t backgroundIndex) {
  DrawWhole(true, background, backgroundIndex);
}

void TModel::DrawWhole(bool fill, std::uint32_t background, std::uint8_t backgroundIndex) {
  // The picture of an empty model is its background alone.
  const bool scene = !fill || AtomCount > 0;
  PrepareBands();
  // Each band clears its rows just before it draws into them, while they are in its core's
  // cache.
  const std::function<void(T3Dbuffer&)> clear = [&](T3Dbuffer& target) {
    if (fill) target.FillImage(background, backgroundIndex);
    if (scene) target.ClearDepth();
  };
  if (!scene) {
    ForEachBand(clear);
    return;
  }
  RibbonSlicesDrawn = 0;
  bool first = true;
  ForEachStereoImage([&] {
    DrawPass(first ? clear : nullptr);
    first = false;
  });
  if (!SideBySide && FixedGrid) ForEachBand([this](T3Dbuffer& target) { DrawFixedGrid(target); });
}

void TModel::PrepareBands() {
  // The bands: a few per core, so that a core whose bands hold less of the scene takes
  // more of them. An atom or ribbon piece that reaches two bands is drawn in part by each,
  // which thin bands pay for often, so the extra bands stop at GoodBandRows rows; one for
  // each core may go down to 16.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  const int height = Buffer.BufferHeight;
  int bands = DrawBands > 0 ? DrawBands
              : cores > 1   ? std::max(std::min(BandsPerCore * cores, height / GoodBandRows), cores)
                            : 1;
  bands = std::clamp(std::min(bands, height / 16), 1, 256);
  if (bands > 1) {
    const int threads = std::min(bands, cores) - 1;
    if (!Workers || Workers->Threads() != threads) Workers = std::make_unique<TRenderWorkers>(threads);
    BandBuffers.resize(static_cast<std::size_t>(bands));
    BandTops.resize(static_cast<std::size_t>(bands));
    for (int k = 0; k < bands; ++k) {
      auto& band = BandBuffers[static_cast<std::size_t>(k)];
      if (!band) band = std::make_unique<T3Dbuffer>();
      band->ShareRows(Buffer, height * k / bands, height * (k + 1) / bands);
      BandTops[static_cast<std::size_t>(k)] = band->ClipTop;
    }
  } else {
    BandBuffers.clear();
    BandTops.assign(1, 0);
  }
}

void TModel::ForEachBand(const std::function<void(T3Dbuffer&)>& draw) {
  RunTasks(BandCount(), [&](int k) { draw(BandTarget(k)); });
}

int TModel::BandCount() const { return BandBuffers.empty() ? 1 : static_cast<int>(BandBuffers.size()); }

T3Dbuffer& TModel::BandTarget(int k) {
  return BandBuffers.empty() ? Buffer : *BandBuffers[static_cast<std::size_t>(k)];
}

void TModel::RunTasks(int count, const std::function<void(int)>& task) {
  if (BandBuffers.empty() || !Workers) {
    for (int k = 0; k < count; ++k) task(k);
    return;
  }
  Workers->Run(count, task);
}

// The parts of a pass that change the model (the draw order, the projection, the counts,
// the spheres and the ribbons' pieces with their bins) run here; the bands then only read
// it.
void TModel::DrawPass(const std::function<void(T3Dbuffer&)>& clear) {
  // The draw order is first needed by CollectSpheres: another core sorts it meanwhile.
  RunTasks(2, [this](int task) {
    if (task == 1) {
      SortDrawOrder(1, AtomCount);
      return;
    }
    Project();
    CountSurfaceAtoms();
    FindRibbonPieces();
  });
  const bool surfaces = !Dragging && ChargeAtomCount + ElectrostaticAtomCount > 0;
  TSurfaceJob job;
  if (surfaces) job = SurfaceJob();
  CollectSpheres();
  CollectBonds();
  // The fullest bands first, so that the last ones the threads take are small.
  BandOrder.resize(static_cast<std::size_t>(BandCount()));
  std::iota(BandOrder.begin(), BandOrder.end(), 0);
  const auto load = [this](int k) {
    const auto at = static_cast<std::size_t>(k);
    return SphereBins[at].size() + RibbonBins[at].size();
  };
  std::stable_sort(BandOrder.begin(), BandOrder.end(), [&](int a, int b) { return load(a) > load(b); });
  RunTasks(BandCount(), [&](int task) {
    const int k = BandOrder[static_cast<std::size_t>(task)];
    T3Dbuffer& target = BandTarget(k);
    if (clear) clear(target);
    DrawSpheres(target, SphereBins[static_cast<std::size_t>(k)]);
    DrawBonds(target);
    DrawRibbonPieces(target, RibbonBins[static_cast<std::size_t>(k)]);
    if (RotatingGrid) DrawRotatingGrid(target);
    if (surfaces) DrawSurfaces(target, job);
  });
}

void TModel::CountSurfaceAtoms() {
  ChargeAtomCount = ElectrostaticAtomCount = 0;
  const std::uint8_t skip = SkipMask(ShowRibbons);
  for (int i = 1; i <= AtomCount; ++i) {
    if (Atoms[i].Flags & skip) continue;
    const int style = ScreenAtoms[static_cast<std::size_t>(i)].DisplayStyle;
    if (style == dsChargeDistribution) ++ChargeAtomCount;
    if (style == dsElectrostatic) ++ElectrostaticAtomCount;
  }
}

void TModel::CollectSpheres() {
  Spheres.clear();
  ClearBins(SphereBins);
  const std::uint8_t skip = SkipMask(ShowRibbons);
  // Nearest first (the last slots of the draw order): hidden pixels then fail the depth
  // test before anything is written.
  for (int k = AtomCount; k >= 1; --k) {
    const int i = Atoms[k].DrawIndex;
    const TAtomRec& a = Atoms[i];
    if (a.Flags & skip) continue;
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    const int style = s.DisplayStyle;
    const bool surface = style == dsChargeDistribution || style == dsElectrostatic;
    TSphereDraw sphere;
    if ((a.Flags & afSelected) || (Dragging && surface))
      sphere.Kind = style == dsBondsOnly || style == dsColouredLine || style == dsChargeDistribution
                        ? TSphereDraw::Dotted
                        : TSphereDraw::Flat;
    else if (style == dsBondsOnly || style == dsColouredLine || surface)
      continue;
    const int left = s.SX - s.Diameter / 2, top = s.SY - s.Diameter / 2;
    sphere.Rect = {left, top, left + s.Diameter, top + s.Diameter};
    if (sphere.Rect.Bottom <= 0 || top >= Buffer.BufferHeight || sphere.Rect.Right <= 0 ||
        left >= Buffer.BufferWidth)
      continue;
    sphere.Z = s.SZ;
    sphere.DepthUnit = RoundInt(DepthScale / (ScaleX * s.PerspectiveFactor));
    sphere.Colour = s.ColourIndex;
    sphere.CueLevel = s.ShadeCueLevel;
    sphere.Highlight =
        Highlights && (style == dsNone || style == dsBallAndStick || style == dsVEXA3) && a.Z > 0;
    Spheres.push_back(sphere);
    AddToBins(top, sphere.Rect.Bottom, static_cast<int>(Spheres.size()) - 1, SphereBins);
  }
}

void TModel::ClearBins(std::vector<std::vector<int>>& bins) const {
  bins.resize(static_cast<std::size_t>(BandCount()));
  for (auto& bin : bins) bin.clear();
}

void TModel::AddToBins(int top, int bottom, int item, std::vector<std::vector<int>>& bins) const {
  const auto first = std::upper_bound(BandTops.begin(), BandTops.end(), top) - BandTops.begin() - 1;
  for (auto k = std::max<std::ptrdiff_t>(first, 0);
       k < static_cast<std::ptrdiff_t>(BandTops.size()) && BandTops[static_cast<std::size_t>(k)] < bottom;
       ++k)
    bins[static_cast<std::size_t>(k)].push_back(item);
}

void TModel::DrawSpheres(T3Dbuffer& target, const std::vector<int>& bin) const {
  for (int n : bin) {
    const TSphereDraw& s = Spheres[static_cast<std::size_t>(n)];
    target.DepthUnit = s.DepthUnit;
    switch (s.Kind) {
      case TSphereDraw::Shaded:
        target.DrawShadedSphere(s.Rect, s.Colour, s.Highlight, s.Z, s.CueLevel);
        break;
      case TSphereDraw::Flat:
        target.DrawFlatSphere(s.Rect, s.Colour, s.Z);
        break;
      case TSphereDraw::Dotted:
        target.DrawDottedSphere(s.Rect, s.Colour, s.Z);
        break;
    }
  }
}

void TModel::CollectBonds() {
  BondsToDraw.clear();
  const std::uint8_t skip = SkipMask(ShowRibbons);
  for (int b = 1; b <= BondCount; ++b) {
    const TBondRec& bond = Bonds[b];
    if (!((bond.Flags | Atoms[bond.Atom1].Flags | Atoms[bond.Atom2].Flags) & skip)) BondsToDraw.push_back(b);
  }
}

void TModel::DrawBonds(T3Dbuffer& target) const {
  for (int b : BondsToDraw) {
    const TBondRec& bond = Bonds[b];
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
        target.DrawDoubleBondLine(RoundInt(m / 5) / 2, e1, e2);
      else
        target.DrawBondLine(e1, e2);
      continue;
    }
    target.DepthUnit = RoundInt(DepthScale / m);
    TCylinder c{e1, e2, width};
    c.Shaded = !(bond.Flags & afSelected);
    c.Multiple = multiple;
    auto coveredByBall = [](int st) { return st == dsNone || st == dsBallAndStick; };
    c.Caps = !(coveredByBall(st1) && coveredByBall(st2));
    target.DrawCylinder(c);
  }
}

void TModel::DrawFixedGrid(T3Dbuffer& target) const {
  const int gx = RoundInt(ScaleX), gy = RoundInt(ScaleY);
  if (gx < 2 || gy < 2) return;
  const int depth = RoundInt(-ZMin * DepthScale);
  const int right = Viewport.Width(), bottom = Viewport.Height();
  for (int x = OriginX % gx - gx; x < right; x += gx) target.DrawLine(x, 0, depth, x, bottom, depth, 1);
  for (int y = OriginY % gy - gy; y < bottom; y += gy) target.DrawLine(0, y, depth, right, y, depth, 1);
}

void TModel::DrawRotatingGrid(T3Dbuffer& target) const {
  const TGridCorner &p1 = GridCorners[0], &p2 = GridCorners[1], &p3 = GridCorners[2], &p4 = GridCorners[3];
  // Lines from a + t (b - a) to c + t (d - c), for t in equal steps over 0..1.
  auto family = [&target](const TGridCorner& a, const TGridCorner& b, const TGridCorner& c,
                          const TGridCorner& d, int steps) {
    for (int k = 0; k <= steps; ++k) {
      const double t = steps > 0 ? double(k) / steps : 0;
      auto lerp = [t](int u, int v) { return RoundInt(u + t * (v - u)); };
      target.DrawLine(lerp(a.ScreenX, b.ScreenX), lerp(a.ScreenY, b.ScreenY), lerp(a.ScreenZ, b.ScreenZ),
                      lerp(c.ScreenX, d.ScreenX), lerp(c.ScreenY, d.ScreenY), lerp(c.ScreenZ, d.ScreenZ), 1);
    }
  };
  family(p1, p3, p2, p4, std::clamp(p1.Steps, 0, 10000));
  family(p1, p2, p3, p4, std::clamp(p2.Steps, 0, 10000));
}

TModel::TSurfaceJob TModel::SurfaceJob() {
  SurfaceScale = 5 / (1.0e-8 + std::fabs(SurfaceMax - SurfaceMin));
  SurfaceBase = SurfaceMin;
  TSurfaceJob job;
  // The charges (hidden atoms count, deleted and excluded ones do not).
  for (int i = 1; i <= AtomCount; ++i) {
    const TAtomRec& a = Atoms[i];
    if (!(a.Flags & (afExcluded | afAnyDeleted)) && a.Charge != 0)
      job.Charges.Add(float(a.X), float(a.Y), float(a.Z), float(a.Charge));
  }
  job.Charges.Pad();
  int top = Buffer.BufferHeight, bottom = 0;
  for (int i = 1; i <= AtomCount; ++i) {
    const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
    if ((Atoms[i].Flags & ExcludeForSave) ||
        (s.DisplayStyle != dsChargeDistribution && s.DisplayStyle != dsElectrostatic))
      continue;
    job.SurfaceAtoms.push_back(i);
    top = std::min(top, s.SY - RoundInt(s.RadiusPx));
    bottom = std::max(bottom, s.SY + RoundInt(s.RadiusPx) + 1);
  }
  job.Top = top;
  job.Bottom = bottom;
  return job;
}

// The potential surfaces: every pixel of a style 5 or 6 atom that no nearer surface atom
// covers, and that is not already behind the picture, gets the electrostatic potential of
// all the charges at the point of the atom's sphere it shows.
void TModel::DrawSurfaces(T3Dbuffer& target, const TSurfaceJob& job) const {
  const int top = std::max(job.Top, target.ClipTop), bottom = std::min(job.Bottom, target.ClipBottom);
  const std::vector<int>& surfaceAtoms = job.SurfaceAtoms;
  const TChargeSet& charges = job.Charges;
  std::vector<int> owner(static_cast<std::size_t>(target.BufferWidth));
  // The charge distribution's dots: a hash of the pixel's place from the origin, so that
  // tiles and bands of a picture show the dots of the whole.
  auto uniform = [this](int x, int y, int atom) {
    return (PixelHash(x - OriginX, y - OriginY, atom) >> 8) * (1.0 / 16777216.0);
  };
  for (int y = top; y < bottom; ++y) {
    std::fill(owner.begin(), owner.end(), 0);
    int from = target.BufferWidth, to = 0;
    for (int i : surfaceAtoms) {
      const TScreenAtom& s = ScreenAtoms[static_cast<std::size_t>(i)];
      const double dy = y - s.SY, r = s.RadiusPx;
      if (std::fabs(dy) >= r) continue;
      const double half = std::sqrt(r * r - dy * dy);
      const int x0 = std::max(0, RoundInt(s.SX - half)),
                x1 = std::min(target.BufferWidth - 1, RoundInt(s.SX + half));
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
      if (z <= target.DepthStore[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.BufferWidth) +
                                 static_cast<std::size_t>(x)])
        continue;  // behind what is drawn: not worth the sum
      if (s.DisplayStyle == dsChargeDistribution && uniform(x, y, i) * h >= 0.03 * s.Diameter) continue;
      const double v = charges.PotentialAt(float((x - OriginX) / pixelsPerAngstrom),
                                           float(-(y - OriginY) / (ScaleY * s.PerspectiveFactor)),
                                           float(Atoms[i].Z + h / pixelsPerAngstrom));
      if (s.DisplayStyle == dsChargeDistribution) {
        const int level = std::clamp(static_cast<int>((v - SurfaceBase) * SurfaceScale), 0, 4);
        static constexpr int LevelColours[5] = {12, 14, 10, 11, 9};
        target.PlotFlat(x, y, LevelColours[level], z);
      } else {
        target.PlotShaded(x, y, s.ColourIndex,
                          std::clamp(static_cast<int>((v - SurfaceBase) * SurfaceScale * 51), 0, 255), z);
      }
    }
  }
}
