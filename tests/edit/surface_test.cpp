// The Monte Carlo estimates of volume, surface area and slice area: honest statistics
// against true values (analytic for spheres, FreeSASA's areas and lattice-counted volumes
// for molecules), the union-surface rule, and the cell grid giving the literal loop's hits.

#include "edit/surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "document/openfile.h"
#include "model/elemdata.h"
#include "model/molecule.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double CarbonRadius = 1.70;  // the shipped radius of carbon

// Areas of the van der Waals surface (probe 0) and of the solvent-accessible surface
// (probe 1.4) by FreeSASA 2.1 (Lee & Richards, resolution 400) on the same spheres, as
// bench/surface_vs_freesasa.sh makes them.
constexpr double BenzeneArea = 103.73, UbiquitinArea = 7915.75, UbiquitinAccessibleArea = 4871.10;

using TMoleculePtr = std::shared_ptr<TMolecule>;

TMoleculePtr Load(const std::string& fixture) {
  auto m = std::make_shared<TMolecule>(ShippedFig());
  TScriptedHost host;
  TOpenOptions how;
  how.WriteRemarks = false;
  how.FindBonds = false;
  EXPECT_EQ(OpenModelFile(*m, TestDataFile(fixture), host, how), orOpened) << fixture;
  m->SetFlags(afMark);
  return m;
}

TMoleculePtr Atoms(const std::vector<std::array<double, 3>>& centres) {
  auto m = std::make_shared<TMolecule>(ShippedFig());
  for (const auto& c : centres) AddTestAtom(*m, c[0], c[1], c[2]);
  m->SetFlags(afMark);
  return m;
}

// The volume of the union of the spheres counted on a lattice of spacing h (points at
// cell centres), each sphere marking the points it holds.
double LatticeVolume(const TMolecule& m, double h) {
  double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
  for (int i = 1; i <= m.AtomCount; ++i) {
    const double r = m.Fig().ElementTable[m.Atoms[i].Element].Radius,
                 c[3] = {m.Atoms[i].X, m.Atoms[i].Y, m.Atoms[i].Z};
    for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], c[a] - r), hi[a] = std::max(hi[a], c[a] + r);
  }
  int n[3];
  for (int a = 0; a < 3; ++a) n[a] = static_cast<int>((hi[a] - lo[a]) / h) + 2;
  std::vector<bool> inside(static_cast<std::size_t>(n[0]) * n[1] * n[2]);
  for (int i = 1; i <= m.AtomCount; ++i) {
    const double r = m.Fig().ElementTable[m.Atoms[i].Element].Radius,
                 c[3] = {m.Atoms[i].X, m.Atoms[i].Y, m.Atoms[i].Z};
    int from[3], to[3];
    for (int a = 0; a < 3; ++a)
      from[a] = static_cast<int>((c[a] - r - lo[a]) / h),
      to[a] = static_cast<int>((c[a] + r - lo[a]) / h) + 1;
    for (int z = from[2]; z <= to[2]; ++z)
      for (int y = from[1]; y <= to[1]; ++y)
        for (int x = from[0]; x <= to[0]; ++x) {
          const double dx = lo[0] + (x + 0.5) * h - c[0], dy = lo[1] + (y + 0.5) * h - c[1],
                       dz = lo[2] + (z + 0.5) * h - c[2];
          if (dx * dx + dy * dy + dz * dz < r * r)
            inside[(static_cast<std::size_t>(z) * n[1] + y) * n[0] + x] = true;
        }
  }
  double count = 0;
  for (bool b : inside) count += b;
  return count * h * h * h;
}

using TEstimator = std::function<TEstimate(const TMolecule&, const TEstimateOptions&)>;
TEstimator Volume() {
  return [](const TMolecule& m, const TEstimateOptions& o) { return EstimateVolume(m, afMark, o); };
}
TEstimator Surface(double probe = 0) {
  return [probe](const TMolecule& m, TEstimateOptions o) {
    o.Probe = probe;
    return EstimateSurface(m, afMark, o);
  };
}
TEstimator Slice() {
  return [](const TMolecule& m, const TEstimateOptions& o) { return EstimateSlice(m, afMark, o); };
}

struct TRuns {
  int Covered = 0;  // runs whose two stated standard errors reach the true value
  double Mean = 0, MeanError = 0, MeanStatedError = 0;
};

// 200 seeded runs of the program's 10000 samples.
TRuns Repeat(const TMolecule& m, const TEstimator& estimate, double truth) {
  constexpr int Runs = 200;
  TRuns r;
  std::vector<double> values;
  for (int k = 0; k < Runs; ++k) {
    TEstimateOptions o;
    o.Seed = 1000 + static_cast<std::uint32_t>(k);
    const TEstimate e = estimate(m, o);
    const double stated = e.Value * e.ErrorPercent / 100;
    r.Covered += std::abs(e.Value - truth) <= 2 * stated;
    r.MeanStatedError += e.ErrorPercent / Runs;
    values.push_back(e.Value);
  }
  for (double v : values) r.Mean += v / Runs;
  double spread = 0;
  for (double v : values) spread += (v - r.Mean) * (v - r.Mean) / (Runs - 1);
  r.MeanError = std::sqrt(spread / Runs);
  return r;
}

struct TCase {
  const char* Name;
  std::function<TMoleculePtr()> Molecule;
  TEstimator Estimate;
  std::function<double(const TMolecule&)> Truth;
};

double Constant(double v, const TMolecule&) { return v; }

class HonestEstimates : public testing::TestWithParam<TCase> {};

// The true value lies within two stated standard errors in at least 90 % of runs, and
// the mean of the runs is unbiased within three of its own standard errors.
TEST_P(HonestEstimates, CoverTheTrueValue) {
  const TCase& c = GetParam();
  const TMoleculePtr molecule = c.Molecule();
  const TMolecule& m = *molecule;
  const double truth = c.Truth(m);
  const TRuns r = Repeat(m, c.Estimate, truth);
  EXPECT_GE(r.Covered, 180) << c.Name << ": true " << truth << ", mean " << r.Mean;
  EXPECT_NEAR(r.Mean, truth, 3 * r.MeanError) << c.Name;
}

using std::placeholders::_1;
const double R = CarbonRadius;
// Two carbons 2 A apart: each sphere loses a cap of height R - 1 to the other.
const double CapHeight = R - 1.0;

INSTANTIATE_TEST_SUITE_P(
    Surface, HonestEstimates,
    testing::Values(TCase{"one carbon: volume",
                          [] {
                            return Atoms({{0, 0, 0}});
                          },
                          Volume(), std::bind(Constant, 4.0 / 3 * Pi * R * R * R, _1)},
                    TCase{"one carbon: area",
                          [] {
                            return Atoms({{0, 0, 0}});
                          },
                          Surface(), std::bind(Constant, 4 * Pi * R * R, _1)},
                    TCase{"one carbon: slice",
                          [] {
                            return Atoms({{0, 0, 0}});
                          },
                          Slice(), std::bind(Constant, Pi* R* R, _1)},
                    TCase{"one carbon 1 A above the plane: slice",
                          [] {
                            return Atoms({{0.3, -0.2, 1.0}});
                          },
                          Slice(), std::bind(Constant, Pi*(R* R - 1.0), _1)},
                    TCase{"one carbon at negative coordinates: volume",
                          [] {
                            return Atoms({{-6, -7, -8}});
                          },
                          Volume(), std::bind(Constant, 4.0 / 3 * Pi * R * R * R, _1)},
                    TCase{"two overlapping carbons: area of the union",
                          [] {
                            return Atoms({{0, 0, 0}, {2, 0, 0}});
                          },
                          Surface(), std::bind(Constant, 2 * (4 * Pi * R * R - 2 * Pi * R * CapHeight), _1)},
                    TCase{"two overlapping carbons: volume of the union",
                          [] {
                            return Atoms({{0, 0, 0}, {2, 0, 0}});
                          },
                          Volume(),
                          std::bind(Constant,
                                    2 * (4.0 / 3 * Pi * R * R * R -
                                         Pi * CapHeight * CapHeight * (3 * R - CapHeight) / 3),
                                    _1)},
                    TCase{"benzene: area", [] { return Load("mol/benzene.mmff.mol"); }, Surface(),
                          std::bind(Constant, BenzeneArea, _1)},
                    TCase{"benzene: volume", [] { return Load("mol/benzene.mmff.mol"); }, Volume(),
                          [](const TMolecule& m) { return LatticeVolume(m, 0.05); }},
                    TCase{"ubiquitin: area", [] { return Load("pdb/1ubq.pdb"); }, Surface(),
                          std::bind(Constant, UbiquitinArea, _1)},
                    TCase{"ubiquitin: accessible area", [] { return Load("pdb/1ubq.pdb"); }, Surface(1.4),
                          std::bind(Constant, UbiquitinAccessibleArea, _1)},
                    TCase{"ubiquitin: volume", [] { return Load("pdb/1ubq.pdb"); }, Volume(),
                          [](const TMolecule& m) { return LatticeVolume(m, 0.25); }}),
    [](const testing::TestParamInfo<TCase>& info) {
      std::string name;
      for (const char* p = info.param.Name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// The cell grid answers every sample as trying every atom would.
TEST(Surface, CellsGiveTheHitsOfEveryAtom) {
  for (const TMoleculePtr& molecule :
       {Load("pdb/1ubq.pdb"), Load("mol/caffeine.mmff.mol"), Atoms({{0, 0, 0}})}) {
    const TMolecule& m = *molecule;
    for (const TEstimator& estimate : {Volume(), Surface(), Surface(1.4), Slice()})
      for (std::uint32_t seed : {1u, 2u, 3u}) {
        TEstimateOptions cells, every;
        cells.Seed = every.Seed = seed;
        cells.Samples = every.Samples = 20000;
        every.Lookup = TSphereLookup::EveryAtom;
        const TEstimate a = estimate(m, cells), b = estimate(m, every);
        EXPECT_GT(a.Hits, 0);
        EXPECT_EQ(a.Hits, b.Hits) << m.AtomCount << " atoms, seed " << seed;
        EXPECT_EQ(a.Value, b.Value);
      }
  }
}

// A point in one sphere's shell but inside another sphere is buried, not surface: two
// carbons 0.5 A apart have little more area than one.
TEST(Surface, BuriedShellsAreNotSurface) {
  TEstimateOptions o;
  o.Samples = 200000;
  const TEstimate two = EstimateSurface(*Atoms({{0, 0, 0}, {0.5, 0, 0}}), afMark, o);
  const double h = R - 0.25;
  EXPECT_NEAR(two.Value, 2 * (4 * Pi * R * R - 2 * Pi * R * h), 3 * two.Value * two.ErrorPercent / 100);
}

// Nothing taken, or nothing in the plane: 0 with error 0. Atoms are taken by the mask,
// never when deleted; a larger box (a molecule at negative coordinates keeps the origin
// in its box) costs precision, not truth.
TEST(Surface, EdgeCases) {
  const TMoleculePtr molecule = Atoms({{0, 0, 5}});
  TMolecule& m = *molecule;
  EXPECT_EQ(EstimateSlice(m, afMark).Hits, 0);
  EXPECT_EQ(EstimateSlice(m, afMark).ErrorPercent, 0);
  EXPECT_EQ(EstimateVolume(m, afSelected).Value, 0);
  m.Atoms[1].Flags |= afDeleted;
  EXPECT_EQ(EstimateSurface(m, afMark).Value, 0);
  const TEstimate atOrigin = EstimateVolume(*Atoms({{0, 0, 0}}), afMark);
  const TEstimate atNegative = EstimateVolume(*Atoms({{-6, -7, -8}}), afMark);
  EXPECT_GT(atNegative.ErrorPercent, atOrigin.ErrorPercent);
}

}  // namespace
