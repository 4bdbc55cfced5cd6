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

TCubic TIntegerSpline::Piece(int k) const {
  const int n = static_cast<int>(Y.size());
  if (n == 0) return {};
  if (n == 1) return {Y[0]};
  k = std::clamp(k, 0, n - 2);
  // a y[k] + b y[k+1] + ((a^3 - a) y2[k] + (b^3 - b) y2[k+1]) / 6 with a = 1 - u, b = u,
  // multiplied out in powers of u.
  const double s0 = Y2[k], s1 = Y2[k + 1];
  return {Y[k], double(Y[k + 1] - Y[k]) - (2 * s0 + s1) / 6, s0 / 2, (s1 - s0) / 6};
}

int TIntegerSpline::At(double t) const {
  const int k = std::clamp(static_cast<int>(t), 0, std::max(static_cast<int>(Y.size()) - 2, 0));
  return Piece(k).At(t - k);
}
