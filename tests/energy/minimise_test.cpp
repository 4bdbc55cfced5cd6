// The minimiser's pieces: each energy term against a hand calculation on two to four
// atoms, the line search, the split at a bond and the terms a move activates, and the
// van der Waals pair list with its cap.

#include "energy/minimiser.h"
#include "energy/simd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

#include "base/host.h"
#include "energy/linesearch.h"
#include "energy/minimisefixtures.h"
#include "energy/minimiselogreport.h"
#include "energy/typing.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int UnknownElement = 100;  // no van der Waals class

TMinimiserSettings OnlyTerms(bool bonds, bool angles, bool torsions, bool vdw, bool charges) {
  TMinimiserSettings s;
  s.BondsCalc = bonds, s.AtomsCalc = angles, s.TorsionCalc = torsions, s.VdwCalc = vdw,
  s.ChargeCalc = charges;
  return s;
}

// The parts of a minimisation over a model: its system of terms, the evaluator with the
// pair list, and the search over them.
struct TReady {
  TSilentHost Host;
  TMinimiserSettings Settings;
  TEnergySystem System;
  TEnergyEvaluator Evaluator;
  TFragmentSearch Search{System, Evaluator, Settings};
  bool Error = false;
  TReady(const TAtoms& a, const TMinimiserSettings& s = {}, bool importCharges = false,
         TForceFieldFile& forceField = FixtureForceField())
      : Settings(s) {
    int noBond = 0;
    Error = PrepareParts(System, Evaluator, Search, Settings, a, importCharges, forceField, Host, noBond) !=
            seNone;
  }
};

// --- energy terms -------------------------------------------------------------------------

TEST(MinimiserEnergy, BondIsHarmonicWithoutAHalf) {
  TAtoms a{ShippedFig()};
  Atom(a, 0, 0, 0, 6, 1);
  Atom(a, 1.63, 0, 0, 6, 1);
  a.AppendBond(1, 2, 0);
  TReady r(a, OnlyTerms(true, false, false, false, false));
  ASSERT_FALSE(r.Error);
  EXPECT_NEAR(r.Search.Energy(), 300.0 * 0.1 * 0.1, 1e-4);  // C-C: k 300, r0 1.53
  EXPECT_NEAR(r.Search.Parts.Bond, 3.0, 1e-4);
}

struct TAngleCase {
  int EndType, EndElement;
  double Theta, K, Theta0;
};
class MinimiserAngle : public testing::TestWithParam<TAngleCase> {};

TEST_P(MinimiserAngle, MatchesHandCalculation) {
  const TAngleCase& c = GetParam();
  TAtoms a{ShippedFig()};
  const double t = c.Theta * Pi / 180;
  Atom(a, 1.53, 0, 0, 6, 1);
  Atom(a, 0, 0, 0, 6, 1);
  Atom(a, 1.53 * std::cos(t), 1.53 * std::sin(t), 0, c.EndElement, c.EndType);
  a.AppendBond(1, 2, 0);
  a.AppendBond(2, 3, 0);
  TReady r(a, OnlyTerms(false, true, false, false, false));
  ASSERT_EQ(r.System.AngleCount(), 1);
  const double theta = c.Theta >= 179.5 ? 180.0 : c.Theta;  // within 0.81 degrees of linear reads as 180
  EXPECT_NEAR(r.Search.Energy(), c.K * (theta - c.Theta0) * (theta - c.Theta0), 2e-3 * c.K * 100);
  EXPECT_EQ(r.Search.Parts.Bond, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinimiserAngle,
                         testing::Values(TAngleCase{1, 6, 100.0, 0.016, 109.5},    // C-C-C from the file
                                         TAngleCase{15, 1, 100.0, 0.012, 109.47},  // H on a type 1 centre
                                         TAngleCase{1, 6, 90.0, 0.016, 109.5},     // the |cos| < 1e-8 branch
                                         TAngleCase{1, 6, 179.7, 0.016, 109.5},    // nearly linear
                                         TAngleCase{29, 14, 120.0, 0.02, 109.47}));  // unknown: default k

TEST(MinimiserEnergy, TorsionFollowsItsMultiplicity) {
  for (int n : {1, 2, 3, 4, 7, 10, -1, -2, -3, -5, -10}) {
    for (double phiDeg : {0.0, 40.0, 95.0, 180.0}) {
      const double phi = phiDeg * Pi / 180, m = std::abs(n);
      const double want = 0.7 * (n > 0 ? 1 + std::cos(m * phi) : 1 - std::cos(m * phi));
      EXPECT_NEAR(TorsionTermEnergy(float(std::cos(phi)), 0.7f, n), want, 2e-5) << n << " " << phiDeg;
    }
  }
  for (int n : {0, 11, -11}) EXPECT_EQ(TorsionTermEnergy(0.3f, 0.7f, n), 0.0f) << n;
  // A cosine that rounding pushed past 1 still gives a finite energy.
  EXPECT_NEAR(TorsionTermEnergy(1.0000001f, 1.0f, 5), 2.0f, 1e-4);
}

// A-B-C-D along x with dihedral phi: A = (-0.5, 1, 0), D = C + (0.5, cos phi, sin phi).
void Butane(TAtoms& a, double phiDeg, int type = 1) {
  const double phi = phiDeg * Pi / 180;
  Atom(a, -0.5, 1, 0, 6, type);
  Atom(a, 0, 0, 0, 6, type);
  Atom(a, 1.53, 0, 0, 6, type);
  Atom(a, 2.03, std::cos(phi), std::sin(phi), 6, type);
  a.AppendBond(1, 2, 0);
  a.AppendBond(2, 3, 0);
  a.AppendBond(3, 4, 0);
}

TEST(MinimiserEnergy, TorsionOfAFourAtomChain) {
  TAtoms a{ShippedFig()};
  Butane(a, 40.0);
  TReady r(a, OnlyTerms(false, false, true, false, false));
  ASSERT_EQ(r.System.TorsionCount(), 1);
  EXPECT_NEAR(r.Search.Energy(), 0.15 * (1 + std::cos(3 * 40.0 * Pi / 180)), 1e-5);  // 1-1: V 0.15, n 3
}

TEST(MinimiserEnergy, MultiplicityZeroInTheFileGivesNothing) {
  std::string text = ReadWholeFile(Fixture());
  const std::string entry = "1  1  0.1500  3";
  text.replace(text.find(entry), entry.size(), "1  1  0.1500  0");
  TForceFieldFile file(WriteTempFile("ENERGY.FIG", text));
  TAtoms a{ShippedFig()};
  Butane(a, 40.0);
  TReady r(a, OnlyTerms(false, false, true, false, false), false, file);
  ASSERT_FALSE(r.Error);
  ASSERT_EQ(r.System.TorsionCount(), 1);
  EXPECT_EQ(r.Search.Energy(), 0.0);
  EXPECT_EQ(r.System.TorsionEnergyOf(1), 0.0);
}

// Two molecules C-X and C-X, where X has no van der Waals class: one pair, C1-C2, at r.
void CarbonPair(TAtoms& a, double r, double q1 = 0, double q2 = 0) {
  Atom(a, 0, 0, 0, 6, 1);
  Atom(a, -1.5, 0, 0, UnknownElement, 29);
  Atom(a, r, 0, 0, 6, 1);
  Atom(a, r + 1.5, 0, 0, UnknownElement, 29);
  a.AppendBond(1, 2, 0);
  a.AppendBond(3, 4, 0);
  a.Atoms[1].Charge = q1;
  a.Atoms[3].Charge = q2;
}

class MinimiserVdw : public testing::TestWithParam<double> {};

TEST_P(MinimiserVdw, MatchesHandCalculation) {
  const double r = GetParam();
  TAtoms a{ShippedFig()};
  CarbonPair(a, r);
  TMinimiserSettings s = OnlyTerms(false, false, false, true, false);
  s.AllPairsUpTo = 0;  // cut off at 8 angstrom, switched from 7
  TReady r4(a, s);
  ASSERT_EQ(r4.Evaluator.PairCount(), 1);
  const double rStar = 2 * 1.94, eps = 0.044, rho = r / rStar;
  const double repulsion = rho <= 2 ? 828000 * std::exp(-13.587 * rho) : 0;
  const double attraction = r >= 1 ? -2.25 / std::pow(rho, 6) : 2.25 / std::pow(r, 6);
  double factor = 1, slope;  // switched off from 7 to 8 angstrom
  SwitchAt(r4.Evaluator.PairSwitch(), r * r, factor, slope);
  const double want = factor * eps * (repulsion + attraction);
  EXPECT_NEAR(r4.Search.Energy(), want, 1e-4 * std::max(1.0, std::fabs(want)));
  EXPECT_EQ(r4.Search.Parts.Charge, 0.0);
  if (r >= 8.0) {
    EXPECT_EQ(r4.Search.Energy(), 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, MinimiserVdw, testing::Values(3.5, 2.0, 7.0, 7.5, 8.0, 0.8, 0.1));

struct TChargeCase {
  double Q1, Q2, R, Dielectric, Want;
};
class MinimiserCharge : public testing::TestWithParam<TChargeCase> {};

TEST_P(MinimiserCharge, MatchesHandCalculation) {
  const TChargeCase& c = GetParam();
  TAtoms a{ShippedFig()};
  CarbonPair(a, c.R, c.Q1, c.Q2);
  TMinimiserSettings s = OnlyTerms(false, false, false, true, true);
  s.DielectricConstant = c.Dielectric;
  TReady r(a, s, true);
  r.Search.Energy();
  EXPECT_NEAR(r.Search.Parts.Charge, c.Want, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinimiserCharge,
    testing::Values(TChargeCase{0.5, -0.5, 1.0, 1.0,
                                332.17 * -0.25 * 0.859375},  // attraction: the tangent, not 1/r
                    TChargeCase{0.5, -0.5, 3.0, 2.0, 332.17 * -0.25 * 2.0 / 3.0},  // D multiplies
                    TChargeCase{0.5, 0.5, 1.0, 1.0, 332.17 * 0.25 / 1.0},          // repulsion stays 1/r
                    TChargeCase{0.5, -0.5, 0.0, 1.0, 332.17 * -0.25 * 1.25}));     // coincident: finite

TEST(MinimiserEnergy, ChargesNeedTheVanDerWaalsSwitch) {
  TAtoms a{ShippedFig()};
  CarbonPair(a, 3.0, 0.5, -0.5);
  TReady r(a, OnlyTerms(true, true, true, false, true), true);
  r.Search.Energy();
  EXPECT_EQ(r.Search.Parts.Charge, 0.0);
  EXPECT_EQ(r.Search.Parts.Vdw, 0.0);
}

TEST(MinimiserEnergy, ChargesFromIncrementsOrImported) {
  TAtoms a{ShippedFig()};
  Atom(a, 0, 0, 0, 6, 1);
  for (int k = 0; k < 4; ++k)
    Atom(a, k == 0 ? 1.1 : -0.36, k == 1 ? 1.0 : 0, k >= 2 ? (k == 2 ? 1 : -1) : 0, 1, 15);
  for (int h = 2; h <= 5; ++h) a.AppendBond(1, h, 0);
  for (int i = 1; i <= 5; ++i) a.Atoms[i].Charge = 0.3;
  TReady computed(a);
  EXPECT_NEAR(computed.System.Atoms[1].Charge, -0.2, 1e-6);  // four C-H increments of -0.05
  EXPECT_NEAR(computed.System.Atoms[2].Charge, 0.05, 1e-6);
  TReady imported(a, {}, true);
  EXPECT_NEAR(imported.System.Atoms[1].Charge, 0.3, 1e-6);
}

// The pair loop works four pairs at a time; it must agree with the single terms for every
// batch length, close pairs, pairs beyond twice r*, empty wells and both charge signs.
TEST(MinimiserEnergy, PairLoopAgreesWithTheSingleTerms) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coordinate(-4, 4), rStar(2.5f, 4.2f), well(0.02f, 0.3f),
      qq(-100, 100);
  std::vector<TProbePoint> p(41);
  for (int i = 1; i <= 40; ++i) p[i] = {coordinate(rng), coordinate(rng), coordinate(rng), 0};
  p[6] = p[5];                                 // coincident
  p[8] = {p[7].X + 0.5f, p[7].Y, p[7].Z, 0};   // closer than 1 angstrom
  p[10] = {p[9].X + 9.0f, p[9].Y, p[9].Z, 0};  // beyond twice r*
  TPairBatch b;
  b.Resize(60);
  std::uniform_int_distribution<int> atom(1, 40);
  const int fixed[3][2] = {{5, 6}, {7, 8}, {9, 10}};
  for (int k = 0; k < 60; ++k) {
    int i = k < 3 ? fixed[k][0] : atom(rng), j = k < 3 ? fixed[k][1] : atom(rng);
    if (i == j) j = i % 40 + 1;
    b.Add(k + 1, i, j, rStar(rng), k % 5 == 4 ? 0.0f : well(rng), qq(rng));
  }
  // No switch, and a switch over the middle of the distances (pairs beyond 5 give nothing).
  for (const TPairSwitch sw : {TPairSwitch{}, TPairSwitch{3, 5}})
    for (int count = 1; count <= 60; ++count) {
      b.Count = count;
      for (bool charges : {false, true}) {
        double v = 0, q = 0, wantV = 0, wantQ = 0;
        PairBatchEnergy(b, p.data(), charges, sw, v, q);
        for (int k = 0; k < count; ++k) {
          const TProbePoint &a = p[b.I[k]], &c = p[b.J[k]];
          const float dx = a.X - c.X, dy = a.Y - c.Y, dz = a.Z - c.Z;
          const float r2 = dx * dx + dy * dy + dz * dz + DistanceTiny, r = std::sqrt(r2);
          double factor = 1, slope;
          if (sw.Active()) SwitchAt(sw, r2, factor, slope);
          if (charges) wantQ += factor * ChargeTermEnergy(r, b.QQ[k]);
          wantV += factor * VdwTermEnergy(r, b.RStar[k], b.Eps[k]);
        }
        EXPECT_NEAR(v, wantV, 1e-5 * std::max(1.0, std::fabs(wantV))) << count << " switch " << sw.Off;
        EXPECT_NEAR(q, wantQ, 1e-5 * std::max(1.0, std::fabs(wantQ))) << count << " switch " << sw.Off;
      }
    }
}

TEST(MinimiserEnergy, RepulsionExponentialIsAccurate) {
  for (float x = -30.0f; x <= 0.0f; x += 0.0137f)
    EXPECT_NEAR(ExpNonPositive(x) / std::exp(double(x)), 1.0, 3e-7) << x;
}

// --- line search ---------------------------------------------------------------------------

class MinimiserLineSearch : public testing::TestWithParam<double> {};

TEST_P(MinimiserLineSearch, FindsTheMinimumOfAParabola) {
  const double min = GetParam();
  auto f = [min](float x) { return 2.0 * (x - min) * (x - min) + 1.0; };
  const TLineSearchResult r = LineSearch(f, 0.03f, f(0), false);
  ASSERT_FALSE(r.NonFinite);
  EXPECT_NEAR(r.Position, min, 1e-3 + 0.01 * std::fabs(min));
  EXPECT_DOUBLE_EQ(r.Energy, f(r.Position));
  EXPECT_LE(r.Energy, f(0));
}

INSTANTIATE_TEST_SUITE_P(Minima, MinimiserLineSearch, testing::Values(0.37, -1.2, 0.004, -0.02, 25.0));

TEST(MinimiserLineSearch, StaysPutOnAFlatFunction) {
  int calls = 0;
  const TLineSearchResult r = LineSearch([&](float) { return ++calls, 5.0; }, 0.03f, 0, true);
  EXPECT_FALSE(r.NonFinite);
  EXPECT_EQ(r.Position, 0.0f);
  EXPECT_EQ(r.Energy, 5.0);
}

TEST(MinimiserLineSearch, StopsAtANonFiniteEnergy) {
  // Downhill forever until the energy turns into NaN.
  const TLineSearchResult r =
      LineSearch([](float x) { return x > 1.0f ? std::nan("") : -double(x); }, 0.03f, 0, true);
  EXPECT_TRUE(r.NonFinite);
  // A run-away that overflows the position is caught as well.
  const TLineSearchResult away = LineSearch([](float x) { return -double(x); }, 0.03f, 0, true);
  EXPECT_TRUE(away.NonFinite);
}

// --- split at a bond and activation ----------------------------------------------------------

TEST(MinimiserSplit, EthaneMovesTheHydrogenOrOneMethyl) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  TReady r(a);
  ASSERT_FALSE(r.Error);
  for (int k = 1; k <= r.System.BondCount(); ++k) {
    const TMinBond& b = r.System.Bonds[k];
    const int e1 = r.System.Atoms[b.Atom1].Element, e2 = r.System.Atoms[b.Atom2].Element;
    const int count = r.Search.SplitAtBond(k);
    if (e1 == 6 && e2 == 6) {
      EXPECT_EQ(count, 4);
      const int movingCarbon = r.Search.IsMoving(b.Atom1) ? b.Atom1 : b.Atom2;
      EXPECT_NE(r.Search.IsMoving(b.Atom1), r.Search.IsMoving(b.Atom2));
      for (int i = 1; i <= 8; ++i) {
        const bool onThatCarbon = i == movingCarbon || (r.System.Atoms[i].Element == 1 &&
                                                        std::fabs(a.Distance(i, movingCarbon) - 1.1) < 0.3);
        EXPECT_EQ(r.Search.IsMoving(i), onThatCarbon) << i;
      }
    } else {
      EXPECT_EQ(count, 1);
      const int hydrogen = e1 == 1 ? b.Atom1 : b.Atom2;
      for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(r.Search.IsMoving(i), i == hydrogen) << "bond " << k << " atom " << i;
    }
  }
}

TEST(MinimiserSplit, CyclohexaneRingBondsDoNotSplit) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "cyclohexane.start.mol");
  TReady r(a);
  for (int k = 1; k <= r.System.BondCount(); ++k) {
    const TMinBond& b = r.System.Bonds[k];
    const bool ring = r.System.Atoms[b.Atom1].Element == 6 && r.System.Atoms[b.Atom2].Element == 6;
    EXPECT_EQ(r.Search.SplitAtBond(k), ring ? 0 : 1) << k;
    EXPECT_EQ(r.Search.MovingCount(), ring ? 0 : 1);
  }
}

TEST(MinimiserSplit, RingBondInOneOfTwoMoleculesDoesNotSplit) {
  // Cyclohexane beside a far-away ethane: the ring is still a ring.
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "cyclohexane.start.mol");
  TAtoms e{ShippedFig()};
  LoadMolecule(e, "ethane.start.mol");
  const int s = a.AtomCount;
  for (int i = 1; i <= e.AtomCount; ++i)
    Atom(a, e.Atoms[i].X + 30, e.Atoms[i].Y, e.Atoms[i].Z, e.Atoms[i].Element, e.Atoms[i].AtomType);
  for (int b = 1; b <= e.BondCount; ++b) a.AppendBond(s + e.Bonds[b].Atom1, s + e.Bonds[b].Atom2, 0);
  TReady r(a);
  int ringBonds = 0;
  for (int k = 1; k <= r.System.BondCount(); ++k) {
    const TMinBond& b = r.System.Bonds[k];
    if (b.Atom1 <= 18 && r.System.Atoms[b.Atom1].Element == 6 && r.System.Atoms[b.Atom2].Element == 6) {
      ++ringBonds;
      EXPECT_EQ(r.Search.SplitAtBond(k), 0) << k;
    }
  }
  EXPECT_EQ(ringBonds, 6);
}

std::set<int> AsSet(const std::vector<int>& v) { return {v.begin(), v.end()}; }

TEST(MinimiserActivation, EthaneCarbonBondActivatesWhatCrossesIt) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  TReady r(a);
  EXPECT_EQ(r.System.AngleCount(), 12);
  EXPECT_EQ(r.System.TorsionCount(), 9);
  EXPECT_EQ(r.Evaluator.PairCount(), 9);  // only the H...H pairs across the C-C bond
  const int cc = 1;                       // the file lists C1-C2 first
  ASSERT_EQ(r.System.Atoms[r.System.Bonds[cc].Atom2].Element, 6);
  r.Search.SplitAtBond(cc);
  r.Search.ActivateBond(cc);
  EXPECT_EQ(r.Search.ActiveBonds(), std::vector<int>{cc});
  EXPECT_EQ(r.Search.ActiveAngles().size(), 6u);  // H-C-C on both sides
  for (int k : r.Search.ActiveAngles())
    EXPECT_EQ(
        r.System.Atoms[r.System.Angles[k].AtomA].Element + r.System.Atoms[r.System.Angles[k].AtomB].Element,
        7);
  EXPECT_EQ(r.Search.ActiveTorsions().size(), 9u);
  EXPECT_EQ(r.Search.ActivePairs().size(), 9u);

  r.Search.SplitAtBond(2);  // C1-H3: the hydrogen moves
  r.Search.ActivateBond(2);
  EXPECT_EQ(r.Search.ActiveAngles().size(), 3u);
  EXPECT_EQ(r.Search.ActiveTorsions().size(), 3u);
  EXPECT_EQ(r.Search.ActivePairs().size(), 3u);

  r.Search.ActivateAtom(1);  // every term naming atom 1
  EXPECT_EQ(r.Search.ActiveBonds().size(), 4u);
  EXPECT_EQ(r.Search.ActiveAngles().size(), 9u);
  EXPECT_EQ(r.Search.ActiveTorsions().size(), 9u);
  EXPECT_EQ(r.Search.ActivePairs().size(), 0u);
  r.Search.ActivateAll();
  EXPECT_EQ(AsSet(r.Search.ActivePairs()).size(), 9u);
}

// The active terms of a move carry every energy change of the whole molecule: a line
// search along any degree of freedom changes the full energy by exactly what it changed
// the active part by.
class MinimiserActivationCovers : public testing::TestWithParam<const char*> {};

TEST_P(MinimiserActivationCovers, EveryChangeOfAMove) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, GetParam());
  TReady r(a);
  ASSERT_FALSE(r.Error);
  TVec3 axes[3];
  for (int k = 1; k <= r.System.BondCount(); ++k) {
    const TMinBond& b = r.System.Bonds[k];
    r.Search.ActivateAll();
    const double before = r.Search.Energy();
    const bool ring = r.Search.SplitAtBond(k) == 0;
    if (ring) {
      r.Search.ActivateAtom(b.Atom1);
    } else {
      r.Search.ActivateBond(k);
    }
    const double activeBefore = r.Search.Energy();
    if (ring) {
      r.Search.AtomMove(b.Atom1);
    } else {
      r.Search.BondAxes(k, axes);
      const TMinAtom& c = r.System.Atoms[r.Search.IsMoving(b.Atom1) ? b.Atom2 : b.Atom1];
      r.Search.LineSearch(TFragmentSearch::mkRotate, axes[1], {c.X, c.Y, c.Z}, 0.02f);
    }
    const double activeAfter = r.Search.CurrentEnergy;
    r.Search.ActivateAll();
    const double after = r.Search.Energy();
    EXPECT_LE(activeAfter, activeBefore) << k;
    EXPECT_NEAR(after - before, activeAfter - activeBefore, 1e-3 + 1e-5 * std::fabs(before)) << "bond " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Molecules, MinimiserActivationCovers,
                         testing::Values("ethane.start.mol", "cyclohexane.start.mol",
                                         "ala_dipeptide.start.mol", "acetic_acid.start.mol"));

// --- the van der Waals pair list --------------------------------------------------------------

// Fifty C-C molecules on a 5 x 5 x 2 grid 5 angstrom apart: 100 atoms, 4950 pairs.
void Grid(TAtoms& a) {
  for (int m = 0; m < 50; ++m) {
    const double x = 5.0 * (m % 5), y = 5.0 * ((m / 5) % 5), z = 5.0 * (m / 25);
    const int c1 = Atom(a, x, y, z, 6, 1);
    const int c2 = Atom(a, x + 1.53, y, z, 6, 1);
    a.AppendBond(c1, c2, 0);
  }
}

// A model small enough counts every pair.
TEST(MinimiserPairs, SmallModelsCountEveryPair) {
  TAtoms a{ShippedFig()};
  Grid(a);
  TReady r(a);
  EXPECT_FALSE(r.Evaluator.PairsCut());
  EXPECT_FALSE(r.Evaluator.PairSwitch().Active());
  EXPECT_EQ(r.Evaluator.PairCount(), 4950);  // two-atom molecules keep even their 1-2 pair
}

// Beyond AllPairsUpTo every pair within the list's reach is there, none farther, and the
// log names the cut-off.
TEST(MinimiserPairs, HoldEveryPairWithinReach) {
  TAtoms a{ShippedFig()};
  Grid(a);
  const std::string folder = MakeTempFolder();
  TMinimiserSettings s;
  s.AllPairsUpTo = 4949;
  TSilentHost host;
  TMinimiser m(s, host);
  m.Setup(a, false, FixtureForceField());
  ASSERT_FALSE(m.Error);
  TMinimiserLogReport log(folder + "VEXA.LOG");
  ASSERT_TRUE(log.WriteSetup(m));
  const double reach = s.PairCutoff + s.PairSkin;
  std::set<std::pair<int, int>> kept;
  for (int k = 1; k <= m.EnergyEvaluator().PairCount(); ++k) {
    kept.insert({m.EnergyEvaluator().Pairs()[k].I, m.EnergyEvaluator().Pairs()[k].J});
    EXPECT_LE(a.Distance(m.EnergyEvaluator().Pairs()[k].I, m.EnergyEvaluator().Pairs()[k].J), reach + 1e-4)
        << k;
  }
  EXPECT_EQ(kept.size(), std::size_t(m.EnergyEvaluator().PairCount()));
  int within = 0;
  for (int i = 1; i <= 100; ++i)
    for (int j = i + 1; j <= 100; ++j)
      if (a.Distance(i, j) < reach - 1e-4) {  // the bonded C-C too: no angle excludes it
        ++within;
        EXPECT_TRUE(kept.count({i, j})) << i << "-" << j;
      }
  EXPECT_GT(within, 200);
  m.Finish(log);
  const std::string text = ReadWholeFile(folder + "VEXA.LOG");
  EXPECT_NE(text.find("V der W interactions ignored for atoms > 8.00 Angstroms apart\r\n"),
            std::string::npos);
  EXPECT_NE(text.find(std::to_string(m.EnergyEvaluator().PairCount()) + " V der W interactions\r\n"),
            std::string::npos);
}

// Fewer than four atoms have no van der Waals energy, even where no angle excludes a pair.
TEST(MinimiserPairs, ThreeAtomsHaveNone) {
  TAtoms a{ShippedFig()};
  a.AppendBond(Atom(a, 0, 0, 0, 6, 1), Atom(a, 1.53, 0, 0, 6, 1), 0);
  Atom(a, 0, 4, 0, 6, 1);
  TReady r(a);
  ASSERT_FALSE(r.Error);
  EXPECT_EQ(r.Evaluator.PairCount(), 0);
  r.Search.Energy();
  EXPECT_EQ(r.Search.Parts.Vdw, 0.0);
}

TEST(MinimiserPairs, TwoAtomMoleculesKeepTheirBondPairAndFarMoleculesHaveNone) {
  TAtoms a{ShippedFig()};
  for (int m = 0; m < 20; ++m) {
    const int c1 = Atom(a, 40.0 * m, 0, 0, 6, 1);
    a.AppendBond(c1, Atom(a, 40.0 * m + 1.53, 0, 0, 6, 1), 0);
  }
  TMinimiserSettings s;
  s.AllPairsUpTo = 0;
  TReady r(a, s);
  ASSERT_EQ(r.Evaluator.PairCount(), 20);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(r.Evaluator.Pairs()[k].J, r.Evaluator.Pairs()[k].I + 1);
}

}  // namespace
