// The gradient-based minimisation: analytic gradients against central differences, the
// energy against the search's, the switch of the pair energies, the cell pair list
// against all pairs, the L-BFGS optimiser on a known function, and whole runs (the
// energy reached, the progress cycles and the limits).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "energy/cellpairs.h"
#include "energy/lbfgs.h"
#include "energy/minimisedatoms.h"
#include "energy/minimisefixtures.h"
#include "energy/minimisegradient.h"
#include "energy/minimiser.h"
#include "energy/simd.h"
#include "files/preferences.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// Tests each layer the L-BFGS minimisation rests on, then the whole run: gradients first, then
// energies, the switch, the pair list and the optimiser. TSetUp ties a host, a minimiser and one
// molecule together; Host is declared before M because M is constructed with it, and a test looks
// at M.Error before it trusts the energies. Coordinates and gradients are flat arrays with three
// numbers per atom, atom i at 3 * i, and slot 0 is unused because atoms count from 1. Tests of the
// lower layers feed the pair and optimiser code directly, without a molecule.
struct TSetUp {
  TScriptedHost Host;
  TMinimiser M;
  explicit TSetUp(const TAtoms& a, TMinimiserSettings s = {}) : M(s, Host) {
    M.Setup(a, false, ShippedForceField());
  }
};

// A reference molecule with every atom moved by up to 0.1 angstrom (the same moves on
// every run), so that no term sits at a symmetric point or an exact minimum.
void LoadDistorted(TAtoms& a, const std::string& name) {
  // Call this before TSetUp is built, since the minimiser reads the atoms in Setup.
  LoadMolecule(a, name);
  std::mt19937 random(7);
  std::uniform_real_distribution<double> shift(-0.1, 0.1);
  for (int i = 1; i <= a.AtomCount; ++i) {
    TAtomRec& r = a.Atoms[static_cast<std::size_t>(i)];
    // The comma operator fixes the order of the three draws, so x, y and z take the same numbers
    // from the generator each time.
    r.X += shift(random), r.Y += shift(random), r.Z += shift(random);
  }
}

// --- gradients -----------------------------------------------------------------------------

struct TGradientCase {
  // Name of the molecule that LoadDistorted reads.
  const char* Molecule;
  const char* Terms;  // which switches are on: b(onds) a(ngles) t(orsions) v(dW) c(harges)
  double Cutoff;      // of the pair list; a short one puts pairs in the switching range
};

std::ostream& operator<<(std::ostream& out, const TGradientCase& c) {
  return out << c.Molecule << " terms " << c.Terms << " cut-off " << c.Cutoff;
}

// Sets each of the five switches from the letters, on or off, so the defaults of the settings do
// not matter. "vc" leaves bonds, angles and torsions off and turns both pair terms on.
TMinimiserSettings SettingsFor(const TGradientCase& c) {
  TMinimiserSettings s;
  const std::string t = c.Terms;
  s.BondsCalc = t.find('b') != std::string::npos;
  s.AtomsCalc = t.find('a') != std::string::npos;
  s.TorsionCalc = t.find('t') != std::string::npos;
  s.VdwCalc = t.find('v') != std::string::npos;
  s.ChargeCalc = t.find('c') != std::string::npos;
  s.Method = mmLbfgs;
  s.PairCutoff = c.Cutoff;
  // The switching range is the last 1.5 angstrom: a cut-off of 8 switches from 6.5, one of 4 from
  // 2.5.
  s.SwitchStart = c.Cutoff - 1.5;
  return s;
}

class LbfgsGradient : public testing::TestWithParam<TGradientCase> {};

TEST_P(LbfgsGradient, MatchesCentralDifferences) {
  const TGradientCase& c = GetParam();
  TAtoms a{ShippedFig()};
  LoadDistorted(a, c.Molecule);
  TSetUp u(a, SettingsFor(c));
  ASSERT_FALSE(u.M.Error);
  // A copy of the coordinates, so that moving x leaves the minimiser's own atoms where they are.
  // The second array, scratch, takes the gradients of the shifted points, which would otherwise
  // overwrite g.
  std::vector<double> x = u.M.System().Coordinates(), g, scratch;
  const double energy = u.M.EnergyAndGradient(x, g);
  ASSERT_TRUE(std::isfinite(energy));
  double largest = 0;
  for (const double v : g) largest = std::max(largest, std::fabs(v));
  // If all terms were zero, the comparison below would pass without testing anything.
  EXPECT_GT(largest, 0.01) << "the terms give no gradient to compare";
  // A larger step adds error from the curvature of the energy, a smaller one loses digits in the
  // difference of two nearly equal energies.
  const double h = 1.0e-5;
  // Starts at 3 to pass over the unused slot 0; atom 2's y is k = 7, which the message shows as
  // atom 2 axis 1.
  for (std::size_t k = 3; k < x.size(); ++k) {
    const double keep = x[k];
    x[k] = keep + h;
    const double up = u.M.EnergyAndGradient(x, scratch);
    x[k] = keep - h;
    const double down = u.M.EnergyAndGradient(x, scratch);
    // Puts the saved value back instead of adding h again, so no rounding error builds up in the
    // point where g was taken.
    x[k] = keep;
    const double numeric = (up - down) / (2 * h);
    // The tolerance is relative for large components and absolute for small ones: a slope of 250
    // may be off by 0.025, a slope of 0.3 by 0.0001.
    EXPECT_NEAR(g[k], numeric, 1e-4 * std::max(1.0, std::fabs(numeric)))
        << "atom " << k / 3 << " axis " << k % 3;
  }
}

// Single letters isolate one term, so a failure points at its formula; the mixed cases check that
// the terms add up into one gradient. The cut-offs of 4 and 5 bring the switching range down to
// 2.5 to 4 and 3.5 to 5 angstrom, where a small molecule has many pairs.
INSTANTIATE_TEST_SUITE_P(
    Terms, LbfgsGradient,
    testing::Values(TGradientCase{"ethane.start.mol", "b", 8}, TGradientCase{"ethane.start.mol", "a", 8},
                    TGradientCase{"ethane.start.mol", "t", 8}, TGradientCase{"caffeine.start.mol", "b", 8},
                    TGradientCase{"caffeine.start.mol", "a", 8}, TGradientCase{"caffeine.start.mol", "t", 8},
                    TGradientCase{"caffeine.start.mol", "v", 8}, TGradientCase{"caffeine.start.mol", "vc", 8},
                    TGradientCase{"caffeine.start.mol", "vc", 4},
                    TGradientCase{"caffeine.start.mol", "batvc", 8},
                    TGradientCase{"ala_dipeptide.start.mol", "t", 8},
                    TGradientCase{"ala_dipeptide.start.mol", "vc", 5},
                    TGradientCase{"ala_dipeptide.start.mol", "batvc", 8},
                    TGradientCase{"cyclohexane.start.mol", "batvc", 8}));

// --- the same energy as the search ---------------------------------------------------------

class LbfgsEnergy : public testing::TestWithParam<std::tuple<const char*, const char*>> {};

// Evaluates the same distorted atoms with both energy functions, then compares the total and each
// of the five parts. Comparing the parts as well catches two errors that cancel in the total.
TEST_P(LbfgsEnergy, EqualsTheSearchEnergyOnItsPairs) {
  const auto [molecule, terms] = GetParam();
  TAtoms a{ShippedFig()};
  LoadDistorted(a, molecule);
  TSetUp u(a, SettingsFor({molecule, terms, 8}));
  ASSERT_FALSE(u.M.Error);
  // The search's figures are copied out before EnergyAndGradient runs, so they stay independent of
  // what that call stores in the minimiser.
  const TEnergyParts searched = SearchParts(u.M);
  const double search = searched.Total;
  const double parts[] = {searched.Bond, searched.Angle, searched.Torsion, searched.Vdw, searched.Charge};
  std::vector<double> g;
  const double here = u.M.EnergyAndGradient(u.M.System().Coordinates(), g);
  EXPECT_NEAR(here, search, 1e-5 * std::max(1.0, std::fabs(search)));
  // These fields hold the parts of the latest evaluation, so they are read after the call above.
  // The order must match that of the array parts, as the loop compares by index.
  const double mine[] = {u.M.BondEnergy, u.M.AngleEnergy, u.M.TorsionEnergy, u.M.VdwEnergy, u.M.ChargeEnergy};
  for (int k = 0; k < 5; ++k)
    EXPECT_NEAR(mine[k], parts[k], 1e-5 * std::max(1.0, std::fabs(parts[k]))) << "part " << k;
  // Two energies of zero would agree as well; this rules that out.
  EXPECT_NE(search, 0.0);
}

// Combine makes 4 x 5 = 20 cases. Where a letter is missing, both sides must report that part as
// zero to within the tolerance.
INSTANTIATE_TEST_SUITE_P(Molecules, LbfgsEnergy,
                         testing::Combine(testing::Values("caffeine.start.mol", "ala_dipeptide.start.mol",
                                                          "chlorobenzene.start.mol", "acetate.start.mol"),
                                          testing::Values("batvc", "bat", "v", "vc", "bc")));

// The tolerance scales with the value, so it tests relative accuracy: 4e-16 is less than two
// machine epsilons. At -650 the exponential is about 5e-283, still a normal double, and the test
// remains as strict there as near zero.
TEST(PairExp, IsTheExponentialToRounding) {
  for (const double x : {0.0, -1e-9, -0.2, -0.35, -0.36, -1.0, -5.5, -13.587, -27.174, -100.0, -650.0})
    EXPECT_NEAR(ExpTwo(x), std::exp(x), 4e-16 * std::exp(x)) << x;
}

// --- the switch ----------------------------------------------------------------------------

TEST(PairSwitch, IsOneThenFallsSmoothlyToZero) {
  // Full strength up to 7 angstrom, nothing from 8 on. SwitchAt takes the squared distance, hence
  // the products in the calls.
  const TPairSwitch sw{7, 8};
  double s, slope;
  SwitchAt(sw, 6.9 * 6.9, s, slope);
  EXPECT_EQ(s, 1.0);
  EXPECT_EQ(slope, 0.0);
  // The end point is tested apart from the loop, whose r is a running sum of 0.01 steps and may
  // miss 8.0 exactly.
  SwitchAt(sw, 8.0 * 8.0, s, slope);
  EXPECT_EQ(s, 0.0);
  double previous = 1;
  for (double r = 7.0; r <= 8.0; r += 0.01) {
    SwitchAt(sw, r * r, s, slope);
    // previous starts at 1, so the first pass also checks that the switch never exceeds one.
    EXPECT_LE(s, previous);
    EXPECT_LE(slope, 0.0);
    double up, down, ignored;
    SwitchAt(sw, (r + 1e-6) * (r + 1e-6), up, ignored);
    SwitchAt(sw, (r - 1e-6) * (r - 1e-6), down, ignored);
    // The slope that SwitchAt returns is the derivative divided by r, which spares the caller a
    // square root when it multiplies by dx, dy and dz. Multiplying by r gives the plain derivative
    // that the central difference approximates.
    EXPECT_NEAR(slope * r, (up - down) / 2e-6, 1e-5) << r;
    previous = s;
  }
  SwitchAt(sw, 7.5 * 7.5, s, slope);
  EXPECT_GT(s, 0.4);
  EXPECT_LT(s, 0.6);
  // A fall from 1 to 0 over 1 angstrom has a mean derivative of -1, which divided by r = 7.5 is
  // -0.133; a smooth switch is steeper than its mean in the middle.
  EXPECT_LT(slope, -0.1);
}

// Parameters of a single pair. Charges is handed to PairBatchGradient as its own flag, separate
// from QQ, so the case without charges runs with the flag off.
struct TPairCase {
  const char* Name;
  float RStar, Eps, QQ;
  bool Charges;
};

class SwitchedPair : public testing::TestWithParam<TPairCase> {};

// One pair pulled apart along x through the switching range: the energy and its slope are
// continuous, the slope matches the energy's differences, and nothing is left beyond Off.
// The well distances keep rho = 2, where the repulsion is cut, below the range.
TEST_P(SwitchedPair, EnergyAndGradientAreContinuousAndVanishBeyondTheCutoff) {
  const TPairCase& c = GetParam();
  TPairBatch b;
  // Room is made first, because Add writes to a given index, here 0, and does not append.
  b.Resize(1);
  b.Add(0, 1, 2, c.RStar, c.Eps, c.QQ);
  const TPairSwitch sw{6.5, 8};
  // Evaluates the pair at distance r and returns its whole energy; slope receives the derivative
  // with respect to r, which is the x gradient of atom 2 because only that atom moves.
  auto at = [&](double r, double& slope) {
    const double x[9] = {0, 0, 0, 0, 0, 0, r, 0, 0};
    // The gradient is cleared for each call, so nothing from the previous distance can reach
    // slope.
    double g[9] = {}, v, q;
    PairBatchGradient(b, x, g, c.Charges, sw, v, q);
    slope = g[6];
    // The energy depends on the distance alone, so the two atoms must get equal and opposite
    // gradients.
    EXPECT_DOUBLE_EQ(g[3], -g[6]);
    return v + q;
  };
  std::vector<double> r, e, slope;
  // Runs from below the start of the switch at 6.5 to beyond its end at 8, so both joins are
  // crossed.
  for (double d = 6.0; d < 9; d += 1e-3) {
    double s;
    r.push_back(d);
    e.push_back(at(d, s));
    slope.push_back(s);
  }
  double largest = 0;
  // The steepest slope sets the scale of the tolerances below, as the three pairs differ widely in
  // strength.
  for (const double s : slope) largest = std::max(largest, std::fabs(s));
  // With a largest slope of zero the tolerances would be zero and a pair without any energy would
  // pass.
  ASSERT_GT(largest, 0.0);
  for (std::size_t k = 1; k < r.size(); ++k) {
    // Steps of 0.001 angstrom: no jump in the energy, nor in its slope.
    EXPECT_NEAR(e[k], e[k - 1], 2e-3 * largest) << r[k];
    // A jump in slope at either end of the switch would disturb the optimiser, whose curvature
    // estimates come from gradient differences.
    EXPECT_NEAR(slope[k], slope[k - 1], 0.02 * largest) << r[k];
    double ignored;
    const double numeric = (at(r[k] + 1e-6, ignored) - at(r[k] - 1e-6, ignored)) / 2e-6;
    EXPECT_NEAR(slope[k], numeric, 1e-5 + 1e-5 * std::fabs(slope[k])) << r[k];
    // Exact zeros are required here, not small values: a pair dropped from the list must leave no
    // trace in the energy.
    if (r[k] >= 8) {
      EXPECT_EQ(e[k], 0.0);
      EXPECT_EQ(slope[k], 0.0);
    }
  }
}

// Twice the well distance is 5.8 for 2.9 and 5.6 for 2.8, both under the 6.0 where the walk
// begins.
INSTANTIATE_TEST_SUITE_P(Pairs, SwitchedPair,
                         testing::Values(TPairCase{"van der Waals", 2.9f, 0.1f, 0, false},
                                         TPairCase{"attracting charges", 2.9f, 0.0f, -40, true},
                                         TPairCase{"repelling charges with a well", 2.8f, 0.05f, 25, true}),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores only, so the
                           // blanks are replaced.
                           std::string n = info.param.Name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

// --- the cell pair list --------------------------------------------------------------------

TEST(CellPairList, FindsThePairsAllPairsWould) {
  // Compares the cell list with a plain double loop over the same 600 random points. Ineligible
  // atoms and exclusions are mixed in, so the filters are tested together with the grid.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> place(-15, 15);
  const int n = 600;
  std::vector<double> x(3 * (n + 1));
  std::vector<char> eligible(n + 1, 1);
  std::vector<std::vector<int>> excluded(n + 1);
  for (int i = 1; i <= n; ++i) {
    // The factor 0.5 makes a flat box of 30 x 30 x 15, so the grid gets a different number of
    // cells along z.
    x[3 * i] = place(random), x[3 * i + 1] = place(random), x[3 * i + 2] = 0.5 * place(random);
    // Atoms 17, 34 and so on, 35 in all, must not appear in any pair.
    eligible[i] = i % 17 != 0;
    // Entered on both sides: atom 3 lists 2 and atom 2 lists 3. The pair must still be dropped
    // just once, without harm.
    if (i > 1 && i % 3 == 0) excluded[i].push_back(i - 1), excluded[i - 1].push_back(i);
    if (i > 5 && i % 5 == 0) excluded[i - 5].push_back(i);  // listed on one side only
  }
  // Looks in both lists, because an exclusion entered for one atom of a pair counts for the pair.
  auto isExcluded = [&](int i, int j) {
    return std::count(excluded[i].begin(), excluded[i].end(), j) +
               std::count(excluded[j].begin(), excluded[j].end(), i) >
           0;
  };
  // The cut-off of 40 reaches 41 angstrom, more than every side of the box, so the grid has to
  // cope with very few cells.
  for (const double cutoff : {2.5, 6.0, 8.0, 40.0}) {
    TCellPairList list;
    list.Prepare(n, eligible, excluded, cutoff, 1.0);
    std::vector<int> first, second;
    list.Build(x.data(), first, second);
    std::set<std::pair<int, int>> found, expected;
    for (std::size_t k = 0; k < first.size(); ++k) {
      // The smaller number comes first in each pair, which lets the sets be compared directly.
      EXPECT_LT(first[k], second[k]);
      found.insert({first[k], second[k]});
    }
    // A set drops repeats, so a difference in size shows a pair counted twice, whose energy would
    // count twice too.
    EXPECT_EQ(found.size(), first.size()) << "a pair listed twice";
    // The list must hold pairs up to the cut-off plus the skin, so it stays complete while atoms
    // move a little.
    const double reach2 = (cutoff + 1.0) * (cutoff + 1.0);
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        const double dx = x[3 * i] - x[3 * j], dy = x[3 * i + 1] - x[3 * j + 1],
                     dz = x[3 * i + 2] - x[3 * j + 2];
        if (eligible[i] && eligible[j] && dx * dx + dy * dy + dz * dz < reach2 && !isExcluded(i, j))
          expected.insert({i, j});
      }
    EXPECT_EQ(found, expected) << "cut-off " << cutoff;
    EXPECT_GT(expected.size(), 50u);
  }
}

// Atoms astronomically far apart (a broken file, an exploded run) get a coarse grid, not
// an overflowing cell count; the near pair is still found.
TEST(CellPairList, AtomsFarApartStillPair) {
  // Slot 0, then atom 1 at the origin, atom 2 at 1.5 angstrom and atom 3 at 1e300. The square of
  // 1e300 overflows to infinity, which is simply not below the reach.
  std::vector<double> x = {0, 0, 0, 0, 0, 0, 1.5, 0, 0, 1e300, -1e300, 1e20};
  TCellPairList list;
  // The exclusions are empty, with no entry per atom, and Prepare has to accept that.
  list.Prepare(3, {0, 1, 1, 1}, {}, 8, 1.0);
  std::vector<int> first, second;
  list.Build(x.data(), first, second);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], 1);
  EXPECT_EQ(second[0], 2);
}

// Half the skin is the limit because two atoms may approach each other: each moving 0.5 closes a
// gap of 1.0, the whole skin. Below that no unlisted pair can have come within the cut-off.
TEST(CellPairList, IsRebuiltOnlyWhenAnAtomHasMovedHalfTheSkin) {
  std::vector<double> x = {0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0};
  TCellPairList list;
  list.Prepare(3, {0, 1, 1, 1}, {}, 8, 1.0);
  // Nothing has been built yet, so the list must ask for it.
  EXPECT_TRUE(list.NeedsRebuild(x.data()));
  std::vector<int> first, second;
  list.Build(x.data(), first, second);
  EXPECT_EQ(first.size(), 3u);
  EXPECT_FALSE(list.NeedsRebuild(x.data()));
  // Index 10 is the y of atom 3. It stands 0.49 from its place at the last build, just under the
  // limit of 0.5.
  x[10] += 0.49;
  EXPECT_FALSE(list.NeedsRebuild(x.data()));
  // The distance counts from the last build, not from the last check: 0.49 + 0.02 = 0.51 is over
  // the limit, though this step alone is tiny.
  x[10] += 0.02;
  EXPECT_TRUE(list.NeedsRebuild(x.data()));
  list.Build(x.data(), first, second);
  // Build has taken the present positions as its new reference.
  EXPECT_FALSE(list.NeedsRebuild(x.data()));
  EXPECT_EQ(list.Builds, 2);
}

// --- the optimiser -------------------------------------------------------------------------

// The extended Rosenbrock function, minimum 0 at (1, 1, ..., 1).
double Rosenbrock(const std::vector<double>& x, std::vector<double>& g) {
  // Takes the variables in pairs. At (-1.2, 1), a = 2.2 and b = -0.44, so f = 4.84 + 19.36 = 24.2
  // and the gradient is (-215.6, -88).
  double f = 0;
  // The gradient is summed up with += below, so old values must go first. The size of g is left
  // alone: the caller has to supply it.
  std::fill(g.begin(), g.end(), 0.0);
  for (std::size_t k = 0; k + 1 < x.size(); k += 2) {
    const double a = 1 - x[k], b = x[k + 1] - x[k] * x[k];
    f += a * a + 100 * b * b;
    g[k] += -2 * a - 400 * b * x[k];
    g[k + 1] += 200 * b;
  }
  return f;
}

TEST(Lbfgs, FindsTheMinimumOfRosenbrocksFunction) {
  // A memory of 1 is the smallest history, where each direction rests on a single earlier step;
  // the larger ones exercise the full history.
  for (const int memory : {1, 5, 10}) {
    TLbfgs lbfgs(Rosenbrock, {.Memory = memory, .MaxMove = 0.5, .MaxLineSearchTrials = 20});
    std::vector<double> start(20);
    // The usual starting point (-1.2, 1) in each of the ten pairs, so the function starts at 242.
    for (std::size_t k = 0; k < start.size(); ++k) start[k] = k % 2 ? 1.0 : -1.2;
    ASSERT_EQ(lbfgs.Start(start), TLbfgs::lsMoved);
    double previous = lbfgs.Value();
    int steps = 0;
    // Stops at a tiny gradient or after 2000 steps, so an optimiser that makes no headway fails
    // the checks below instead of hanging.
    while (RmsOf(lbfgs.Gradient(), start.size()) > 1e-8 && steps < 2000) {
      if (lbfgs.Iterate() != TLbfgs::lsMoved) break;
      // An accepted step may never raise the value.
      EXPECT_LE(lbfgs.Value(), previous);
      previous = lbfgs.Value();
      ++steps;
    }
    EXPECT_LT(lbfgs.Value(), 1e-12) << "memory " << memory;
    for (const double v : lbfgs.X()) EXPECT_NEAR(v, 1.0, 1e-5);
  }
}

// A function that is infinite beyond a wall: steps into it are shortened, never taken.
TEST(Lbfgs, ShortensStepsThatMeetANonFiniteValue) {
  auto walled = [](const std::vector<double>& x, std::vector<double>& g) {
    // Leaves without setting g, so the optimiser must not use the gradient of a point whose value
    // is not finite.
    if (x[0] > 2.0) return HUGE_VAL;
    g[0] = 2 * (x[0] - 1.9);
    return (x[0] - 1.9) * (x[0] - 1.9);
  };
  // A MaxMove of 100 lets a step from -50 run past the wall, which is only 52 away.
  TLbfgs lbfgs(walled, {.Memory = 4, .MaxMove = 100, .MaxLineSearchTrials = 30});
  ASSERT_EQ(lbfgs.Start({-50.0}), TLbfgs::lsMoved);
  for (int k = 0; k < 50 && std::fabs(lbfgs.Gradient()[0]) > 1e-9; ++k)
    ASSERT_EQ(lbfgs.Iterate(), TLbfgs::lsMoved);
  EXPECT_NEAR(lbfgs.X()[0], 1.9, 1e-6);
  // A start beyond the wall has no finite point to fall back on, so Start itself must report it.
  EXPECT_EQ(TLbfgs(walled).Start({3.0}), TLbfgs::lsNonFinite);
}

// --- whole runs ----------------------------------------------------------------------------

struct TRunResult {
  // RunOn fills these by position, so their order matters.
  double Energy;  // over all pairs
  double Rms;
  TMinimiserEnd End;
  int Cycles, Reports;
};

// Runs one molecule with one method and copies out the figures, since the minimiser is gone on
// return.
TRunResult RunOn(const std::string& name, TMinimiserMethod method) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, name);
  TMinimiserSettings s;
  s.Method = method;
  TSetUp u(a, s);
  EXPECT_FALSE(u.M.Error);
  int reports = 0;
  TTestReporter reporter;
  reporter.Progress = [&](TMinimiser&) {
    ++reports;
    // False lets the run go on; true would stop it.
    return false;
  };
  u.M.Run(reporter);
  std::vector<double> g;
  // Evaluates the final atoms with the same function for both methods, so the energies are
  // comparable and the search gets a gradient as well.
  const double energy = u.M.EnergyAndGradient(u.M.System().Coordinates(), g);
  // The count leaves out the three numbers of the unused slot 0, which would make the mean too
  // small.
  return {energy, RmsOf(g, g.size() - 3), u.M.End, u.M.Cycle, reports};
}

class LbfgsRun : public testing::TestWithParam<const char*> {};

TEST_P(LbfgsRun, ReachesTheSearchEnergyWithASmallGradient) {
  const TRunResult search = RunOn(GetParam(), mmSearch);
  const TRunResult lbfgs = RunOn(GetParam(), mmLbfgs);
  EXPECT_EQ(lbfgs.End, meConverged);
  // An RMS gradient of 0.1 kcal/mol/angstrom leaves some hundredths of a kcal/mol in the
  // soft modes (the dipeptide's torsions and its N-H...O contact: 0.07); the search stops
  // when a cycle gains less than 0.01.
  EXPECT_LE(lbfgs.Energy, search.Energy + 0.1);
  EXPECT_LE(lbfgs.Rms, LbfgsGradientGoal);
  // One report comes before the first cycle and one after each cycle.
  EXPECT_EQ(lbfgs.Reports, lbfgs.Cycles + 1);
}

INSTANTIATE_TEST_SUITE_P(Molecules, LbfgsRun,
                         testing::Values("ethane.start.mol", "cyclohexane.start.mol", "butadiene.start.mol",
                                         "acetic_acid.start.mol", "ala_dipeptide.start.mol",
                                         "caffeine.start.mol", "chlorobenzene.start.mol"));

// The energy a run ends with is the energy of its result evaluated afresh, though atoms
// crossed the cut-off on the way (a 3 angstrom cut-off with a thin skin: many rebuilds).
TEST(MinimiserResult, EnergyIsTheResultsEnergyForBothMethods) {
  for (const TMinimiserMethod method : {mmSearch, mmLbfgs}) {
    TAtoms a{ShippedFig()};
    LoadDistorted(a, "ala_dipeptide.start.mol");
    TMinimiserSettings s;
    s.Method = method;
    // The skin of 0.05 makes a list stale once an atom has moved 0.025 angstrom, less than many of
    // the distortions above.
    s.AllPairsUpTo = 0, s.PairCutoff = 3.0, s.SwitchStart = 2.5, s.PairSkin = 0.05;
    TSetUp u(a, s);
    ASSERT_FALSE(u.M.Error);
    u.M.Run();
    EXPECT_EQ(u.M.End, meConverged) << method;
    // Without rebuilds during the run, the energy check below would not test pairs that enter or
    // leave the list.
    EXPECT_GT(u.M.EnergyEvaluator().PairListBuilds(), 2) << method;
    // The result must be in the atoms before the new minimiser is set up from them, with the same
    // settings and so the same energy function.
    WriteMinimisedAtoms(a, u.M);
    TSetUp fresh(a, s);
    ASSERT_FALSE(fresh.M.Error);
    EXPECT_NEAR(fresh.M.StartingEnergy(), u.M.TotalEnergy, 1e-3) << method;
  }
}

// Two waters on one spot: no move lowers the energy, and that is no minimum.
TEST(MinimiserResult, AtomsOnEachOtherAreStuckNotConverged) {
  for (const TMinimiserMethod method : {mmSearch, mmLbfgs}) {
    TAtoms a{ShippedFig()};
    LoadMolecule(a, "water.mol");
    for (int i = 1; i <= 3; ++i) {                              // the second water on the first
      const TAtomRec w = a.Atoms[static_cast<std::size_t>(i)];  // a copy: Atom appends
      Atom(a, w.X, w.Y, w.Z, w.Element, w.AtomType);
    }
    // The copies are atoms 4 to 6; these bonds join them into a molecule of their own, so the two
    // waters meet as unbonded pairs.
    a.AppendBond(4, 5, 0);
    a.AppendBond(4, 6, 0);
    TMinimiserSettings s;
    s.Method = method;
    TSetUp u(a, s);
    ASSERT_FALSE(u.M.Error);
    u.M.Run();
    EXPECT_EQ(u.M.End, meStuck) << method << " ended with " << u.M.End << " at " << u.M.TotalEnergy;
    EXPECT_GT(u.M.TotalEnergy, StuckEnergyPerAtom * 6);
    // Must be exactly one message, and the test stops here otherwise, as the next line reads the
    // first.
    ASSERT_EQ(u.Host.Messages.size(), 1u) << method;
    EXPECT_NE(u.Host.Messages[0].Text.find("far from a minimum"), std::string::npos);
  }
}

// Checks the choice twice: a small molecule with each setting, then a large model where only the
// explicit search keeps L-BFGS away.
TEST(LbfgsMethod, AutomaticTakesLbfgsForLargeModelsOnly) {
  TAtoms small{ShippedFig()};
  LoadMolecule(small, "caffeine.start.mol");
  struct {
    TMinimiserMethod Method;
    bool Lbfgs;
  } const cases[] = {{mmAutomatic, false}, {mmSearch, false}, {mmLbfgs, true}};
  for (const auto& c : cases) {
    TMinimiserSettings s;
    s.Method = c.Method;
    TSetUp u(small, s);
    EXPECT_EQ(u.M.UsesLbfgs(), c.Lbfgs) << c.Method;
  }
  // Copies of caffeine side by side up to LbfgsFromAtoms atoms.
  TAtoms large{ShippedFig()};
  // Adds whole molecules, so the count may end somewhat above the threshold but never below it.
  while (large.AtomCount < LbfgsFromAtoms) {
    const int first = large.AtomCount;
    for (int i = 1; i <= small.AtomCount; ++i) {
      const int k = large.AppendAtom();
      large.Atoms[k] = small.Atoms[i];
      // The number of atoms before this copy gives its place in the row: the first copy stays put,
      // the fourth moves by 60 angstrom. The division is exact, as whole copies were added.
      large.Atoms[k].X += 20.0 * (first / small.AtomCount);
    }
    for (int b = 1; b <= small.BondCount; ++b)
      large.AppendBond(first + small.Bonds[b].Atom1, first + small.Bonds[b].Atom2, small.Bonds[b].Order);
  }
  TSetUp u(large);
  EXPECT_TRUE(u.M.UsesLbfgs());
  TMinimiserSettings s;
  s.Method = mmSearch;
  TSetUp searched(large, s);
  EXPECT_FALSE(searched.M.UsesLbfgs());
}

// A stored number outside 0 to 2, such as 7 or -1, must fall back to the automatic choice.
TEST(LbfgsMethod, ComesFromThePreferences) {
  const struct {
    int Stored;
    TMinimiserMethod Method;
  } cases[] = {{0, mmAutomatic}, {1, mmSearch}, {2, mmLbfgs}, {7, mmAutomatic}, {-1, mmAutomatic}};
  for (const auto& c : cases) {
    TAppPreferences p;
    p.MinimiserMethod = c.Stored;
    EXPECT_EQ(MinimiserSettingsFrom(p).Method, c.Method) << c.Stored;
  }
}

struct TLbfgsLimitCase {
  const char* Name;
  // Reports are counted from 1, so a 0 in a report field means that the event never happens; an
  // IterationLimit of 0 sets no limit in these cases.
  int StopAtReport, TerminateAtReport, IterationLimit, SwitchOffVdwAtReport;
  TMinimiserEnd End;
  int Cycles;
};

class LbfgsLimits : public testing::TestWithParam<TLbfgsLimitCase> {};

TEST_P(LbfgsLimits, EndTheRunWhereTheyShould) {
  const TLbfgsLimitCase& c = GetParam();
  TAtoms a{ShippedFig()};
  LoadDistorted(a, "caffeine.start.mol");
  TMinimiserSettings s;
  s.Method = mmLbfgs;
  s.IterationLimit = c.IterationLimit;
  TSetUp u(a, s);
  int reports = 0;
  std::vector<double> energies;
  TTestReporter reporter;
  // Plays the user during the run: it can ask for termination, change the energy function or stop,
  // each at a chosen report.
  reporter.Progress = [&](TMinimiser& m) {
    ++reports;
    energies.push_back(m.CycleEnergy);
    // Unlike a return of true, this ends the run as terminated, and Finished is then not called.
    if (reports == c.TerminateAtReport) m.TerminateRequest = true;
    if (reports == c.SwitchOffVdwAtReport) m.Settings.VdwCalc = false;
    return reports == c.StopAtReport;
  };
  // A copy taken before the run, to show afterwards that the atoms moved.
  const std::vector<double> start = u.M.System().Coordinates();
  u.M.Run(reporter);
  EXPECT_EQ(u.M.End, c.End);
  EXPECT_EQ(u.M.Cycle, c.Cycles);
  EXPECT_EQ(reporter.Finished, c.End == meTerminated ? 0 : 1);
  EXPECT_EQ(reports, c.Cycles + 1);
  // The energy falls from report to report while the function stays the same.
  for (std::size_t k = 1; k < energies.size(); ++k)
    if (static_cast<int>(k) != c.SwitchOffVdwAtReport) {
      // Entry k belongs to report k + 1. With the switch at report 2, entry 2 is the first without
      // van der Waals energy; comparing it with entry 1 would compare two functions, so that k is
      // skipped.
      EXPECT_LE(energies[k], energies[k - 1]) << k;
    }
  // The atoms hold the point of the last report, with its energy.
  std::vector<double> g;
  // Saved first, so the fresh evaluation cannot change the figure it is compared with.
  const double total = u.M.TotalEnergy;
  EXPECT_NEAR(u.M.EnergyAndGradient(u.M.System().Coordinates(), g), total, 1e-9 * std::fabs(total));
  if (c.Cycles > 0) {
    EXPECT_NE(u.M.System().Coordinates(), start);
  }
  if (c.SwitchOffVdwAtReport) {
    // The evaluation just above ran with the term off and must have cleared its part, not left the
    // old value.
    EXPECT_EQ(u.M.VdwEnergy, 0.0);
  }
}

// Report 1 is the starting point, so stopping at report 3 gives 2 cycles, stopping at report 1
// gives none, and terminating at report 2 gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, LbfgsLimits,
                         testing::Values(TLbfgsLimitCase{"stop after cycle 2", 3, 0, 0, 0, meStopped, 2},
                                         TLbfgsLimitCase{"stop at once", 1, 0, 0, 0, meStopped, 0},
                                         TLbfgsLimitCase{"terminate", 0, 2, 0, 0, meTerminated, 1},
                                         TLbfgsLimitCase{"limit", 0, 0, 3, 0, meIterationLimit, 3},
                                         TLbfgsLimitCase{"switch off vdW", 0, 0, 4, 2, meIterationLimit, 4}),
                         [](const auto& info) {
                           std::string n = info.param.Name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

}  // namespace
