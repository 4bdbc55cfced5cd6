#include "energy/minimisegradient.h"

#include <cmath>

namespace {

constexpr double DegreesPerRadian = 57.2957796;
constexpr double TorsionTiny = 1.0e-20;
constexpr double Tiny = DistanceTiny;

inline const double* At(const double* x, int atom) { return x + 3 * static_cast<std::ptrdiff_t>(atom); }
inline double* At(double* x, int atom) { return x + 3 * static_cast<std::ptrdiff_t>(atom); }

// Adds s * v to the gradient of atom i.
inline void Add(double* g, int i, double s, const double (&v)[3]) {
  double* p = At(g, i);
  p[0] += s * v[0], p[1] += s * v[1], p[2] += s * v[2];
}

}  // namespace

void SwitchAt(const TPairSwitch& s, double r2, double& value, double& slopeOverR) {
  const double on2 = s.On * s.On, off2 = s.Off * s.Off;
  if (r2 <= on2) {
    value = 1, slopeOverR = 0;
    return;
  }
  if (r2 >= off2) {
    value = 0, slopeOverR = 0;
    return;
  }
  const double d = off2 - on2, inv = 1.0 / (d * d * d), a = off2 - r2;
  value = a * a * (off2 + 2 * r2 - 3 * on2) * inv;
  // dS/dr = 12 r (Off^2 - r^2)(On^2 - r^2) / (Off^2 - On^2)^3
  slopeOverR = 12.0 * a * (on2 - r2) * inv;
}

double VdwTermSlope(double r, double rStar, double eps) {
  if (eps == 0) return 0;
  const double rho = r / rStar;
  const double repulsion = rho <= 2.0 ? -13.587 / rStar * 828000.0 * std::exp(-13.587 * rho) : 0.0;
  double attraction;
  if (r >= 1.0) {
    const double rho2 = rho * rho;
    attraction = 13.5 / (rho2 * rho2 * rho2 * rho * rStar);  // d/dr of -2.25 / rho^6
  } else {
    const double r2 = r * r;
    attraction = -13.5 / (r2 * r2 * r2 * r);  // d/dr of 2.25 / r^6
  }
  return eps * (repulsion + attraction);
}

double VdwTermEnergyDouble(double r, double rStar, double eps) {
  if (eps == 0) return 0;
  const double rho = r / rStar;
  const double repulsion = rho <= 2.0 ? 828000.0 * std::exp(-13.587 * rho) : 0.0;
  double attraction;
  if (r >= 1.0) {
    const double rho2 = rho * rho;
    attraction = -2.25 / (rho2 * rho2 * rho2);
  } else {
    const double r2 = r * r;
    attraction = 2.25 / (r2 * r2 * r2);
  }
  return eps * (repulsion + attraction);
}

double ChargeTermSlope(double r, double e) {
  return (e > 0 || r > ChargeLinearLimit) ? -e / (r * r) : -0.390625 * e;
}

double BondBatchGradient(const TBondBatch& b, const double* x, double* g) {
  double sum = 0;
  for (int n = 0; n < b.Count; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const double *p = At(x, b.A1[k]), *q = At(x, b.A2[k]);
    const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + Tiny);
    const double stretch = r - b.R0[k];
    sum += b.K[k] * stretch * stretch;
    const double s = 2.0 * b.K[k] * stretch / r;
    Add(g, b.A1[k], s, d);
    Add(g, b.A2[k], -s, d);
  }
  return sum;
}

double AngleBatchGradient(const TAngleBatch& b, const double* x, double* g) {
  double sum = 0;
  for (int n = 0; n < b.Count; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const double *a = At(x, b.A[k]), *c = At(x, b.C[k]), *e = At(x, b.B[k]);
    const double u[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const double v[3] = {e[0] - c[0], e[1] - c[1], e[2] - c[2]};
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2] + Tiny;
    const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + Tiny;
    const double nu = std::sqrt(uu), nv = std::sqrt(vv);
    // The law of cosines of the search, written with the dot product it reduces to.
    const double cosTheta = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + 0.5 * Tiny) / (nu * nv);
    double theta, dThetaDCos = 0;
    if (cosTheta > 0.9999) {
      theta = 0;
    } else if (cosTheta < -0.9999) {
      theta = 180;
    } else {
      // Within 1e-8 of a right angle the search takes exactly 90 degrees; the slope there
      // is that of the arc cosine, which the clamp differs from by under 1e-6 degrees.
      theta = std::fabs(cosTheta) < 1.0e-8 ? 90.0 : DegreesPerRadian * std::acos(cosTheta);
      dThetaDCos = -DegreesPerRadian / std::sqrt(1.0 - cosTheta * cosTheta);
    }
    const double bend = theta - b.Theta0[k];
    sum += b.K[k] * bend * bend;
    if (dThetaDCos == 0) continue;
    const double s = 2.0 * b.K[k] * bend * dThetaDCos;  // dE/dcos
    const double inv = 1.0 / (nu * nv);
    const double du[3] = {v[0] * inv - cosTheta * u[0] / uu, v[1] * inv - cosTheta * u[1] / uu,
                          v[2] * inv - cosTheta * u[2] / uu};
    const double dv[3] = {u[0] * inv - cosTheta * v[0] / vv, u[1] * inv - cosTheta * v[1] / vv,
                          u[2] * inv - cosTheta * v[2] / vv};
    Add(g, b.A[k], s, du);
    Add(g, b.B[k], s, dv);
    const double dc[3] = {du[0] + dv[0], du[1] + dv[1], du[2] + dv[2]};
    Add(g, b.C[k], -s, dc);
  }
  return sum;
}

namespace {

inline void Cross(const double (&a)[3], const double (&b)[3], double (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

double TorsionBatchGradient(const TTorsionBatch& b, const double* x, double* g) {
  double sum = 0;
  for (int n = 0; n < b.Count; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const double *pa = At(x, b.A[k]), *pb = At(x, b.B[k]), *pc = At(x, b.C[k]), *pd = At(x, b.D[k]);
    const double b1[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
    const double b2[3] = {pc[0] - pb[0], pc[1] - pb[1], pc[2] - pb[2]};
    const double b3[3] = {pd[0] - pc[0], pd[1] - pc[1], pd[2] - pc[2]};
    double u[3], w[3];
    Cross(b1, b2, u);
    Cross(b2, b3, w);
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    const double norm = std::sqrt(uu * ww + TorsionTiny);
    const double c = (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / norm;
    // T_m(c) and its derivative m U_{m-1}(c), by the Chebyshev recurrences.
    const int m = b.M[k];
    double tPrev = 1, t = c, uPrev = 1, uCur = 2 * c;  // T_0, T_1, U_0, U_1
    for (int j = 1; j < m; ++j) {
      const double tNext = 2 * c * t - tPrev;
      tPrev = t, t = tNext;
      if (j + 1 < m) {
        const double uNext = 2 * c * uCur - uPrev;
        uPrev = uCur, uCur = uNext;
      }
    }
    const double slopeOfT = m == 1 ? 1.0 : m * uCur;  // U_{m-1}: U_1 after no step for m = 2
    sum += b.V[k] + b.SV[k] * t;
    const double s = b.SV[k] * slopeOfT;  // dE/dc
    if (s == 0) continue;
    // dc/du and dc/dw
    const double inv = 1.0 / norm, cu = c * ww / (norm * norm), cw = c * uu / (norm * norm);
    const double gu[3] = {s * (w[0] * inv - cu * u[0]), s * (w[1] * inv - cu * u[1]),
                          s * (w[2] * inv - cu * u[2])};
    const double gw[3] = {s * (u[0] * inv - cw * w[0]), s * (u[1] * inv - cw * w[1]),
                          s * (u[2] * inv - cw * w[2])};
    // u = b1 x b2, w = b2 x b3: back to the bond vectors, then to the atoms.
    double g1[3], g2u[3], g2w[3], g3[3];
    Cross(b2, gu, g1);   // dE/db1
    Cross(gu, b1, g2u);  // dE/db2 through u
    Cross(b3, gw, g2w);  // dE/db2 through w
    Cross(gw, b2, g3);   // dE/db3
    const double g2[3] = {g2u[0] + g2w[0], g2u[1] + g2w[1], g2u[2] + g2w[2]};
    Add(g, b.A[k], -1, g1);
    Add(g, b.B[k], 1, g1);
    Add(g, b.B[k], -1, g2);
    Add(g, b.C[k], 1, g2);
    Add(g, b.C[k], -1, g3);
    Add(g, b.D[k], 1, g3);
  }
  return sum;
}

void PairBatchGradient(const TPairBatch& b, const double* x, double* g, bool withCharges,
                       const TPairSwitch& sw, double& vdw, double& charge) {
  double v = 0, q = 0;
  const double off2 = sw.Active() ? sw.Off * sw.Off : HUGE_VAL;
  for (int n = 0; n < b.Count; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const int i = b.I[k], j = b.J[k];
    const double *p = At(x, i), *o = At(x, j);
    const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + Tiny;
    if (r2 >= off2) continue;
    const double r = std::sqrt(r2);
    double ev = 0, ec = 0, slope = 0;
    if (b.Eps[k] != 0) {
      ev = VdwTermEnergyDouble(r, b.RStar[k], b.Eps[k]);
      slope += VdwTermSlope(r, b.RStar[k], b.Eps[k]);
    }
    if (withCharges) {
      const double e = b.QQ[k];
      ec = (e > 0 || r > ChargeLinearLimit) ? e / r : e * (1.25 - 0.390625 * r);
      slope += ChargeTermSlope(r, e);
    }
    double s = 1, sSlopeOverR = 0;
    if (sw.Active()) SwitchAt(sw, r2, s, sSlopeOverR);
    v += s * ev, q += s * ec;
    const double f = s * slope / r + (ev + ec) * sSlopeOverR;  // dE/dr / r
    Add(g, i, f, d);
    Add(g, j, -f, d);
  }
  vdw = v;
  charge = q;
}
