#pragma once
// A natural cubic spline through integer values at the knots t = 0, 1, 2, ... Its second
// derivatives are kept as whole numbers, which is all the screen-pixel curves of ribbons
// need.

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

// A cubic piece sampled at u = 0, h, 2h, ... by forward differences: three additions a
// step in place of the polynomial. Every walk of a piece from u = 0 with the same h meets
// the same values, whichever part of the picture it draws.
class TCubicWalk {
 public:
  TCubicWalk(const TCubic& c, double h)
      : C0(c.C0),
        D1(h * (c.C1 + h * (c.C2 + h * c.C3))),
        D2(h * h * (2 * c.C2 + 6 * h * c.C3)),
        D3(6 * h * h * h * c.C3) {}
  int Value() const { return C0 + TCubic::Floor(V); }
  void Step() {
    V += D1;
    D1 += D2;
    D2 += D3;
  }

 private:
  int C0;
  double V = 0, D1, D2, D3;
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
