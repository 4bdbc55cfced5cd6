#include "render/spline.h"

#include <algorithm>
#include <cmath>

void TIntegerSpline::Fit(const int* y, int n) {
  Y.assign(y, y + n);
  Y2.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
  // The tridiagonal sweep with unit knot spacing has sig = 1/2 throughout, and its
  // diagonal term round((sig - 1) / p) rounds -1/4 to 0 at every knot: p stays 2, and the
  // back substitution leaves each inner second derivative at the sweep's
  // u[i] = round((6 slopes / 2 - sig u[i-1]) / p) = round((6 slopes - u[i-1]) / 4), the ends
  // at 0. The quarter is rounded in whole numbers, halves to even as the floating-point
  // rounding does.
  int u = 0;
  for (int i = 1; i < n - 1; ++i) {
    const int slopes = (Y[i + 1] - Y[i]) - (Y[i] - Y[i - 1]);
    const int whole = 6 * slopes - u, quarter = whole >> 2, rest = whole & 3;
    u = quarter + (rest > 2 || (rest == 2 && (quarter & 1)));
    Y2[static_cast<std::size_t>(i)] = u;
  }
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
