#pragma once
// The records of a system of terms (energysystem.h), the five energy terms and the
// batches they are evaluated on.
//
// Units: lengths in angstrom, angles in degrees, charges in electrons, energies in
// kcal/mol. Force constants: kcal/mol/angstrom^2 (bonds), kcal/mol/degree^2 (angles).
//
// A batch holds the terms that the current move can change, gathered into contiguous
// single-precision arrays (one array per field), so that a line-search probe is a
// straight walk over memory. Batches are sized once at set-up; filling them never
// allocates. Positions come from a padded single-precision copy of the coordinates.

#include <cstdint>
#include <vector>

#include "model/shortstr.h"

// One atom position as the energy loops read it; the padding keeps a point in one
// 16-byte slot.
struct alignas(16) TProbePoint {
  float X = 0, Y = 0, Z = 0, Pad = 0;
};

// Square roots of squared distances add this, so that coincident atoms give a tiny
// distance instead of a division by zero.
constexpr float DistanceTiny = 1.0e-30f;
// The charge energy is linear below this distance for attracting charges.
constexpr float ChargeLinearLimit = 1.6f;
constexpr float CoulombFactor = 332.17f;  // kcal/mol angstrom per electron^2
// Torsion multiplicities beyond this give no energy.
constexpr int MaxTorsionMultiplicity = 10;

// --- the system's records, numbered from 1 -------------------------------------------

struct TMinAtom {
  double X = 0, Y = 0, Z = 0;
  float Charge = 0;
  int Element = 0;
  std::uint8_t Type = 0;  // |AtomType|
  std::uint8_t Fine = 0;  // finer parameter type (finetypes.h), 0 for none
  TShortStr<4> AtomName;
  char ResidueCode = ' ';
  int ResidueNumber = 0;
  int ModelAtom = 0;  // the model atom it was made from
};

struct TMinBond {
  int Atom1 = 0, Atom2 = 0;
  float K = 0, R0 = 0;
  bool Known = true;      // parameters found in the file
  std::int8_t Order = 0;  // the model bond's effective order
};
struct TMinAngle {
  int AtomA = 0, Centre = 0, AtomB = 0;
  float K = 0, Theta0 = 0;
  bool Known = true;
};
struct TMinTorsion {
  int A = 0, B = 0, C = 0, D = 0;
  float V = 0;
  std::int8_t N = 0;  // multiplicity; negative: V (1 - cos |n| phi)
  bool Known = true;
  std::int8_t Order = 0;  // the effective order of the middle bond B-C
};
struct TMinPair {
  int I = 0, J = 0;
  float RStar = 0, Eps = 0;  // distance of the minimum (angstrom), well depth (kcal/mol)
};

// --- single terms ---------------------------------------------------------------------

// k (r - r0)^2; no factor 1/2.
inline float BondTermEnergy(float r, float k, float r0) {
  const float d = r - r0;
  return k * d * d;
}

// The angle at the centre (degrees) from the three squared distances end-centre,
// centre-end and end-end, each already holding DistanceTiny.
float AngleFromSquares(float d12sq, float d23sq, float d13sq);
// k (theta - theta0)^2, both in degrees.
inline float AngleTermEnergy(float theta, float k, float theta0) {
  const float d = theta - theta0;
  return k * d * d;
}

// The cosine of the dihedral angle A-B-C-D.
float TorsionCosine(const TProbePoint& a, const TProbePoint& b, const TProbePoint& c, const TProbePoint& d);
// V (1 + cos n phi) for n > 0, V (1 - cos |n| phi) for n < 0, 0 for n = 0 or |n| > 10,
// from c = cos phi. cos n phi is the Chebyshev polynomial T_n(c), so no arc cosine is
// needed and a cosine that rounding pushed just past 1 still gives a finite energy.
float TorsionTermEnergy(float c, float v, int n);

// The charge-charge energy of two charges at distance r; e = 332.17 qi qj D. Attraction
// closer than 1.6 angstrom follows the tangent of e / r at 1.6, so it stays finite.
inline float ChargeTermEnergy(float r, float e) {
  return (e > 0 || r > ChargeLinearLimit) ? e / r : e * (1.25f - 0.390625f * r);
}
// The van der Waals energy (Buckingham form) of a pair with well depth eps and minimum
// distance rStar. Below 1 angstrom the attraction turns into +2.25 / r^6, computed in
// double so that nearly coincident atoms give a huge but finite energy.
double VdwTermEnergy(float r, float rStar, float eps);

// A smooth switch of the pair energies from full at On to nothing at Off (angstrom):
// S(r) = (Off^2 - r^2)^2 (Off^2 + 2 r^2 - 3 On^2) / (Off^2 - On^2)^3, which has a
// continuous first derivative at both ends. Off <= 0 means no switch and no cut-off.
struct TPairSwitch {
  double On = 0, Off = 0;
  bool Active() const { return Off > 0; }
};

// --- batches ---------------------------------------------------------------------------

struct TBondBatch {
  std::vector<int> Index, A1, A2;  // Index: the term's number in the minimiser
  std::vector<float> K, R0;
  int Count = 0;
  void Resize(int capacity);
  void Add(int index, int a1, int a2, float k, float r0) {
    const auto n = static_cast<std::size_t>(Count++);
    Index[n] = index, A1[n] = a1, A2[n] = a2, K[n] = k, R0[n] = r0;
  }
};

struct TAngleBatch {
  std::vector<int> Index, A, C, B;  // end, centre, end
  std::vector<float> K, Theta0;
  int Count = 0;
  void Resize(int capacity);
  void Add(int index, int a, int c, int b, float k, float theta0) {
    const auto n = static_cast<std::size_t>(Count++);
    Index[n] = index, A[n] = a, C[n] = c, B[n] = b, K[n] = k, Theta0[n] = theta0;
  }
};

// Torsions with no energy (multiplicity 0 or beyond 10, a middle atom of type 100 or
// more) are left out of batches altogether.
struct TTorsionBatch {
  std::vector<int> Index, A, B, C, D;
  std::vector<float> V;   // the barrier
  std::vector<float> SV;  // the barrier with the sign of the multiplicity
  std::vector<int> M;     // |multiplicity|, 1..10
  int Count = 0;
  void Resize(int capacity);
  void Add(int index, int a, int b, int c, int d, float v, int n) {
    const auto k = static_cast<std::size_t>(Count++);
    Index[k] = index, A[k] = a, B[k] = b, C[k] = c, D[k] = d, V[k] = v, SV[k] = n < 0 ? -v : v;
    M[k] = n < 0 ? -n : n;
  }
};

struct TPairBatch {
  std::vector<int> Index, I, J;
  std::vector<float> RStar, Eps;
  std::vector<float> QQ;  // 332.17 qi qj D
  int Count = 0;
  void Resize(int capacity);
  void Add(int index, int i, int j, float rStar, float eps, float qq) {
    const auto n = static_cast<std::size_t>(Count++);
    Index[n] = index, I[n] = i, J[n] = j, RStar[n] = rStar, Eps[n] = eps, QQ[n] = qq;
  }
};

// A batch of each kind: every term of the system, or those a move can change.
struct TTermBatches {
  TBondBatch Bonds;
  TAngleBatch Angles;
  TTorsionBatch Torsions;
  TPairBatch Pairs;
};

// The sums over a batch, in kcal/mol. p holds the positions by atom number.
double BondBatchEnergy(const TBondBatch& b, const TProbePoint* p);
double AngleBatchEnergy(const TAngleBatch& b, const TProbePoint* p);
double TorsionBatchEnergy(const TTorsionBatch& b, const TProbePoint* p);
// Van der Waals and, when withCharges, charge energy over the pairs, each multiplied by
// the switch sw; pairs at or beyond its Off distance give nothing.
void PairBatchEnergy(const TPairBatch& b, const TProbePoint* p, bool withCharges, const TPairSwitch& sw,
                     double& vdw, double& charge);
