#include "render/spline.h"

#include <algorithm>
#include <cmath>

namespace {
int RoundInt(double v) { return static_cast<int>(std::nearbyint(v)); }
}  // namespace

void TIntegerSpline::Fit(const int* y, int n) {
  Y.assign(y, y + n);
  Y2.assign(static_cast<std::size_t>(n), 0);
  U.assign(static_cast<std::size_t>(n), 0);
  // The tridiagonal sweep with unit knot spacing: sig is one half throughout.
  for (int i = 1; i < n - 1; ++i) {
    constexpr double sig = 0.5;
    const double p = sig * Y2[i - 1] + 2.0;
    Y2[i] = RoundInt((sig - 1.0) / p);
    const double slopes = double(Y[i + 1] - Y[i]) - double(Y[i] - Y[i - 1]);
    U[i] = RoundInt((6.0 * slopes / 2.0 - sig * U[i - 1]) / p);
  }
  if (n > 0) Y2[n - 1] = 0;
  for (int k = n - 2; k >= 0; --k) Y2[k] = Y2[k] * Y2[k + 1] + U[k];
}

int TIntegerSpline::At(double t) const {
  const int n = static_cast<int>(Y.size());
  if (n == 0) return 0;
  if (n == 1) return Y[0];
  const int k = std::clamp(static_cast<int>(t), 0, n - 2);
  const double a = (k + 1) - t, b = t - k;
  const double v = a * Y[k] + b * Y[k + 1] + ((a * a * a - a) * Y2[k] + (b * b * b - b) * Y2[k + 1]) / 6.0;
  return static_cast<int>(v);
}
