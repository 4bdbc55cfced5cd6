/*
 * Builds a list of atom pairs closer than a reach and tells when moved atoms have made it stale.
 * Prepare comes first: it fixes the eligible atoms and the exclusions, and drops any earlier
 * build. NeedsRebuild then compares coordinates with the snapshot that Build took, so a caller can
 * keep using one pair list while atoms move little. Build sorts the eligible atoms into a grid and
 * writes each pair into two parallel arrays, lower atom number first. Atoms count from 1, and atom
 * i has its coordinates at x[3 * i].
 */
#include "energy/cellpairs.h"

#include <algorithm>
#include <cmath>

void TCellPairList::Prepare(int atomCount, const std::vector<char>& eligible,
                            const std::vector<std::vector<int>>& excluded, double cutoff, double skin) {
  AtomCount = atomCount;
  Cut = cutoff, Skin = skin;
  Eligible.clear();
  for (int i = 1; i <= atomCount; ++i)
    if (eligible[static_cast<std::size_t>(i)]) Eligible.push_back(i);
  // The lists lie end to end in Exclusions, atom i's running from ExclusionStart[i] up to
  // ExclusionStart[i + 1]. Lists {2, 3}, {3} and {} for atoms 1 to 3 give starts 0, 2, 3, 3; the
  // extra last entry closes the last atom's list.
  ExclusionStart.assign(static_cast<std::size_t>(atomCount) + 2, 0);
  Exclusions.clear();
  for (int i = 1; i <= atomCount; ++i) {
    ExclusionStart[static_cast<std::size_t>(i)] = static_cast<int>(Exclusions.size());
    if (static_cast<std::size_t>(i) < excluded.size()) {
      std::vector<int> list = excluded[static_cast<std::size_t>(i)];
      // Excluded searches by bisection, which needs each list in ascending order.
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
      Exclusions.insert(Exclusions.end(), list.begin(), list.end());
    }
  }
  ExclusionStart[static_cast<std::size_t>(atomCount) + 1] = static_cast<int>(Exclusions.size());
  BuiltAt.clear();
  Builds = 0;
}

// Looks only in i's list, and Build passes the lower number as i, so an exclusion takes effect
// only if listed under the lower atom.
bool TCellPairList::Excluded(int i, int j) const {
  const int* begin = Exclusions.data() + ExclusionStart[static_cast<std::size_t>(i)];
  const int* end = Exclusions.data() + ExclusionStart[static_cast<std::size_t>(i) + 1];
  return std::binary_search(begin, end, j);
}

bool TCellPairList::NeedsRebuild(const double* x) const {
  if (BuiltAt.empty()) return true;
  // The square of half the skin: two atoms that each move at most that far approach by no more
  // than one skin. With a skin of 2 the limit is 1.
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
  // Taken before the early return below, so that a model with fewer than two eligible atoms also
  // counts as built.
  BuiltAt.assign(x, x + 3 * (static_cast<std::size_t>(AtomCount) + 1));
  ++Builds;
  if (Eligible.size() < 2) return;
  const double reach = Reach(), reach2 = reach * reach;

  // Cells half the reach wide (or wider, for a model spread thinly over a huge box): the
  // partners lie within two cells either way, in a window of about a third of the volume
  // that whole-reach cells would need.
  Points.resize(Eligible.size());
  for (std::size_t k = 0; k < Eligible.size(); ++k) {
    const double* p = x + 3 * static_cast<std::size_t>(Eligible[k]);
    Points[k] = {p[0], p[1], p[2]};
  }
  Grid.Build(Points, Eligible, 0.5 * reach);
  const int dims[3] = {Grid.CellsAlong(0), Grid.CellsAlong(1), Grid.CellsAlong(2)};

  // Each pair once: cell against cell, from the lower-numbered cell of the two, and within
  // a cell each atom against those after it.
  for (int cz = 0; cz < dims[2]; ++cz)
    for (int cy = 0; cy < dims[1]; ++cy)
      for (int cx = 0; cx < dims[0]; ++cx) {
        const std::span<const int> own = Grid.IdsIn(cx, cy, cz);
        if (own.empty()) continue;
        // Only cells later in z, y, x order are visited. From cell (3, 3, 3), row y = 3 of its own
        // layer starts at x = 3, rows 4 and 5 at x = 1, and layers 4 and 5 at y = 1.
        for (int z = cz; z <= std::min(cz + 2, dims[2] - 1); ++z)
          for (int y = z == cz ? cy : std::max(cy - 2, 0); y <= std::min(cy + 2, dims[1] - 1); ++y)
            for (int xx = z == cz && y == cy ? cx : std::max(cx - 2, 0); xx <= std::min(cx + 2, dims[0] - 1);
                 ++xx) {
              const std::span<const int> them = Grid.IdsIn(xx, y, z);
              const bool same = z == cz && y == cy && xx == cx;
              for (std::size_t a = 0; a < own.size(); ++a) {
                const int i = own[a];
                const double* p = x + 3 * static_cast<std::size_t>(i);
                for (std::size_t b = same ? a + 1 : 0; b < them.size(); ++b) {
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
