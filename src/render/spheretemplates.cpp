#include "render/spheretemplates.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

TSphereTemplate BuildTemplate(int k) {
  TSphereTemplate t;
  const int n = 1 << k;
  t.N = n;
  t.Shade.assign(static_cast<std::size_t>(n * n), 0);
  t.Height.assign(static_cast<std::size_t>(n * n), 0);
  for (int i = 0; i < n; ++i) {
    const int w = static_cast<int>(std::sqrt(double(n * n - (2 * i - n) * (2 * i - n))));
    for (int j = 0; j <= w; ++j) {
      // The widest row has n + 1 samples; the one past the square's edge is dropped.
      const int col = (n - w) / 2 + j;
      if (col >= n) continue;
      const double x = (2.0 * j - w) / 2, y = (2.0 * i - n) / 2;
      const double h2 = (n / 2.0) * (n / 2.0) - x * x - y * y;
      const double xn = x * 2 / n, yn = -y * 2 / n;  // y up
      const double r2 = xn * xn + yn * yn;
      const double zn = r2 < 1 ? std::sqrt(1 - r2) : 0.0;
      // N . L for the light (0.5, 0.5, 0.7071), through two components of L in the
      // plane of N: a wrapped diffuse term that keeps half brightness at the terminator.
      const double a = (xn + yn) * 0.5 - 0.7071 * zn, b = 0.7071 * (yn - xn);
      double s = std::sqrt(std::max(0.0, 1 - a * a - b * b));
      if ((xn + yn) * 0.5 + 0.7071 * zn < 0) s = -s;
      int shade = static_cast<int>(n * (s + 1) / 2);
      if (shade > n - 1) shade = n - 1;  // the ramps have entries up to n - 1
      if (shade < 0) shade = 0;
      const std::size_t at = static_cast<std::size_t>(i * n + col);
      t.Shade[at] = static_cast<std::uint8_t>(shade);
      t.Height[at] = static_cast<std::uint8_t>(std::nearbyint(std::sqrt(std::max(0.0, h2))));
    }
  }
  t.RowFirst.assign(static_cast<std::size_t>(n), n);
  t.RowLast.assign(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < n; ++c)
      if (t.ShadeAt(i, c)) {
        t.RowFirst[static_cast<std::size_t>(i)] = std::min(t.RowFirst[static_cast<std::size_t>(i)], c);
        t.RowLast[static_cast<std::size_t>(i)] = c;
      }
  return t;
}

}  // namespace

const TSphereTemplate& SphereTemplate(int k) {
  static const std::array<TSphereTemplate, MaxTemplateLevel + 1> templates = [] {
    std::array<TSphereTemplate, MaxTemplateLevel + 1> all;
    for (int level = MinTemplateLevel; level <= MaxTemplateLevel; ++level) all[level] = BuildTemplate(level);
    return all;
  }();
  return templates[static_cast<std::size_t>(k < MinTemplateLevel   ? MinTemplateLevel
                                            : k > MaxTemplateLevel ? MaxTemplateLevel
                                                                   : k)];
}

int TemplateLevelFor(int d) {
  for (int k = MinTemplateLevel; k < MaxTemplateLevel; ++k)
    if (d <= (1 << k)) return k;
  return MaxTemplateLevel;
}
