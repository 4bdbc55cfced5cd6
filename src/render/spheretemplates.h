#pragma once
// The eight sphere templates every sphere and stick is drawn from: for k = 1..8 an n x n
// (n = 2^k) square of shade indices (0 outside the disc, 1..n - 1 inside, lit from the
// upper right) and of heights above the disc in pixels. Built once, on first use.

#include <cstdint>
#include <vector>

constexpr int MinTemplateLevel = 1, MaxTemplateLevel = 8;

struct TSphereTemplate {
  int N = 0;
  std::vector<std::uint8_t> Shade;     // row-major, N x N
  std::vector<std::uint8_t> Height;    // row-major, N x N
  std::vector<int> RowFirst, RowLast;  // the columns of each row with a shade; First > Last when none
  std::uint8_t ShadeAt(int row, int col) const { return Shade[static_cast<std::size_t>(row * N + col)]; }
  std::uint8_t HeightAt(int row, int col) const { return Height[static_cast<std::size_t>(row * N + col)]; }
};

// Template k, 1 <= k <= 8.
const TSphereTemplate& SphereTemplate(int k);
// The smallest k with d <= 2^k, and 8 for anything larger.
int TemplateLevelFor(int d);
