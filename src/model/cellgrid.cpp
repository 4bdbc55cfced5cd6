#include "model/cellgrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool IsFinite(const TVec3& p) { return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z); }

}  // namespace

int TCellGrid::CellIndex(double v, double origin, int dim) const {
  const double c = std::floor((v - origin) / Cell);
  if (!(c > 0)) return 0;  // below the grid, or not a number
  return c >= dim - 1 ? dim - 1 : static_cast<int>(c);
}

void TCellGrid::Build(std::span<const TVec3> points, std::span<const int> ids, double minCellSize) {
  Items.clear();
  Starts.clear();
  TVec3 lo{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
           std::numeric_limits<double>::max()};
  TVec3 hi = -lo;
  std::size_t count = 0;
  for (const TVec3& p : points) {
    if (!IsFinite(p)) continue;
    ++count;
    lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
    hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
  }
  Origin = lo;
  Dims[0] = Dims[1] = Dims[2] = 1;
  if (count == 0) return;

  // Widen the cells until there are at most a few per point: far-flung points then share
  // cells instead of making a huge, empty grid.
  const double span[3] = {hi.X - lo.X, hi.Y - lo.Y, hi.Z - lo.Z};
  const double maxCells = 4.0 * static_cast<double>(count) + 64;
  // A little wider than asked, so that rounding in the cell arithmetic cannot put two
  // points closer than minCellSize two cells apart.
  Cell = minCellSize > 1.0e-6 ? minCellSize * (1 + 1.0e-9) : 1.0e-6;
  double dims[3];
  for (int widened = 0;; ++widened) {
    for (int k = 0; k < 3; ++k) dims[k] = std::floor(span[k] / Cell) + 1;
    if (std::isfinite(dims[0] * dims[1] * dims[2]) && dims[0] * dims[1] * dims[2] <= maxCells) break;
    if (widened == 2200) {  // a span too large for a double: one cell holds everything
      Cell = std::numeric_limits<double>::infinity();
      dims[0] = dims[1] = dims[2] = 1;
      break;
    }
    Cell *= 2;
  }
  for (int k = 0; k < 3; ++k) Dims[k] = static_cast<int>(dims[k]);

  const std::size_t cells = static_cast<std::size_t>(Dims[0]) * Dims[1] * Dims[2];
  std::vector<std::int64_t> cellOf(points.size(), -1);
  Starts.assign(cells + 1, 0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const TVec3& p = points[k];
    if (!IsFinite(p)) continue;
    const std::int64_t c = (static_cast<std::int64_t>(CellIndex(p.Z, Origin.Z, Dims[2])) * Dims[1] +
                            CellIndex(p.Y, Origin.Y, Dims[1])) *
                               Dims[0] +
                           CellIndex(p.X, Origin.X, Dims[0]);
    cellOf[k] = c;
    ++Starts[static_cast<std::size_t>(c) + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) Starts[c + 1] += Starts[c];
  Items.resize(count);
  std::vector<std::int64_t> next(Starts.begin(), Starts.end() - 1);
  for (std::size_t k = 0; k < points.size(); ++k)
    if (cellOf[k] >= 0) Items[static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[k])]++)] = ids[k];
}
