#pragma once
// The SSE2 kernels the minimiser's pair loops share: exponentials of two and four lanes
// and lane sums. Each falls back to the standard library where SSE2 is missing.

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>

// e^x for x <= 0, four at a time: 2^n e^g with n the nearest integer to x / ln 2 and
// |g| <= ln 2 / 2, e^g by its Taylor polynomial of degree 6 (relative error below 3e-7).
// Arguments below -87 give e^-87 instead of less.
inline __m128 ExpNonPositive(__m128 x) {
  x = _mm_max_ps(x, _mm_set1_ps(-87.0f));
  const __m128 t = _mm_mul_ps(x, _mm_set1_ps(1.44269504f));
  const __m128i n = _mm_sub_epi32(_mm_setzero_si128(), _mm_cvttps_epi32(_mm_sub_ps(_mm_set1_ps(0.5f), t)));
  // g = x - n ln 2, with ln 2 split in two so that n ln 2 loses nothing to rounding
  const __m128 nf = _mm_cvtepi32_ps(n);
  const __m128 g = _mm_sub_ps(_mm_sub_ps(x, _mm_mul_ps(nf, _mm_set1_ps(0.693359375f))),
                              _mm_mul_ps(nf, _mm_set1_ps(-2.12194440e-4f)));
  __m128 e = _mm_set1_ps(1.0f / 720);
  for (const float c : {1.0f / 120, 1.0f / 24, 1.0f / 6, 0.5f, 1.0f, 1.0f})
    e = _mm_add_ps(_mm_mul_ps(e, g), _mm_set1_ps(c));
  const __m128 scale = _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(n, _mm_set1_epi32(127)), 23));
  return _mm_mul_ps(e, scale);
}

// e^x for -700 <= x <= 0 in double precision, two at a time: 2^n e^t with n the nearest
// integer to x / ln 2, |t| <= ln 2 / 2, e^t by its Taylor polynomial of degree 12
// (relative error below 1e-15).
inline __m128d ExpTwo(__m128d x) {
  x = _mm_max_pd(x, _mm_set1_pd(-700.0));
  const __m128d k = _mm_mul_pd(x, _mm_set1_pd(1.4426950408889634));
  const __m128i n = _mm_cvtpd_epi32(k);  // rounds to nearest
  const __m128d nd = _mm_cvtepi32_pd(n);
  const __m128d t = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(nd, _mm_set1_pd(0.693145751953125))),
                               _mm_mul_pd(nd, _mm_set1_pd(1.4286068203094172321e-6)));
  // Estrin's scheme: the twelve powers in four levels rather than a chain of twelve.
  auto pair = [&t](double c0, double c1) {
    return _mm_add_pd(_mm_set1_pd(c0), _mm_mul_pd(_mm_set1_pd(c1), t));
  };
  const __m128d t2 = _mm_mul_pd(t, t), t4 = _mm_mul_pd(t2, t2), t8 = _mm_mul_pd(t4, t4);
  const __m128d a0 = pair(1.0, 1.0), a1 = pair(1.0 / 2, 1.0 / 6), a2 = pair(1.0 / 24, 1.0 / 120);
  const __m128d a3 = pair(1.0 / 720, 1.0 / 5040), a4 = pair(1.0 / 40320, 1.0 / 362880);
  const __m128d a5 = pair(1.0 / 3628800, 1.0 / 39916800), a6 = _mm_set1_pd(1.0 / 479001600);
  const __m128d b0 = _mm_add_pd(a0, _mm_mul_pd(a1, t2)), b1 = _mm_add_pd(a2, _mm_mul_pd(a3, t2));
  const __m128d b2 = _mm_add_pd(a4, _mm_mul_pd(a5, t2));
  const __m128d c0 = _mm_add_pd(b0, _mm_mul_pd(b1, t4)), c1 = _mm_add_pd(b2, _mm_mul_pd(a6, t4));
  const __m128d e = _mm_add_pd(c0, _mm_mul_pd(c1, t8));
  // 2^n: n + 1023 into the exponent field of each 64-bit lane.
  const __m128i biased = _mm_add_epi32(n, _mm_set1_epi32(1023));
  const __m128i wide = _mm_unpacklo_epi32(biased, _mm_setzero_si128());
  return _mm_mul_pd(e, _mm_castsi128_pd(_mm_slli_epi64(wide, 52)));
}

// The sum of the two lanes.
inline double LaneSum(__m128d v) {
  double lanes[2];
  _mm_storeu_pd(lanes, v);
  return lanes[0] + lanes[1];
}

// Adds the four single-precision lanes of x to the two double lanes of sum.
inline void AddToDouble(__m128 x, __m128d& sum) {
  sum = _mm_add_pd(sum, _mm_cvtps_pd(x));
  sum = _mm_add_pd(sum, _mm_cvtps_pd(_mm_movehl_ps(x, x)));
}

#endif

// One lane of each, for the tests.
#ifdef __SSE2__
inline double ExpNonPositive(float x) { return _mm_cvtss_f32(ExpNonPositive(_mm_set1_ps(x))); }
inline double ExpTwo(double x) { return _mm_cvtsd_f64(ExpTwo(_mm_set1_pd(x))); }
#else
inline double ExpNonPositive(float x) { return std::exp(x); }
inline double ExpTwo(double x) { return std::exp(x); }
#endif
