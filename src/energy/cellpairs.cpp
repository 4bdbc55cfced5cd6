#include "energy/cellpairs.h"

#include <algorithm>
#include <cmath>

namespace {

// At most this many cells per atom: a model spread thinly over a huge box gets wider
// cells rather than an empty grid too large to walk.
constexpr double MaxCellsPerAtom = 4.0;

}  // namespace

void TCellPairList::Prepare(int atomCount, const std::vector<char>& eligible,
                            const std::vector<std::vector<int>>& excluded, double cutoff, double skin) {
  AtomCount = atomCount;
  Cut = cutoff, Skin = skin;
  Eligible.clear();
  for (int i = 1; i <= atomCount; ++i)
    if (eligible[static_cast<std::size_t>(i)]) Eligible.push_back(i);
  ExclusionStart.assign(static_cast<std::size_t>(atomCount) + 2, 0);
  Exclusions.clear();
  for (int i = 1; i <= atomCount; ++i) {
    ExclusionStart[static_cast<std::size_t>(i)] = static_cast<int>(Exclusions.size());
    if (static_cast<std::size_t>(i) < excluded.size()) {
      std::vector<int> list = excluded[static_cast<std::size_t>(i)];
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
      Exclusions.insert(Exclusions.end(), list.begin(), list.end());
    }
  }
  ExclusionStart[static_cast<std::size_t>(atomCount) + 1] = static_cast<int>(Exclusions.size());
  BuiltAt.clear();
  Builds = 0;
}

bool TCellPairList::Excluded(int i, int j) const {
  const int* begin = Exclusions.data() + ExclusionStart[static_cast<std::size_t>(i)];
  const int* end = Exclusions.data() + ExclusionStart[static_cast<std::size_t>(i) + 1];
  return std::binary_search(begin, end, j);
}

bool TCellPairList::NeedsRebuild(const double* x) const {
  if (BuiltAt.empty()) return true;
  const double limit = 0.25 * Skin * Skin;
  for (const int i : Eligible) {
    const auto k = 3 * static_cast<std::size_t>(i);
    const double dx = x[k] - BuiltAt[k], dy = x[k + 1] - BuiltAt[k + 1], dz = x[k + 2] - BuiltAt[k + 2];
    if (!(dx * dx + dy * dy + dz * dz <= limit)) return true;  // a coordinate that is not a number, too
  }
  return false;
}

void TCellPairList::Build(const double* x, std::vector<int>& first, std::vector<int>& second) {
  first.clear();
  second.clear();
  BuiltAt.assign(x, x + 3 * (static_cast<std::size_t>(AtomCount) + 1));
  ++Builds;
  if (Eligible.size() < 2) return;
  const double reach = Reach(), reach2 = reach * reach;

  // The grid over the eligible atoms' bounding box.
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const int i : Eligible)
    for (int d = 0; d < 3; ++d) {
      const double v = x[3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(d)];
      if (std::isfinite(v)) lo[d] = std::min(lo[d], v), hi[d] = std::max(hi[d], v);
    }
  for (int d = 0; d < 3; ++d)
    if (!(lo[d] <= hi[d])) lo[d] = hi[d] = 0;
  // Cells half the reach wide: the partners lie within two cells either way, in a window
  // of about a third of the volume that whole-reach cells would need.
  double size = 0.5 * reach;
  auto cellsAlong = [&](int d) { return std::floor((hi[d] - lo[d]) / size) + 1; };  // in double: no overflow
  while (cellsAlong(0) * cellsAlong(1) * cellsAlong(2) > MaxCellsPerAtom * double(Eligible.size()) + 125)
    size *= 1.5;
  long dims[3];
  for (int d = 0; d < 3; ++d) dims[d] = static_cast<long>(cellsAlong(d));
  auto cellIndex = [&](long cx, long cy, long cz) {
    return static_cast<int>((cz * dims[1] + cy) * dims[0] + cx);
  };
  auto coordinate = [&](double v, int d) {
    const long c = std::isfinite(v) ? static_cast<long>(std::floor((v - lo[d]) / size)) : 0;
    return std::clamp(c, 0L, dims[d] - 1);
  };
  const auto cellCount = static_cast<std::size_t>(dims[0] * dims[1] * dims[2]);
  CellOf.assign(static_cast<std::size_t>(AtomCount) + 1, 0);
  CellStart.assign(cellCount + 1, 0);
  for (const int i : Eligible) {
    const double* p = x + 3 * static_cast<std::size_t>(i);
    const int c = cellIndex(coordinate(p[0], 0), coordinate(p[1], 1), coordinate(p[2], 2));
    CellOf[static_cast<std::size_t>(i)] = c;
    ++CellStart[static_cast<std::size_t>(c) + 1];
  }
  for (std::size_t c = 1; c <= cellCount; ++c) CellStart[c] += CellStart[c - 1];
  CellAtoms.assign(Eligible.size(), 0);
  {
    std::vector<int> fill(CellStart.begin(), CellStart.end() - 1);
    for (const int i : Eligible)  // atoms in ascending order within each cell
      CellAtoms[static_cast<std::size_t>(
          fill[static_cast<std::size_t>(CellOf[static_cast<std::size_t>(i)])]++)] = i;
  }

  // Each pair once: cell against cell, from the lower-numbered cell of the two, and within
  // a cell each atom against those after it.
  for (long cz = 0; cz < dims[2]; ++cz)
    for (long cy = 0; cy < dims[1]; ++cy)
      for (long cx = 0; cx < dims[0]; ++cx) {
        const int c = cellIndex(cx, cy, cz);
        const int* own = CellAtoms.data() + CellStart[static_cast<std::size_t>(c)];
        const int ownCount =
            CellStart[static_cast<std::size_t>(c) + 1] - CellStart[static_cast<std::size_t>(c)];
        if (ownCount == 0) continue;
        for (long z = cz; z <= std::min(cz + 2, dims[2] - 1); ++z)
          for (long y = z == cz ? cy : std::max(cy - 2, 0L); y <= std::min(cy + 2, dims[1] - 1); ++y)
            for (long xx = z == cz && y == cy ? cx : std::max(cx - 2, 0L);
                 xx <= std::min(cx + 2, dims[0] - 1); ++xx) {
              const int other = cellIndex(xx, y, z);
              const int* them = CellAtoms.data() + CellStart[static_cast<std::size_t>(other)];
              const int theirCount =
                  CellStart[static_cast<std::size_t>(other) + 1] - CellStart[static_cast<std::size_t>(other)];
              for (int a = 0; a < ownCount; ++a) {
                const int i = own[a];
                const double* p = x + 3 * static_cast<std::size_t>(i);
                for (int b = other == c ? a + 1 : 0; b < theirCount; ++b) {
                  const int j = them[b];
                  const double* o = x + 3 * static_cast<std::size_t>(j);
                  const double dx = p[0] - o[0], dy = p[1] - o[1], dz = p[2] - o[2];
                  if (!(dx * dx + dy * dy + dz * dz < reach2)) continue;
                  const int lo = std::min(i, j), hi = std::max(i, j);
                  if (Excluded(lo, hi)) continue;
                  first.push_back(lo);
                  second.push_back(hi);
                }
              }
            }
      }
}
