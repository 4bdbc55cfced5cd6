#pragma once
// A natural cubic spline through integer values at the knots t = 0, 1, 2, ... Its second
// derivatives are kept as whole numbers, which is all the screen-pixel curves of ribbons
// need.

#include <vector>

class TIntegerSpline {
 public:
  // Fits the spline through y[0..n-1].
  void Fit(const int* y, int n);
  // The value at t (0 <= t <= n - 1), truncated to a whole number.
  int At(double t) const;

 private:
  std::vector<int> Y, Y2, U;
};
