#pragma once
// A natural cubic spline through integer values at the knots t = 0, 1, 2, ... Its second
// derivatives are kept as whole numbers, which is all the screen-pixel curves of ribbons
// need.

#include <algorithm>
#include <vector>

// The spline between knots k and k + 1 as a cubic in u = t - k.
struct TCubic {
  int C0 = 0;  // the value at knot k
  double C1 = 0, C2 = 0, C3 = 0;
  // The value at u rounded down to a whole number. The knot's value is added apart, so
  // that values shifted by a whole number (a picture's origin moved) shift exactly alike.
  int At(double u) const { return C0 + Floor(u * (C1 + u * (C2 + u * C3))); }
  // Rounded down, without a library call.
  static int Floor(double v) {
    const int whole = static_cast<int>(v);
    return whole - (v < whole);
  }
};

// Cubic pieces sampled together at u = 0, h, 2h, ... by forward differences: three
// additions a step for each in place of the polynomial, in fixed point with 32 bits of
// fraction, whose sums are exact and whose rounding down is a shift; they are kept side by
// side so that the additions go two or four at a time. Every walk of the same pieces from
// u = 0 with the same h meets the same values, whichever part of the picture it draws.
template <int N>
class TCubicWalk {
 public:
  TCubicWalk(const TCubic* pieces, double h) {
    for (int i = 0; i < N; ++i) {
      const TCubic& c = pieces[i];
      C0[i] = c.C0;
      D1[i] = Fixed(h * (c.C1 + h * (c.C2 + h * c.C3)));
      D2[i] = Fixed(h * h * (2 * c.C2 + 6 * h * c.C3));
      D3[i] = Fixed(6 * h * h * h * c.C3);
    }
  }
  int Value(int i) const { return C0[i] + static_cast<int>(V[i] >> 32); }
  void Step() {
    for (int i = 0; i < N; ++i) {
      V[i] += D1[i];
      D1[i] += D2[i];
      D2[i] += D3[i];
    }
  }

 private:
  // Held to a million pixels a step, far beyond any screen, so that the conversion is
  // always in range.
  static long long Fixed(double v) {
    return static_cast<long long>(std::clamp(v, -1.0e6, 1.0e6) * 4294967296.0);
  }
  long long V[N] = {}, D1[N], D2[N], D3[N];
  int C0[N];
};

class TIntegerSpline {
 public:
  // Fits the spline through y[0..n-1].
  void Fit(const int* y, int n);
  // The piece from knot k (0 <= k < n - 1) to the next; a constant with one knot.
  TCubic Piece(int k) const;
  // The value at t (0 <= t <= n - 1).
  int At(double t) const;

 private:
  std::vector<int> Y, Y2;
};
