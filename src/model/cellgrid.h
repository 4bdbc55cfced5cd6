#pragma once
// Points bucketed on a regular grid of cubic cells, so that the points near a place are
// found among a few cells instead of among all points. A query visits the cell of the
// place and its 26 neighbours: every point closer than the cell size along each axis is
// among those visited (and some farther ones too; callers apply their own test).

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "model/vec3.h"

class TCellGrid {
 public:
  // Buckets ids[k] at points[k]; points that are not finite are left out. The cells are
  // at least minCellSize wide, wider when that would make more cells than points allow.
  // Within a cell the ids keep their order in the input.
  void Build(std::span<const TVec3> points, std::span<const int> ids, double minCellSize);

  double CellSize() const { return Cell; }
  // The cells along axis 0, 1, 2 (x, y, z), and the ids of cell (x, y, z).
  int CellsAlong(int axis) const { return Dims[axis]; }
  std::span<const int> IdsIn(int x, int y, int z) const {
    if (Items.empty()) return {};
    const std::int64_t c = (static_cast<std::int64_t>(z) * Dims[1] + y) * Dims[0] + x;
    return {Items.data() + Starts[c], static_cast<std::size_t>(Starts[c + 1] - Starts[c])};
  }

  // Calls visit(id) for every id in the 27 cells around p, cell by cell.
  template <typename F>
  void ForEachNear(const TVec3& p, F&& visit) const {
    if (Items.empty()) return;
    const int cx = CellIndex(p.X, Origin.X, Dims[0]), cy = CellIndex(p.Y, Origin.Y, Dims[1]),
              cz = CellIndex(p.Z, Origin.Z, Dims[2]);
    for (int z = std::max(cz - 1, 0); z <= std::min(cz + 1, Dims[2] - 1); ++z)
      for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, Dims[1] - 1); ++y) {
        const std::int64_t row = (static_cast<std::int64_t>(z) * Dims[1] + y) * Dims[0];
        const std::int64_t first = row + std::max(cx - 1, 0), last = row + std::min(cx + 1, Dims[0] - 1);
        for (std::int64_t k = Starts[first]; k < Starts[last + 1]; ++k) visit(Items[k]);
      }
  }

 private:
  int CellIndex(double v, double origin, int dim) const;

  TVec3 Origin;
  double Cell = 1;
  int Dims[3] = {1, 1, 1};
  std::vector<std::int64_t> Starts;  // by cell, the first of its items; one more at the end
  std::vector<int> Items;
};
