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

// The spheres as a sample tests them: centre, squared reach (R + Outer) and squared deep
// radius (R - Inner, or -1 when there is none), one array each, so that the test of a
// run of spheres is a loop without branches.
struct TSphereTable {
  std::vector<double> X, Y, Z, Reach2, Deep2;
  void Add(const TSphere& s, const TTest& test) {
    const double reach = s.R + test.Outer, deep = s.R - test.Inner;
    X.push_back(s.X);
    Y.push_back(s.Y);
    Z.push_back(s.Z);
    Reach2.push_back(reach * reach);
    Deep2.push_back(deep > 0 ? deep * deep : -1);
  }
  // Whether some sphere of the listed ones reaches p, and whether p is deep in one.
  void Test(const std::uint32_t* begin, const std::uint32_t* end, double x, double y, double z, bool& near,
            bool& deep) const {
    bool n = false, d = false;
    for (const std::uint32_t* it = begin; it != end; ++it) {
      const std::size_t k = *it;
      const double dx = X[k] - x, dy = Y[k] - y, dz = Z[k] - z;
      const double d2 = dx * dx + dy * dy + dz * dz;
      n |= d2 < Reach2[k];
      d |= d2 <= Deep2[k];
    }
    near = n;
    deep = d;
  }
};

// The spheres and how a point finds those near it. Without cells a sample tries every
// sphere; with cells, each cell of a grid over the box lists the spheres whose reach
// touches it, and a cell lying wholly in one sphere's deep part is settled without a
// look. Both answer with the same arithmetic, so with the same hits.
class TSphereSet {
 public:
  TSphereSet(const std::vector<TSphere>& spheres, const TTest& test, const TBox& box,
             const TEstimateOptions& options)
      : Test(test), UseCells(options.Lookup == TSphereLookup::Cells) {
    if (UseCells) {
      BuildCells(spheres, box, options.Samples);
    } else {
      for (const TSphere& s : spheres) Table.Add(s, Test);
      for (std::uint32_t k = 0; k < spheres.size(); ++k) Members.push_back(k);
    }
  }

  bool Hit(double x, double y, double z) const {
    const std::uint32_t* begin = Members.data();
    const std::uint32_t* end = begin + Members.size();
    if (UseCells) {
      const std::size_t cell = CellOf(x, y, z);
      if (Deep[cell]) return !Test.SurfaceRule;
      end = begin + Start[cell + 1];
      begin += Start[cell];
    }
    bool near = false, deep = false;
    Table.Test(begin, end, x, y, z, near, deep);
    return Test.SurfaceRule ? near && !deep : near;
  }

 private:
  std::size_t CellOf(double x, double y, double z) const {
    const double p[3] = {x, y, z};
    std::size_t cell = 0;
    for (int axis = 2; axis >= 0; --axis) {
      const int i = std::clamp(static_cast<int>((p[axis] - Origin[axis]) * InverseEdge), 0, Count[axis] - 1);
      cell = cell * static_cast<std::size_t>(Count[axis]) + static_cast<std::size_t>(i);
    }
    return cell;
  }

  void BuildCells(const std::vector<TSphere>& spheres, const TBox& box, int samples) {
    double widest = 0;
    for (const TSphere& s : spheres) widest = std::max(widest, s.R + Test.Outer);
    // Finer cells list fewer spheres a sample must try but cost more to build: worth it
    // only when there are many samples to each sphere.
    Edge = std::max(0.5, samples >= 50 * static_cast<double>(spheres.size()) ? widest / 2 : widest);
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
    for (const TSphere& s : spheres) Table.Add(s, Test);
    // Two passes over the cells each sphere reaches: count, then list, each cell's
    // spheres in sphere order.
    Start.assign(cells + 1, 0);
    for (const TSphere& s : spheres)
      ForCellsOf(s, [&](std::size_t cell, bool wholly) {
        ++Start[cell + 1];
        if (wholly) Deep[cell] = 1;
      });
    for (std::size_t c = 0; c < cells; ++c) Start[c + 1] += Start[c];
    Members.resize(Start[cells]);
    std::vector<std::uint32_t> filled(Start.begin(), Start.end() - 1);
    for (std::uint32_t k = 0; k < spheres.size(); ++k)
      ForCellsOf(spheres[k], [&](std::size_t cell, bool) { Members[filled[cell]++] = k; });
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
          visit((static_cast<std::size_t>(k) * Count[1] + j) * Count[0] + i, wholly);
        }
  }

  TTest Test;
  bool UseCells;
  TSphereTable Table;
  std::vector<std::uint32_t> Members;  // the spheres of each cell, or every sphere
  double Origin[3] = {};
  double Edge = 1, InverseEdge = 1;
  int Count[3] = {1, 1, 1};
  std::vector<std::uint32_t> Start;  // cell c lists Members[Start[c]] to Members[Start[c + 1] - 1]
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

// Throws the samples into the box (in the plane z = 0 for a slice) and counts the hits.
int CountHits(const std::vector<TSphere>& spheres, const TTest& test, const TBox& box,
              const TEstimateOptions& options, bool inPlane) {
  const TSphereSet set(spheres, test, box, options);
  TSampleSource random(options.Seed);
  int hits = 0;
  for (int n = 0; n < options.Samples; ++n) {
    const double x = random.Next(box.Min[0], box.Size(0));
    const double y = random.Next(box.Min[1], box.Size(1));
    const double z = inPlane ? 0 : random.Next(box.Min[2], box.Size(2));
    hits += set.Hit(x, y, z);
  }
  return hits;
}

}  // namespace

std::uint32_t ClockSeed() {
  return static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

TEstimate EstimateVolume(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options) {
  const std::vector<TSphere> spheres = SpheresOf(m, mask, 0);
  if (spheres.empty() || options.Samples <= 0) return {};
  const TBox box = BoxAround(spheres, 100, 0, 0, 0);
  const int hits = CountHits(spheres, {0, 0, false}, box, options, false);
  return Finish(hits, box.Size(0) * box.Size(1) * box.Size(2) / options.Samples);
}

TEstimate EstimateSurface(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options) {
  const std::vector<TSphere> spheres = SpheresOf(m, mask, options.Probe);
  if (spheres.empty() || options.Samples <= 0) return {};
  const TBox box = BoxAround(spheres, 100, -100, ShellHalfThickness + options.Probe, options.Probe);
  const int hits = CountHits(spheres, {ShellHalfThickness, ShellHalfThickness, true}, box, options, false);
  const double shellVolume = options.Samples * ShellHalfThickness * 2.0;
  return Finish(hits, box.Size(0) * box.Size(1) * box.Size(2) / shellVolume);
}

TEstimate EstimateSlice(const TAtoms& m, std::uint8_t mask, const TEstimateOptions& options) {
  const std::vector<TSphere> spheres = SpheresOf(m, mask, 0);
  if (spheres.empty() || options.Samples <= 0) return {};
  // The samples lie in the plane z = 0, which the grid must hold; only x and y size the box.
  TBox box = BoxAround(spheres, 100, 0, 0, 0);
  box.Min[2] = std::min(box.Min[2], 0.0);
  box.Max[2] = std::max(box.Max[2], 0.0);
  const int hits = CountHits(spheres, {0, 0, false}, box, options, true);
  return Finish(hits, box.Size(0) * box.Size(1) / options.Samples);
}
