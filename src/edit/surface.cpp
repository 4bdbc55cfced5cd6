#include "edit/surface.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include "model/elemdata.h"

namespace {

constexpr double ShellHalfThickness = 0.1;
constexpr int Steps = 1000;        // sample coordinates per axis of the box
constexpr int MaxCells = 1 << 22;  // the grid coarsens rather than grow beyond this

struct TSphere {
  double X, Y, Z, R;
};

// The box the samples are drawn from.
struct TBox {
  std::array<double, 3> Min, Max;
  double Size(int axis) const { return Max[axis] - Min[axis]; }
};

// A sample is tested against spheres of radius R: it is inside a sphere when closer than
// R - Inner to its centre ("deep") and counts when closer than R + Outer ("near"). The
// volume takes Inner = Outer = 0 and hits on "near"; the surface takes both 0.1 and hits
// on "near" without "deep".
struct TTest {
  double Inner, Outer;
  bool SurfaceRule;
};

// Sample coordinates: SplitMix64, each 64-bit draw giving two 32-bit halves, each half
// scaled to one of the Steps positions across the box.
class TSampleSource {
 public:
  explicit TSampleSource(std::uint32_t seed) : State(seed) {}
  double Next(double min, double size) {
    if (Spare == 0) {
      State += 0x9e3779b97f4a7c15ull;
      std::uint64_t z = State;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
      Bits = z ^ (z >> 31);
      Spare = 2;
    }
    const std::uint64_t half = Bits & 0xffffffffull;
    Bits >>= 32;
    --Spare;
    const auto k = static_cast<int>((half * Steps) >> 32);
    return min + k * size / Steps;
  }

 private:
  std::uint64_t State, Bits = 0;
  int Spare = 0;
};

std::vector<TSphere> SpheresOf(const TAtoms& m, std::uint8_t mask, double grow) {
  std::vector<TSphere> spheres;
  for (int i = 1; i <= m.AtomCount; ++i) {
    const TAtomRec& a = m.Atoms[i];
    if ((a.Flags & mask) == 0 || IsDeleted(a.Flags)) continue;
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(a.Z)) continue;
    spheres.push_back({a.X, a.Y, a.Z, m.Fig().ElementTable[a.Element].Radius + grow});
  }
  return spheres;
}

// The spheres and how a point finds those near it. With cells, each cell of a grid over
// the box lists the spheres whose reach (R + Outer) touches it, in sphere order, and a
// cell lying wholly inside one sphere's deep part is settled without a look.
class TSphereSet {
 public:
  TSphereSet(std::vector<TSphere> spheres, const TTest& test, const TBox& box,
             const TEstimateOptions& options)
      : Spheres(std::move(spheres)), Test(test), UseCells(options.Lookup == TSphereLookup::Cells) {
    if (UseCells) {
      BuildCells(box, options.Samples);
    } else {
      Every.resize(Spheres.size());
      for (std::size_t k = 0; k < Every.size(); ++k) Every[k] = static_cast<int>(k);
    }
  }

  bool Hit(double x, double y, double z) const {
    if (!UseCells) return HitAmong(x, y, z, AllIndices());
    const int cell = CellOf(x, y, z);
    if (Deep[cell]) return !Test.SurfaceRule;
    return HitAmong(x, y, z, {Members.data() + Start[cell], Members.data() + Start[cell + 1]});
  }

 private:
  struct TRange {
    const int* Begin;
    const int* End;
  };

  TRange AllIndices() const { return {Every.data(), Every.data() + Every.size()}; }

  bool HitAmong(double x, double y, double z, TRange range) const {
    bool near = false;
    for (const int* k = range.Begin; k != range.End; ++k) {
      const TSphere& s = Spheres[static_cast<std::size_t>(*k)];
      const double dx = s.X - x, dy = s.Y - y, dz = s.Z - z;
      const double reach = s.R + Test.Outer;
      if (std::abs(dx) >= reach || std::abs(dy) >= reach || std::abs(dz) >= reach) continue;
      const double d2 = dx * dx + dy * dy + dz * dz;
      if (d2 >= reach * reach) continue;
      if (!Test.SurfaceRule) return true;
      const double deep = s.R - Test.Inner;
      if (deep > 0 && d2 <= deep * deep) return false;
      near = true;
    }
    return near;
  }

  int CellOf(double x, double y, double z) const {
    const double p[3] = {x, y, z};
    int cell = 0;
    for (int axis = 2; axis >= 0; --axis) {
      const int i = std::clamp(static_cast<int>((p[axis] - Origin[axis]) * InverseEdge), 0, Count[axis] - 1);
      cell = cell * Count[axis] + i;
    }
    return cell;
  }

  void BuildCells(const TBox& box, int samples) {
    double widest = 0;
    for (const TSphere& s : Spheres) widest = std::max(widest, s.R + Test.Outer);
    // Finer cells list fewer spheres a sample must try but cost more to build: worth it
    // only when there are many samples to each sphere.
    Edge = std::max(0.5, samples >= 50 * static_cast<double>(Spheres.size()) ? widest / 2 : widest);
    auto cellsFor = [&](double edge) {
      double cells = 1;
      for (int axis = 0; axis < 3; ++axis) cells *= std::floor(std::max(box.Size(axis), 0.0) / edge) + 1;
      return cells;
    };
    while (cellsFor(Edge) > MaxCells) Edge *= 1.25;
    InverseEdge = 1 / Edge;
    for (int axis = 0; axis < 3; ++axis) {
      Origin[axis] = box.Min[axis];
      Count[axis] = static_cast<int>(std::floor(std::max(box.Size(axis), 0.0) / Edge)) + 1;
    }
    const std::size_t cells = static_cast<std::size_t>(Count[0]) * Count[1] * Count[2];
    Deep.assign(cells, 0);
    std::vector<int> counts(cells + 1, 0), filled;
    // Two passes over the cells each sphere touches: count, then fill.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t k = 0; k < Spheres.size(); ++k)
        ForCellsOf(Spheres[k], [&](int cell, bool wholly) {
          if (pass == 0) {
            ++counts[static_cast<std::size_t>(cell) + 1];
            if (wholly) Deep[static_cast<std::size_t>(cell)] = 1;
          } else {
            Members[static_cast<std::size_t>(Start[cell] + filled[cell]++)] = static_cast<int>(k);
          }
        });
      if (pass == 0) {
        for (std::size_t c = 0; c < cells; ++c) counts[c + 1] += counts[c];
        Start = counts;
        filled.assign(cells, 0);
        Members.resize(static_cast<std::size_t>(Start[cells]));
      }
    }
  }

  // Calls visit(cell, wholly) for each cell the sphere's reach touches; wholly tells that
  // every point of the cell lies in the sphere's deep part.
  template <typename Visit>
  void ForCellsOf(const TSphere& s, Visit visit) const {
    const double reach = s.R + Test.Outer, deep = s.R - Test.Inner;
    const double c[3] = {s.X, s.Y, s.Z};
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
      lo[axis] = std::clamp(static_cast<int>(std::floor((c[axis] - reach - Origin[axis]) / Edge)), 0,
                            Count[axis] - 1);
      hi[axis] = std::clamp(static_cast<int>(std::floor((c[axis] + reach - Origin[axis]) / Edge)), 0,
                            Count[axis] - 1);
    }
    for (int k = lo[2]; k <= hi[2]; ++k)
      for (int j = lo[1]; j <= hi[1]; ++j)
        for (int i = lo[0]; i <= hi[0]; ++i) {
          const int index[3] = {i, j, k};
          double nearest = 0, farthest = 0;
          for (int axis = 0; axis < 3; ++axis) {
            const double a = Origin[axis] + index[axis] * Edge, b = a + Edge;
            const double gap = std::max({a - c[axis], 0.0, c[axis] - b});
            const double across = std::max(std::abs(c[axis] - a), std::abs(c[axis] - b));
            nearest += gap * gap;
            farthest += across * across;
          }
          // A cell's first and last rows take samples a rounding beyond their walls.
          if (nearest >= (reach + 1e-9) * (reach + 1e-9)) continue;
          const bool wholly = deep > 1e-6 && farthest < (deep - 1e-6) * (deep - 1e-6);
          visit((k * Count[1] + j) * Count[0] + i, wholly);
        }
  }

  std::vector<TSphere> Spheres;
  TTest Test;
  bool UseCells;
  std::vector<int> Every;  // every sphere, without cells
  double Origin[3] = {};
  double Edge = 1, InverseEdge = 1;
  int Count[3] = {1, 1, 1};
  std::vector<int> Start, Members;  // cell c lists Members[Start[c]] to Members[Start[c + 1] - 1]
  std::vector<char> Deep;
};

// The box from start corners, grown to take every sphere whole (each side then moved out
// by margin).
TBox BoxAround(const std::vector<TSphere>& spheres, double startMin, double startMax, double margin,
               double grownBy) {
  TBox box{{startMin, startMin, startMin}, {startMax, startMax, startMax}};
  for (const TSphere& s : spheres) {
    const double c[3] = {s.X, s.Y, s.Z};
    const double r = s.R - grownBy;  // the atom's own radius
    for (int axis = 0; axis < 3; ++axis) {
      box.Min[axis] = std::min(box.Min[axis], c[axis] - r);
      box.Max[axis] = std::max(box.Max[axis], c[axis] + r);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    box.Min[axis] -= margin;
    box.Max[axis] += margin;
  }
  return box;
}

TEstimate Finish(int hits, double scale) {
  TEstimate e;
  e.Hits = hits;
  e.Value = scale * hits;
  e.ErrorPercent = hits > 0 ? 100.0 / std::sqrt(static_cast<double>(hits)) : 0.0;
  return e;
}

}  // namespace

std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

TEstimate EstimateVolume(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options) {
  std::vector<TSphere> spheres = SpheresOf(m, mask, 0);
  if (spheres.empty() || options.Samples <= 0) return {};
  const TBox box = BoxAround(spheres, 100, 0, 0, 0);
  const TSphereSet set(std::move(spheres), {0, 0, false}, box, options);
  TSampleSource random(options.Seed);
  int hits = 0;
  for (int n = 0; n < options.Samples; ++n) {
    const double x = random.Next(box.Min[0], box.Size(0));
    const double y = random.Next(box.Min[1], box.Size(1));
    const double z = random.Next(box.Min[2], box.Size(2));
    hits += set.Hit(x, y, z);
  }
  return Finish(hits, box.Size(0) * box.Size(1) * box.Size(2) / options.Samples);
}

TEstimate EstimateSurface(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options) {
  std::vector<TSphere> spheres = SpheresOf(m, mask, options.Probe);
  if (spheres.empty() || options.Samples <= 0) return {};
  const TBox box = BoxAround(spheres, 100, -100, ShellHalfThickness + options.Probe, options.Probe);
  const TSphereSet set(std::move(spheres), {ShellHalfThickness, ShellHalfThickness, true}, box, options);
  TSampleSource random(options.Seed);
  int hits = 0;
  for (int n = 0; n < options.Samples; ++n) {
    const double x = random.Next(box.Min[0], box.Size(0));
    const double y = random.Next(box.Min[1], box.Size(1));
    const double z = random.Next(box.Min[2], box.Size(2));
    hits += set.Hit(x, y, z);
  }
  const double shellVolume = options.Samples * ShellHalfThickness * 2.0;
  return Finish(hits, box.Size(0) * box.Size(1) * box.Size(2) / shellVolume);
}

TEstimate EstimateSlice(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options) {
  std::vector<TSphere> spheres = SpheresOf(m, mask, 0);
  if (spheres.empty() || options.Samples <= 0) return {};
  // The samples lie in the plane z = 0, which the grid must hold; only x and y size the box.
  TBox box = BoxAround(spheres, 100, 0, 0, 0);
  box.Min[2] = std::min(box.Min[2], 0.0);
  box.Max[2] = std::max(box.Max[2], 0.0);
  const TSphereSet set(std::move(spheres), {0, 0, false}, box, options);
  TSampleSource random(options.Seed);
  int hits = 0;
  for (int n = 0; n < options.Samples; ++n) {
    const double x = random.Next(box.Min[0], box.Size(0));
    const double y = random.Next(box.Min[1], box.Size(1));
    hits += set.Hit(x, y, 0);
  }
  return Finish(hits, box.Size(0) * box.Size(1) / options.Samples);
}
