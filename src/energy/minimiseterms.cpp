/*
 * Works out bond, angle, torsion and pair energies from single-precision positions, either for one
 * term or summed over a batch. A batch is sized with Resize and filled with Add, which checks no
 * bounds; the sum functions then walk its first Count entries and look positions up by atom
 * number. Terms are mostly computed in float but added up in double. Pairs are taken four at a
 * time where SSE2 is available, with a one-pair routine for the rest, and both must follow the
 * same formulas. Nothing is kept between calls.
 */
#include "energy/minimiseterms.h"

#include <algorithm>
#include <cmath>

#include "energy/simd.h"

namespace {

constexpr float DegreesPerRadian = 57.2957796f;
constexpr float TorsionTiny = 1.0e-20f;

inline float SquaredDistance(const TProbePoint& a, const TProbePoint& b) {
  const float dx = a.X - b.X, dy = a.Y - b.Y, dz = a.Z - b.Z;
  return dx * dx + dy * dy + dz * dz + DistanceTiny;
}

template <typename T>
void Size(std::vector<T>& v, int capacity) {
  // A negative capacity counts as zero, and former contents are overwritten with zeros.
  v.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 0), T{});
}

}  // namespace

float AngleFromSquares(float d12sq, float d23sq, float d13sq) {
  // Law of cosines: squares 9, 16 and 25 give cosine 0 and so 90 degrees. An end lying on the
  // centre also comes out as 90, because the other two squares cancel while DistanceTiny keeps the
  // divisor above zero.
  const float cosTheta = (d12sq + d23sq - d13sq) / (2.0f * std::sqrt(d12sq) * std::sqrt(d23sq));
  if (std::fabs(cosTheta) < 1.0e-8f) return 90.0f;
  // Rounding can push the cosine past 1, where acos has no value. The limit also turns angles
  // below about 0.8 degrees into exactly 0, and the next line does the same near 180.
  if (cosTheta > 0.9999f) return 0.0f;
  if (cosTheta < -0.9999f) return 180.0f;
  return DegreesPerRadian * std::acos(cosTheta);
}

float TorsionCosine(const TProbePoint& a, const TProbePoint& b, const TProbePoint& c, const TProbePoint& d) {
  const float bax = b.X - a.X, bay = b.Y - a.Y, baz = b.Z - a.Z;
  const float cbx = c.X - b.X, cby = c.Y - b.Y, cbz = c.Z - b.Z;
  const float dcx = d.X - c.X, dcy = d.Y - c.Y, dcz = d.Z - c.Z;
  // u = (B - A) x (C - B), w = (C - B) x (D - C)
  const float ux = bay * cbz - baz * cby, uy = baz * cbx - bax * cbz, uz = bax * cby - bay * cbx;
  const float wx = cby * dcz - cbz * dcy, wy = cbz * dcx - cbx * dcz, wz = cbx * dcy - cby * dcx;
  const float uu = ux * ux + uy * uy + uz * uz, ww = wx * wx + wy * wy + wz * wz;
  // With three atoms in a line one normal is zero, and TorsionTiny makes the cosine 0 instead of 0
  // / 0. Planar chains give 1 when A and D are on the same side of B-C and -1 when they are
  // opposite.
  return (ux * wx + uy * wy + uz * wz) / std::sqrt(uu * ww + TorsionTiny);
}

float TorsionTermEnergy(float c, float v, int n) {
  const int m = n < 0 ? -n : n;
  if (m == 0 || m > MaxTorsionMultiplicity) return 0.0f;
  float prev = 1.0f, t = c;  // T_0, T_1
  // Each round applies T_(k+1) = 2 c T_k - T_(k-1). For c = 0.5 and m = 3, t goes 0.5, -0.5, -1,
  // so n = 3 gives 0 and n = -3 gives 2 V.
  for (int k = 1; k < m; ++k) {
    const float next = 2.0f * c * t - prev;
    prev = t;
    t = next;
  }
  return n > 0 ? v * (1.0f + t) : v * (1.0f - t);
}

double VdwTermEnergy(float r, float rStar, float eps) {
  // Leaving before the division means that a pair without a well may have rStar 0.
  if (eps == 0.0f) return 0.0;
  const float rho = r / rStar;
  // At rho = 2 the repulsion is already down to about 1.3e-6, against an attraction of -0.035, so
  // it is dropped from there on. At rho = 1 the two parts add up to about -1.21 eps.
  const float repulsion = rho <= 2.0f ? 828000.0f * std::exp(-13.587f * rho) : 0.0f;
  double attraction;
  if (r >= 1.0f) {
    const float rho2 = rho * rho;
    attraction = -2.25f / (rho2 * rho2 * rho2);
  } else {
    // The branch goes by r in angstrom, not by rho. Coincident atoms have r = 1e-15, whose sixth
    // power, 1e-90, would be zero in a float.
    const double r2 = double(r) * double(r);
    attraction = 2.25 / (r2 * r2 * r2);
  }
  return double(eps) * (double(repulsion) + attraction);
}

// Leaves the batch empty: capacity is the length of the arrays, while Count says how many entries
// are in use.
void TBondBatch::Resize(int capacity) {
  Size(Index, capacity), Size(A1, capacity), Size(A2, capacity), Size(K, capacity), Size(R0, capacity);
  Count = 0;
}

void TAngleBatch::Resize(int capacity) {
  Size(Index, capacity), Size(A, capacity), Size(C, capacity), Size(B, capacity);
  Size(K, capacity), Size(Theta0, capacity);
  Count = 0;
}

void TTorsionBatch::Resize(int capacity) {
  Size(Index, capacity), Size(A, capacity), Size(B, capacity), Size(C, capacity), Size(D, capacity);
  Size(V, capacity), Size(SV, capacity), Size(M, capacity);
  Count = 0;
}

void TPairBatch::Resize(int capacity) {
  Size(Index, capacity), Size(I, capacity), Size(J, capacity);
  Size(RStar, capacity), Size(Eps, capacity), Size(QQ, capacity);
  Count = 0;
}

double BondBatchEnergy(const TBondBatch& b, const TProbePoint* p) {
  const int* a1 = b.A1.data();
  const int* a2 = b.A2.data();
  const float* k = b.K.data();
  const float* r0 = b.R0.data();
  double sum = 0;
  for (int n = 0; n < b.Count; ++n)
    sum += BondTermEnergy(std::sqrt(SquaredDistance(p[a1[n]], p[a2[n]])), k[n], r0[n]);
  return sum;
}

double AngleBatchEnergy(const TAngleBatch& b, const TProbePoint* p) {
  const int* ea = b.A.data();
  const int* ec = b.C.data();
  const int* eb = b.B.data();
  const float* k = b.K.data();
  const float* theta0 = b.Theta0.data();
  double sum = 0;
  for (int n = 0; n < b.Count; ++n) {
    const TProbePoint &a = p[ea[n]], &c = p[ec[n]], &e = p[eb[n]];
    // The end-to-end square must come last, as it is the side opposite the wanted angle.
    const float theta = AngleFromSquares(SquaredDistance(a, c), SquaredDistance(c, e), SquaredDistance(a, e));
    sum += AngleTermEnergy(theta, k[n], theta0[n]);
  }
  return sum;
}

double TorsionBatchEnergy(const TTorsionBatch& b, const TProbePoint* p) {
  double sum = 0;
  for (int n = 0; n < b.Count; ++n) {
    const auto k = static_cast<std::size_t>(n);
    const float c = TorsionCosine(p[b.A[k]], p[b.B[k]], p[b.C[k]], p[b.D[k]]);
    // V (1 + s T_m(c)) with s the sign of the multiplicity.
    float prev = 1.0f, t = c;
    // The same recurrence as in TorsionTermEnergy but without its range check, so M must already
    // be 1 to 10.
    for (int j = 1; j < b.M[k]; ++j) {
      const float next = 2.0f * c * t - prev;
      prev = t;
      t = next;
    }
    sum += b.V[k] + b.SV[k] * t;
  }
  return sum;
}

namespace {

// The switch as the pair loops apply it: squared distances and the factor 1 / (Off^2 -
// On^2)^3 worked out once. Without a switch every pair counts in full.
struct TSwitchSquares {
  // On must be below Off for an active switch, or the width is not positive. On = 7 and Off = 8
  // give squares 49 and 64, width 15 and Scale 1 / 3375.
  bool Active = false;
  float On2 = 0, Off2 = 0, Scale = 0;
  explicit TSwitchSquares(const TPairSwitch& sw) : Active(sw.Active()) {
    if (!Active) return;
    On2 = float(sw.On * sw.On), Off2 = float(sw.Off * sw.Off);
    const double width = sw.Off * sw.Off - sw.On * sw.On;
    Scale = float(1.0 / (width * width * width));
  }
  // S at squared distance r2: r2 is held to [On^2, Off^2], where S runs from 1 to 0.
  float At(float r2) const {
    if (!Active) return 1.0f;
    // With On = 7 and Off = 8, r2 = 56.5 gives 7.5 * 7.5 * 30 / 3375 = 0.5. From Off on, a is
    // exactly 0, which lets callers test S against zero.
    const float c = std::min(std::max(r2, On2), Off2), a = Off2 - c;
    return a * a * (Off2 + 2 * c - 3 * On2) * Scale;
  }
};

// One pair at a time: the reference and the tail of the four-at-a-time loop.
inline void PairTerm(const TPairBatch& b, const TProbePoint* p, int n, bool withCharges,
                     const TSwitchSquares& sw, double& v, double& q) {
  const auto k = static_cast<std::size_t>(n);
  const float r2 = SquaredDistance(p[b.I[k]], p[b.J[k]]);
  const float s = sw.At(r2);
  if (s == 0.0f) return;
  const float r = std::sqrt(r2);
  if (withCharges) q += double(s) * ChargeTermEnergy(r, b.QQ[k]);
  if (b.Eps[k] != 0.0f) v += double(s) * VdwTermEnergy(r, b.RStar[k], b.Eps[k]);
}

}  // namespace

void PairBatchEnergy(const TPairBatch& b, const TProbePoint* p, bool withCharges, const TPairSwitch& sw,
                     double& vdw, double& charge) {
  const TSwitchSquares switchSquares(sw);
  double v = 0, q = 0;
  // Shared by both loops: of ten pairs, eight go through two rounds of four and two are left for
  // the last loop, which takes every pair when SSE2 is absent.
  int n = 0;
#ifdef __SSE2__
  // Four pairs at a time: the two points of each pair are loaded whole, their differences
  // transposed into x, y and z lanes. Pairs closer than 1 angstrom with a well depth go
  // through the double-precision single term.
  __m128d vSum = _mm_setzero_pd(), qSum = _mm_setzero_pd();
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
  const __m128 on2 = _mm_set1_ps(switchSquares.On2), off2 = _mm_set1_ps(switchSquares.Off2);
  const __m128 switchScale = _mm_set1_ps(switchSquares.Scale);
  for (; n + 4 <= b.Count; n += 4) {
    const auto k = static_cast<std::size_t>(n);
    // The aligned load needs p on a 16-byte boundary, which TProbePoint's alignment provides, and
    // reads Pad as a fourth lane that is not used after the transpose.
    __m128 d0 = _mm_sub_ps(_mm_load_ps(&p[b.I[k]].X), _mm_load_ps(&p[b.J[k]].X));
    __m128 d1 = _mm_sub_ps(_mm_load_ps(&p[b.I[k + 1]].X), _mm_load_ps(&p[b.J[k + 1]].X));
    __m128 d2 = _mm_sub_ps(_mm_load_ps(&p[b.I[k + 2]].X), _mm_load_ps(&p[b.J[k + 2]].X));
    __m128 d3 = _mm_sub_ps(_mm_load_ps(&p[b.I[k + 3]].X), _mm_load_ps(&p[b.J[k + 3]].X));
    _MM_TRANSPOSE4_PS(d0, d1, d2, d3);  // d0 = the four dx, d1 dy, d2 dz
    const __m128 r2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(d0, d0), _mm_mul_ps(d1, d1)),
                                 _mm_add_ps(_mm_mul_ps(d2, d2), _mm_set1_ps(DistanceTiny)));
    __m128 s = one;
    if (switchSquares.Active) {
      const __m128 c = _mm_min_ps(_mm_max_ps(r2, on2), off2), a = _mm_sub_ps(off2, c);
      const __m128 shape = _mm_sub_ps(_mm_add_ps(off2, _mm_add_ps(c, c)), _mm_mul_ps(_mm_set1_ps(3.0f), on2));
      s = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(a, a), shape), switchScale);
      // Skips only when no lane counts; in a mixed group the lanes beyond the cut-off are
      // cancelled by their s of 0.
      if (_mm_movemask_ps(_mm_cmpgt_ps(s, zero)) == 0) continue;  // all four beyond the cut-off
    }
    const __m128 r = _mm_sqrt_ps(r2);
    if (withCharges) {
      const __m128 e = _mm_loadu_ps(&b.QQ[k]);
      // Both forms of ChargeTermEnergy are computed for all lanes and this mask picks one. They
      // meet at 1.6, where 1.25 - 0.390625 * 1.6 = 0.625 = 1 / 1.6.
      const __m128 linear =
          _mm_and_ps(_mm_cmple_ps(e, zero), _mm_cmple_ps(r, _mm_set1_ps(ChargeLinearLimit)));
      const __m128 tangent =
          _mm_mul_ps(e, _mm_sub_ps(_mm_set1_ps(1.25f), _mm_mul_ps(_mm_set1_ps(0.390625f), r)));
      const __m128 inverse = _mm_div_ps(e, r);
      AddToDouble(_mm_mul_ps(s, _mm_or_ps(_mm_and_ps(linear, tangent), _mm_andnot_ps(linear, inverse))),
                  qSum);
    }
    const __m128 eps = _mm_loadu_ps(&b.Eps[k]);
    // Lanes without a well may have RStar 0 and so an infinite or undefined term; the mask clears
    // them before the sum.
    const __m128 withWell = _mm_cmpneq_ps(eps, zero);
    const __m128 close = _mm_and_ps(_mm_cmplt_ps(r, one), withWell);
    const int closeLanes = _mm_movemask_ps(close);
    const __m128 rho = _mm_div_ps(r, _mm_loadu_ps(&b.RStar[k]));
    const __m128 repulsion = _mm_and_ps(
        _mm_cmple_ps(rho, _mm_set1_ps(2.0f)),
        _mm_mul_ps(_mm_set1_ps(828000.0f), ExpNonPositive(_mm_mul_ps(_mm_set1_ps(-13.587f), rho))));
    const __m128 rho2 = _mm_mul_ps(rho, rho);
    const __m128 attraction = _mm_div_ps(_mm_set1_ps(-2.25f), _mm_mul_ps(_mm_mul_ps(rho2, rho2), rho2));
    const __m128 term = _mm_mul_ps(s, _mm_mul_ps(eps, _mm_add_ps(repulsion, attraction)));
    // Lanes below 1 angstrom are left out here because the loop below adds them in double;
    // counting them in both places would double them.
    AddToDouble(_mm_and_ps(_mm_andnot_ps(close, withWell), term), vSum);
    if (closeLanes) {
      // Closer than 1 angstrom is well inside any switch's full range.
      float lanes[4];
      _mm_storeu_ps(lanes, r);
      for (int j = 0; j < 4; ++j)
        if (closeLanes & (1 << j))
          v += VdwTermEnergy(lanes[j], b.RStar[k + std::size_t(j)], b.Eps[k + std::size_t(j)]);
    }
  }
  v += LaneSum(vSum);
  q += LaneSum(qSum);
#endif
  for (; n < b.Count; ++n) PairTerm(b, p, n, withCharges, switchSquares, v, q);
  // The results replace what the caller's variables held; without charges, charge is set to 0.
  vdw = v;
  charge = q;
}
