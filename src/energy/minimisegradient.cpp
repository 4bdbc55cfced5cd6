/*
 * Computes the energy and analytic gradient of harmonic bonds and angles, cosine torsions and
 * non-bonded pairs. Each term finds its slope in its own variable (length, cosine or distance) and
 * carries it by the chain rule to its atoms, whose shares cancel, so a term puts no net force on
 * the system. Pairs run two at a time where SSE2 is available, with PairRange for close pairs and
 * the remainder; both loops hold the same formulas, so a change to one belongs in the other. The
 * gradient is only added to, so the caller must clear it before the first batch.
 */
#include "energy/minimisegradient.h"

#include <cmath>

#include "energy/simd.h"

namespace {

constexpr double DegreesPerRadian = 57.2957796;
// Inside the square root of a torsion's norm this keeps the norm at 1e-10 or more.
constexpr double TorsionTiny = 1.0e-20;
// Added to squared distances, so that coincident atoms give no division by zero.
constexpr double Tiny = DistanceTiny;

// The atom number is widened first, so the multiplication is not done in int.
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
  // Both ends return early because the polynomial below holds only between On and Off; outside, it
  // would not stay at 1 or 0.
  if (r2 <= on2) {
    value = 1, slopeOverR = 0;
    return;
  }
  if (r2 >= off2) {
    value = 0, slopeOverR = 0;
    return;
  }
  // Halfway in r^2 the switch is one half: with On 8 and Off 10, r2 = 82 gives d = 36, a = 18 and
  // 324 * (100 + 164 - 192) / 46656 = 0.5.
  const double d = off2 - on2, inv = 1.0 / (d * d * d), a = off2 - r2;
  value = a * a * (off2 + 2 * r2 - 3 * on2) * inv;
  // dS/dr = 12 r (Off^2 - r^2)(On^2 - r^2) / (Off^2 - On^2)^3
  slopeOverR = 12.0 * a * (on2 - r2) * inv;
}

double VdwTermSlope(double r, double rStar, double eps) {
  // Leaving here also avoids dividing by an rStar of 0 in a pair without a well.
  if (eps == 0) return 0;
  const double rho = r / rStar;
  // The cut at rho = 2 drops very little: 828000 * exp(-27.174) is about 1.3e-6 times eps.
  const double repulsion = rho <= 2.0 ? -13.587 / rStar * 828000.0 * std::exp(-13.587 * rho) : 0.0;
  double attraction;
  if (r >= 1.0) {
    const double rho2 = rho * rho;
    attraction = 13.5 / (rho2 * rho2 * rho2 * rho * rStar);  // d/dr of -2.25 / rho^6
  } else {
    const double r2 = r * r;
    // Below 1 angstrom the sixth-power term is positive and no longer depends on rStar, so despite
    // its name it pushes the atoms apart.
    attraction = -13.5 / (r2 * r2 * r2 * r);  // d/dr of 2.25 / r^6
  }
  return eps * (repulsion + attraction);
}

double VdwTermEnergyDouble(double r, double rStar, double eps) {
  if (eps == 0) return 0;
  const double rho = r / rStar;
  // At r = rStar, from 1 angstrom up, the repulsion is about 1.04 and the attraction -2.25, so the
  // energy is about -1.21 times eps.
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
  // The constant is 1 / 1.6^2, so the two forms meet with equal slope at 1.6 angstrom: for e = -10
  // both give 3.90625. The straight line keeps the pull between opposite charges bounded as r goes
  // to 0.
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
    // This is dE/dr divided by r, so that multiplying by the unnormalised d gives the gradient.
    // With K = 300, R0 = 1.5 and r = 1.6 the energy is 3, dE/dr is 60 and s is 37.5.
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
    // With Tiny in each of the three squared sides, the law of cosines adds two and subtracts one,
    // then halves: hence the 0.5 * Tiny in the cosine below.
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2] + Tiny;
    const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + Tiny;
    const double nu = std::sqrt(uu), nv = std::sqrt(vv);
    // The law of cosines of the search, written with the dot product it reduces to.
    const double cosTheta = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + 0.5 * Tiny) / (nu * nv);
    double theta, dThetaDCos = 0;
    // Angles within about 0.81 degrees of 0 or 180 are clamped. Their dThetaDCos stays 0, which
    // keeps the vanishing sine out of the divisor and marks the term as flat for the test further
    // down.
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
    // Exact comparison is enough: outside the clamp the slope is at most -57.3, so 0 can only mean
    // clamped. The energy has already been counted.
    if (dThetaDCos == 0) continue;
    const double s = 2.0 * b.K[k] * bend * dThetaDCos;  // dE/dcos
    const double inv = 1.0 / (nu * nv);
    // The derivative of the cosine by u: the part of v / (|u| |v|) along u is taken off, since
    // stretching u does not change the angle.
    const double du[3] = {v[0] * inv - cosTheta * u[0] / uu, v[1] * inv - cosTheta * u[1] / uu,
                          v[2] * inv - cosTheta * u[2] / uu};
    const double dv[3] = {u[0] * inv - cosTheta * v[0] / vv, u[1] * inv - cosTheta * v[1] / vv,
                          u[2] * inv - cosTheta * v[2] / vv};
    Add(g, b.A[k], s, du);
    Add(g, b.B[k], s, dv);
    // Moving the centre atom shifts u and v together the other way, so it takes minus the sum of
    // the two end gradients.
    const double dc[3] = {du[0] + dv[0], du[1] + dv[1], du[2] + dv[2]};
    Add(g, b.C[k], -s, dc);
  }
  return sum;
}

namespace {

// The result must not share storage with an operand: out[0] is written before a[0] and b[0] are
// last read.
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
    // With three atoms in a line u or w is zero, and c becomes 0 instead of 0 / 0.
    const double norm = std::sqrt(uu * ww + TorsionTiny);
    const double c = (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]) / norm;
    // T_m(c) and its derivative m U_{m-1}(c), by the Chebyshev recurrences.
    const int m = b.M[k];
    double tPrev = 1, t = c, uPrev = 1, uCur = 2 * c;  // T_0, T_1, U_0, U_1
    // For m = 3 and c = 0.5 (60 degrees) t goes 0.5, -0.5, -1, which is cos 180. U stops one order
    // lower, at U_2 = 0, so the slope is 0 as it should be at an extremum. M must be at least 1,
    // as t starts at T_1.
    for (int j = 1; j < m; ++j) {
      const double tNext = 2 * c * t - tPrev;
      tPrev = t, t = tNext;
      if (j + 1 < m) {
        const double uNext = 2 * c * uCur - uPrev;
        uPrev = uCur, uCur = uNext;
      }
    }
    // For m = 1 the factor needed is U_0 = 1, but uCur already starts at U_1.
    const double slopeOfT = m == 1 ? 1.0 : m * uCur;  // U_{m-1}: U_1 after no step for m = 2
    sum += b.V[k] + b.SV[k] * t;
    const double s = b.SV[k] * slopeOfT;  // dE/dc
    if (s == 0) continue;
    // dc/du and dc/dw
    const double inv = 1.0 / norm, cu = c * ww / (norm * norm), cw = c * uu / (norm * norm);
    // gu and gw already carry s, so they are dE/du and dE/dw. Writing cu as c * ww / norm^2 rather
    // than c / uu avoids dividing by a zero uu.
    const double gu[3] = {s * (w[0] * inv - cu * u[0]), s * (w[1] * inv - cu * u[1]),
                          s * (w[2] * inv - cu * u[2])};
    const double gw[3] = {s * (u[0] * inv - cw * w[0]), s * (u[1] * inv - cw * w[1]),
                          s * (u[2] * inv - cw * w[2])};
    // u = b1 x b2, w = b2 x b3: back to the bond vectors, then to the atoms.
    double g1[3], g2u[3], g2w[3], g3[3];
    // The order of the operands sets the sign: for E depending on b1 x b2, the gradient by b1 is
    // b2 x gu and by b2 it is gu x b1.
    Cross(b2, gu, g1);   // dE/db1
    Cross(gu, b1, g2u);  // dE/db2 through u
    Cross(b3, gw, g2w);  // dE/db2 through w
    Cross(gw, b2, g3);   // dE/db3
    const double g2[3] = {g2u[0] + g2w[0], g2u[1] + g2w[1], g2u[2] + g2w[2]};
    // Each bond vector is its later atom minus its earlier one, so its gradient goes to the two
    // with opposite signs.
    Add(g, b.A[k], -1, g1);
    Add(g, b.B[k], 1, g1);
    Add(g, b.B[k], -1, g2);
    Add(g, b.C[k], 1, g2);
    Add(g, b.C[k], -1, g3);
    Add(g, b.D[k], 1, g3);
  }
  return sum;
}

namespace {

// Pairs from .. to - 1 one at a time: the reference for the two-at-a-time loop, its tail,
// and its pairs closer than 1 angstrom. One square root, two divisions and at most one
// exponential a pair; the attraction from (r* / r)^6 in r^2 alone.
void PairRange(const TPairBatch& b, int from, int to, const double* x, double* g, bool withCharges,
               const TPairSwitch& sw, double& v, double& q) {
  const bool switched = sw.Active();
  // Without a switch both limits are infinite, so that finite distances pass the cutoff test and
  // take the unswitched path.
  const double on2 = switched ? sw.On * sw.On : HUGE_VAL, off2 = switched ? sw.Off * sw.Off : HUGE_VAL;
  const int* first = b.I.data();
  const int* second = b.J.data();
  const float* rStars = b.RStar.data();
  const float* wells = b.Eps.data();
  const float* charges = b.QQ.data();
  for (int n = from; n < to; ++n) {
    const int i = first[n], j = second[n];
    const double *p = At(x, i), *o = At(x, j);
    const double d[3] = {p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + Tiny;
    if (r2 >= off2) continue;
    const double r = std::sqrt(r2), rInverse = 1.0 / r;
    double e = 0, slope = 0;  // energy and dE/dr before the switch
    if (const double eps = wells[n]; eps != 0) {
      const double rStar = rStars[n], rho = r / rStar;
      if (rho <= 2.0) {
        const double repulsion = eps * 828000.0 * std::exp(-13.587 * rho);
        e += repulsion;
        slope -= 13.587 / rStar * repulsion;
      }
      if (r >= 1.0) {
        const double s2 = rStar * rStar / r2, s6 = s2 * s2 * s2;  // rho^-6
        e -= eps * 2.25 * s6;
        slope += eps * 13.5 * s6 * rInverse;
      } else {
        const double i2 = 1.0 / r2, i6 = i2 * i2 * i2;
        e += eps * 2.25 * i6;
        slope -= eps * 13.5 * i6 * rInverse;
      }
    }
    // Kept apart so that e - ev is the charge part when the two sums are reported.
    const double ev = e;
    if (withCharges) {
      const double qq = charges[n];
      if (qq > 0 || r > ChargeLinearLimit) {
        e += qq * rInverse;
        slope -= qq * rInverse * rInverse;
      } else {
        e += qq * (1.25 - 0.390625 * r);
        slope -= 0.390625 * qq;
      }
    }
    double f;  // dE/dr / r of the switched energy
    if (r2 <= on2) {
      v += ev, q += e - ev;
      f = slope * rInverse;
    } else {
      double s, sSlopeOverR;
      SwitchAt(sw, r2, s, sSlopeOverR);
      v += s * ev, q += s * (e - ev);
      // Product rule: the slope of the switch multiplies the whole unswitched energy, van der
      // Waals and charge together.
      f = s * slope * rInverse + e * sSlopeOverR;
    }
    double* gi = At(g, i);
    double* gj = At(g, j);
    // d points from j to i, so the two atoms get equal and opposite shares.
    gi[0] += f * d[0], gi[1] += f * d[1], gi[2] += f * d[2];
    gj[0] -= f * d[0], gj[1] -= f * d[1], gj[2] -= f * d[2];
  }
}

}  // namespace

// The hot loop of the gradient-based minimisation, two pairs at a time with SSE2 in
// double precision and without branches: each part is computed for both lanes and kept
// by a mask. A pair of lanes with an atom pair closer than 1 angstrom goes through the
// single-pair loop.
void PairBatchGradient(const TPairBatch& b, const double* x, double* g, bool withCharges,
                       const TPairSwitch& sw, double& vdw, double& charge) {
  double v = 0, q = 0;
  // Declared outside the SSE2 block: without SSE2 it stays 0 and the closing PairRange call takes
  // the whole batch.
  int n = 0;
#ifdef __SSE2__
  const bool switched = sw.Active();
  const __m128d on2 = _mm_set1_pd(switched ? sw.On * sw.On : HUGE_VAL);
  const __m128d off2 = _mm_set1_pd(switched ? sw.Off * sw.Off : HUGE_VAL);
  const double width = switched ? sw.Off * sw.Off - sw.On * sw.On : 1.0;
  const __m128d switchScale = _mm_set1_pd(1.0 / (width * width * width));
  const __m128d one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
  const __m128d chargeMask = withCharges ? _mm_castsi128_pd(_mm_set1_epi32(-1)) : zero;
  __m128d vSum = zero, qSum = zero;
  // With 5 pairs this handles 0-1 and 2-3 and leaves pair 4 to the tail.
  for (; n + 2 <= b.Count; n += 2) {
    const auto k = static_cast<std::size_t>(n);
    const double *p0 = At(x, b.I[k]), *o0 = At(x, b.J[k]);
    const double *p1 = At(x, b.I[k + 1]), *o1 = At(x, b.J[k + 1]);
    // _mm_set_pd takes the high lane first, so pair k + 1 is written before pair k.
    const __m128d dx = _mm_set_pd(p1[0] - o1[0], p0[0] - o0[0]);
    const __m128d dy = _mm_set_pd(p1[1] - o1[1], p0[1] - o0[1]);
    const __m128d dz = _mm_set_pd(p1[2] - o1[2], p0[2] - o0[2]);
    const __m128d r2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)),
                                  _mm_add_pd(_mm_mul_pd(dz, dz), _mm_set1_pd(Tiny)));
    const __m128d active = _mm_cmplt_pd(r2, off2);
    const int activeLanes = _mm_movemask_pd(active);
    // Skips only when both pairs are out of range; a single one is still computed and its force
    // masked away at the end.
    if (activeLanes == 0) continue;
    const __m128d r = _mm_sqrt_pd(r2);
    // The lanes below know only the form of the sixth-power term from 1 angstrom up. PairRange
    // repeats the cutoff test for each pair and adds straight to v, q and g, so nothing here is
    // counted twice.
    if (_mm_movemask_pd(_mm_cmplt_pd(r, one)) != 0) {
      PairRange(b, n, n + 2, x, g, withCharges, sw, v, q);
      continue;
    }
    const __m128d rInverse = _mm_div_pd(one, r);
    // Loads exactly two floats, without need of alignment, so the last two entries are not read
    // past.
    const __m128d eps =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b.Eps[k]))));
    const __m128d rStar =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b.RStar[k]))));
    const __m128d well = _mm_and_pd(_mm_cmpneq_pd(eps, zero), _mm_cmpgt_pd(rStar, zero));
    // rho = r / r*, with r* = 1 where there is no well (its terms are masked away)
    const __m128d safeStar = _mm_or_pd(_mm_and_pd(well, rStar), _mm_andnot_pd(well, one));
    const __m128d starInverse = _mm_div_pd(one, safeStar);
    const __m128d rho = _mm_mul_pd(r, starInverse);
    const __m128d repulsion = _mm_and_pd(
        _mm_cmple_pd(rho, _mm_set1_pd(2.0)),
        _mm_mul_pd(_mm_mul_pd(eps, _mm_set1_pd(828000.0)), ExpTwo(_mm_mul_pd(_mm_set1_pd(-13.587), rho))));
    const __m128d sr = _mm_mul_pd(safeStar, rInverse);
    const __m128d s2 = _mm_mul_pd(sr, sr);
    // eps is already multiplied in here, unlike s6 in PairRange, so the factors 2.25 and 13.5
    // below come without it.
    const __m128d s6 = _mm_mul_pd(eps, _mm_mul_pd(_mm_mul_pd(s2, s2), s2));  // eps rho^-6
    __m128d ev = _mm_sub_pd(repulsion, _mm_mul_pd(_mm_set1_pd(2.25), s6));
    __m128d slope = _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(13.5), _mm_mul_pd(s6, rInverse)),
                               _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(13.587), starInverse), repulsion));
    ev = _mm_and_pd(well, ev);
    slope = _mm_and_pd(well, slope);
    // Charges: e / r, or the tangent at 1.6 angstrom for attraction closer than that.
    const __m128d qq =
        _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&b.QQ[k]))));
    // The exact opposite of the test in PairRange (qq > 0 or r beyond the limit), so a pair gets
    // the same form in either loop.
    const __m128d linear =
        _mm_and_pd(_mm_cmple_pd(qq, zero), _mm_cmple_pd(r, _mm_set1_pd(ChargeLinearLimit)));
    const __m128d ecInverse = _mm_mul_pd(qq, rInverse);
    const __m128d ecLinear =
        _mm_mul_pd(qq, _mm_sub_pd(_mm_set1_pd(1.25), _mm_mul_pd(_mm_set1_pd(0.390625), r)));
    const __m128d ec =
        _mm_and_pd(chargeMask, _mm_or_pd(_mm_and_pd(linear, ecLinear), _mm_andnot_pd(linear, ecInverse)));
    const __m128d cSlope = _mm_and_pd(
        chargeMask, _mm_or_pd(_mm_and_pd(linear, _mm_mul_pd(_mm_set1_pd(-0.390625), qq)),
                              _mm_andnot_pd(linear, _mm_mul_pd(_mm_sub_pd(zero, ecInverse), rInverse))));
    slope = _mm_add_pd(slope, cSlope);
    // Summed before ev is scaled by the switch, because the product rule below needs the
    // unswitched energy.
    const __m128d e = _mm_add_pd(ev, ec);
    __m128d f = _mm_mul_pd(slope, rInverse);  // dE/dr / r
    if (switched) {
      // S and dS/dr / r with r^2 held within [On^2, Off^2], where S is 1 and 0 at the ends.
      const __m128d c2 = _mm_min_pd(_mm_max_pd(r2, on2), off2);
      const __m128d a = _mm_sub_pd(off2, c2);
      const __m128d s = _mm_mul_pd(
          _mm_mul_pd(_mm_mul_pd(a, a),
                     _mm_sub_pd(_mm_add_pd(off2, _mm_add_pd(c2, c2)), _mm_mul_pd(_mm_set1_pd(3.0), on2))),
          switchScale);
      const __m128d sSlope =
          _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(12.0), _mm_mul_pd(a, _mm_sub_pd(on2, c2))), switchScale);
      f = _mm_add_pd(_mm_mul_pd(s, f), _mm_mul_pd(e, sSlope));
      ev = _mm_mul_pd(s, ev);
      vSum = _mm_add_pd(vSum, _mm_and_pd(active, ev));
      qSum = _mm_add_pd(qSum, _mm_and_pd(active, _mm_mul_pd(s, ec)));
    } else {
      vSum = _mm_add_pd(vSum, ev);
      qSum = _mm_add_pd(qSum, ec);
    }
    f = _mm_and_pd(active, f);
    double fl[2], xl[2], yl[2], zl[2];
    _mm_storeu_pd(fl, f);
    _mm_storeu_pd(xl, dx);
    _mm_storeu_pd(yl, dy);
    _mm_storeu_pd(zl, dz);
    // Written back one lane at a time because both pairs may share an atom: for pairs 5-9 and 5-12
    // a joint load and store would lose one of the two additions to atom 5.
    for (int lane = 0; lane < 2; ++lane) {
      const double gx = fl[lane] * xl[lane], gy = fl[lane] * yl[lane], gz = fl[lane] * zl[lane];
      double* gi = At(g, b.I[k + std::size_t(lane)]);
      double* gj = At(g, b.J[k + std::size_t(lane)]);
      gi[0] += gx, gi[1] += gy, gi[2] += gz;
      gj[0] -= gx, gj[1] -= gy, gj[2] -= gz;
    }
  }
  // Added, not assigned, as v and q may already hold close pairs from PairRange.
  v += LaneSum(vSum);
  q += LaneSum(qSum);
#endif
  // Takes the odd last pair; for an even count the range is empty when the SSE2 loop has run.
  PairRange(b, n, b.Count, x, g, withCharges, sw, v, q);
  // Unlike g, the two energies are overwritten, so a caller with several batches must sum them
  // itself.
  vdw = v;
  charge = q;
}
