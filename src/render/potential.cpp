/*
 * Sums charge over distance for one point, with a plain loop and, on x86, two vector versions.
 * PotentialAt picks a version on its first call and keeps it for the whole run. The vector loops
 * load full groups from the four parallel arrays, so Pad must follow the last Add before
 * PotentialAt is called.
 */
#include "render/potential.h"

#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VEXA_X86 1
#endif

namespace {

// The 1e-20 under the root keeps the divisor above zero when the point sits exactly on a charge.
float PotentialScalar(const TChargeSet& c, float x, float y, float z) {
  float v = 0;
  for (std::size_t k = 0; k < c.Q.size(); ++k) {
    const float dx = x - c.X[k], dy = y - c.Y[k], dz = z - c.Z[k];
    v += c.Q[k] / std::sqrt(1.0e-20f + dx * dx + dy * dy + dz * dz);
  }
  return v;
}

#ifdef VEXA_X86
// Eight charges at a time; 1 / sqrt from the quick estimate and one Newton step (good to
// about 1e-7, far below what the colour levels resolve).
__attribute__((target("avx2,fma"))) float PotentialAvx2(const TChargeSet& c, float x, float y, float z) {
  const __m256 px = _mm256_set1_ps(x), py = _mm256_set1_ps(y), pz = _mm256_set1_ps(z);
  const __m256 tiny = _mm256_set1_ps(1.0e-20f), half = _mm256_set1_ps(0.5f),
               threeHalves = _mm256_set1_ps(1.5f);
  __m256 sum = _mm256_setzero_ps();
  // Each step reads entries k to k + 7, so a size that is not a multiple of 8 would read past the
  // arrays. The loads are unaligned because a float vector promises no 32-byte alignment.
  for (std::size_t k = 0; k < c.Q.size(); k += 8) {
    const __m256 dx = _mm256_sub_ps(px, _mm256_loadu_ps(&c.X[k]));
    const __m256 dy = _mm256_sub_ps(py, _mm256_loadu_ps(&c.Y[k]));
    const __m256 dz = _mm256_sub_ps(pz, _mm256_loadu_ps(&c.Z[k]));
    const __m256 r2 = _mm256_fmadd_ps(dx, dx, _mm256_fmadd_ps(dy, dy, _mm256_fmadd_ps(dz, dz, tiny)));
    __m256 inv = _mm256_rsqrt_ps(r2);
    // The step is inv * (1.5 - 0.5 * r2 * inv^2). For r2 = 4 and an estimate of 0.499 it gives
    // 0.499 * 1.001998, about 0.499997, against the exact 0.5.
    inv = _mm256_mul_ps(inv, _mm256_fnmadd_ps(_mm256_mul_ps(half, r2), _mm256_mul_ps(inv, inv), threeHalves));
    sum = _mm256_fmadd_ps(_mm256_loadu_ps(&c.Q[k]), inv, sum);
  }
  alignas(32) float parts[8];
  _mm256_store_ps(parts, sum);
  return ((parts[0] + parts[1]) + (parts[2] + parts[3])) + ((parts[4] + parts[5]) + (parts[6] + parts[7]));
}

// The same four at a time, for processors without AVX2.
float PotentialSse(const TChargeSet& c, float x, float y, float z) {
  const __m128 px = _mm_set1_ps(x), py = _mm_set1_ps(y), pz = _mm_set1_ps(z);
  const __m128 tiny = _mm_set1_ps(1.0e-20f), half = _mm_set1_ps(0.5f), threeHalves = _mm_set1_ps(1.5f);
  __m128 sum = _mm_setzero_ps();
  // Padding to a multiple of 8 also serves these groups of 4.
  for (std::size_t k = 0; k < c.Q.size(); k += 4) {
    const __m128 dx = _mm_sub_ps(px, _mm_loadu_ps(&c.X[k])), dy = _mm_sub_ps(py, _mm_loadu_ps(&c.Y[k])),
                 dz = _mm_sub_ps(pz, _mm_loadu_ps(&c.Z[k]));
    const __m128 r2 =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_add_ps(_mm_mul_ps(dz, dz), tiny));
    __m128 inv = _mm_rsqrt_ps(r2);
    inv = _mm_mul_ps(inv, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, r2), _mm_mul_ps(inv, inv))));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(&c.Q[k]), inv));
  }
  alignas(16) float parts[4];
  _mm_store_ps(parts, sum);
  return (parts[0] + parts[1]) + (parts[2] + parts[3]);
}
#endif

using TPotentialFn = float (*)(const TChargeSet&, float, float, float);

TPotentialFn ChoosePotential() {
#ifdef VEXA_X86
  __builtin_cpu_init();
  // Both features are tested because PotentialAvx2 is compiled for both; a processor lacking
  // either would stop on an illegal instruction.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return PotentialAvx2;
  return PotentialSse;
#else
  return PotentialScalar;
#endif
}

}  // namespace

void TChargeSet::Add(float x, float y, float z, float q) {
  X.push_back(x);
  Y.push_back(y);
  Z.push_back(z);
  Q.push_back(q);
}

// A zero charge adds nothing to the sum, even for a point at the origin, where the 1e-20 term
// keeps the inverse root finite. Eleven charges grow to sixteen; an empty set stays empty and sums
// to 0. After further Add calls, Pad is needed again.
void TChargeSet::Pad() {
  while (Q.size() % 8) Add(0, 0, 0, 0);
}

float TChargeSet::PotentialAt(float x, float y, float z) const {
  // A static local is initialised once, even when several threads arrive together, so the
  // processor is not queried for each point.
  static const TPotentialFn potential = ChoosePotential();
  (void)PotentialScalar;
  return potential(*this, x, y, z);
}
