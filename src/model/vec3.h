/*
 * Component-wise vector arithmetic in double or float, with dot and cross products and a
 * normalisation that goes through Dot and the scalar division.
 */
#pragma once
// A three-component vector for geometry on atom coordinates.

#include <cmath>

template <typename T>
struct TVec3T {
  T X = 0, Y = 0, Z = 0;

  friend TVec3T operator+(const TVec3T& a, const TVec3T& b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
  friend TVec3T operator-(const TVec3T& a, const TVec3T& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
  friend TVec3T operator-(const TVec3T& a) { return {-a.X, -a.Y, -a.Z}; }
  friend TVec3T operator*(const TVec3T& a, T s) { return {a.X * s, a.Y * s, a.Z * s}; }
  friend TVec3T operator*(T s, const TVec3T& a) { return a * s; }
  friend TVec3T operator/(const TVec3T& a, T s) { return {a.X / s, a.Y / s, a.Z / s}; }
  TVec3T& operator+=(const TVec3T& b) { return *this = *this + b; }
};

template <typename T>
T Dot(const TVec3T<T>& a, const TVec3T<T>& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}
template <typename T>
TVec3T<T> Cross(const TVec3T<T>& a, const TVec3T<T>& b) {
  // Right-handed: (1,0,0) crossed with (0,1,0) gives (0,0,1), and swapping the arguments flips the
  // sign.
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
// v divided by sqrt(|v|^2 + tiny): never a division by zero.
template <typename T>
TVec3T<T> Normalised(const TVec3T<T>& v, T tiny) {
  // With a positive tiny a zero vector comes back as zero; tiny must have exactly the vector's T,
  // or template deduction fails.
  return v / std::sqrt(Dot(v, v) + tiny);
}

using TVec3 = TVec3T<double>;
using TVec3f = TVec3T<float>;
