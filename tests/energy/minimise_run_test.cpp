// Whole minimiser runs: the energy never rises from cycle to cycle and converges, the
// stop, terminate and iteration limits end a run, a non-finite energy never reaches the
// coordinates, bond optimisation moves only that bond's degrees of freedom, set-up
// failures, and handing the result back.

#include "energy/minimisedatoms.h"
#include "energy/minimiser.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/host.h"
#include "energy/minimisefixtures.h"
#include "energy/typing.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

// A minimiser over a model, recording the cycle energies it reports.
struct TRun {
  TScriptedHost Host;
  TMinimiser M;
  std::vector<double> Reported;
  TTestReporter Reporter;
  TRun(const TAtoms& a, const TMinimiserSettings& s = {}, TForceFieldFile& forceField = FixtureForceField())
      : M(s, Host) {
    M.Setup(a, false, forceField);
    Reporter.Progress = [this](TMinimiser& m) {
      Reported.push_back(m.CycleEnergy);
      return false;
    };
  }
  void Run() { M.Run(Reporter); }
  int Finished() const { return Reporter.Finished; }
};

double Length(const TMinimiser& m, int b) {
  const TMinAtom &p = m.System().Atoms[m.System().Bonds[b].Atom1],
                 &q = m.System().Atoms[m.System().Bonds[b].Atom2];
  return std::sqrt((p.X - q.X) * (p.X - q.X) + (p.Y - q.Y) * (p.Y - q.Y) + (p.Z - q.Z) * (p.Z - q.Z));
}

class MinimiserRun : public testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(MinimiserRun, EnergyFallsEveryCycleAndConverges) {
  const auto [name, spacehunt] = GetParam();
  TAtoms a{ShippedFig()};
  LoadMolecule(a, name);
  TMinimiserSettings s;
  s.Spacehunt = spacehunt;
  TRun r(a, s);
  ASSERT_FALSE(r.M.Error);
  r.Run();
  EXPECT_EQ(r.M.End, meConverged);
  EXPECT_EQ(r.Finished(), 1);
  ASSERT_EQ(static_cast<int>(r.Reported.size()), r.M.Cycle + 1);  // cycle 0 and every cycle
  for (std::size_t k = 1; k < r.Reported.size(); ++k)
    EXPECT_LE(r.Reported[k], r.Reported[k - 1] + 1e-6 * std::max(1.0, std::fabs(r.Reported[k - 1])))
        << "cycle " << k;
  const std::size_t last = r.Reported.size() - 1;
  EXPECT_LE(std::fabs(r.Reported[last] - r.Reported[last - 1]), s.ConvergenceCriterion);
  EXPECT_LT(r.Reported[last], r.Reported[0]);
  // The geometry settled: bonds with parameters from the file sit near their ideal length.
  for (int b = 1; b <= r.M.System().BondCount(); ++b)
    if (r.M.System().Bonds[b].Known) {
      EXPECT_NEAR(Length(r.M, b), r.M.System().Bonds[b].R0, 0.03) << name << " bond " << b;
    }
  // The reported energy is the energy of the returned coordinates.
  TAtoms copy{ShippedFig()};
  AppendMinimisedAtoms(copy, r.M);
  copy.SetFlags(afMark);
  TRun again(copy, s);
  EXPECT_NEAR(SearchParts(again.M).Total, r.M.CycleEnergy, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Molecules, MinimiserRun,
                         testing::Combine(testing::Values("ethane.start.mol", "cyclohexane.start.mol",
                                                          "butadiene.start.mol", "acetic_acid.start.mol",
                                                          "ala_dipeptide.start.mol"),
                                          testing::Bool()));

TEST(MinimiserRun, AMinimalMoleculeConvergesInOneCycle) {
  TAtoms a{ShippedFig()};
  Atom(a, 0, 0, 0, 6, 1);
  Atom(a, 1.53, 0, 0, 6, 1);
  a.AppendBond(1, 2, 0);
  TRun r(a);
  r.Run();
  EXPECT_EQ(r.M.End, meConverged);
  EXPECT_EQ(r.M.Cycle, 1);
  EXPECT_NEAR(Length(r.M, 1), 1.53, 1e-4);
}

struct TLimitCase {
  const char* Name;
  int StopAtReport;       // set the stop flag in this report (0 = never)
  int TerminateAtReport;  // set the terminate request in this report
  int IterationLimit;
  TMinimiserEnd End;
  int Cycles;
  int Finished;
};
class MinimiserLimits : public testing::TestWithParam<TLimitCase> {};

TEST_P(MinimiserLimits, EndTheRunWhereTheyShould) {
  const TLimitCase& c = GetParam();
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ala_dipeptide.start.mol");
  TMinimiserSettings s;
  s.IterationLimit = c.IterationLimit;
  s.ConvergenceCriterion = 1e-9;
  TRun r(a, s);
  int reports = 0;
  r.Reporter.Progress = [&](TMinimiser& m) {
    ++reports;
    if (reports == c.TerminateAtReport) m.TerminateRequest = true;
    return reports == c.StopAtReport;
  };
  r.Run();
  EXPECT_EQ(r.M.End, c.End);
  EXPECT_EQ(r.M.Cycle, c.Cycles);
  EXPECT_EQ(r.Finished(), c.Finished);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinimiserLimits,
                         testing::Values(TLimitCase{"stop after cycle 2", 3, 0, 0, meStopped, 2, 1},
                                         TLimitCase{"stop at once", 1, 0, 0, meStopped, 0, 1},
                                         TLimitCase{"terminate", 0, 2, 0, meTerminated, 1, 0},
                                         TLimitCase{"limit", 0, 0, 3, meIterationLimit, 3, 1}));

std::vector<double> Coordinates(const TMinimiser& m) {
  std::vector<double> c;
  for (int i = 1; i <= m.System().AtomCount(); ++i)
    c.insert(c.end(), {m.System().Atoms[i].X, m.System().Atoms[i].Y, m.System().Atoms[i].Z});
  return c;
}

TEST(MinimiserNonFinite, AStartEnergyThatIsNotANumberMovesNothing) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  a.Atoms[5].X = std::nan("");
  TRun r(a);
  const std::vector<double> before = Coordinates(r.M);
  r.Run();
  EXPECT_EQ(r.M.End, meNonFinite);
  EXPECT_EQ(r.M.Cycle, 0);
  EXPECT_TRUE(r.Reported.empty());  // no report of a meaningless energy
  const std::vector<double> after = Coordinates(r.M);
  for (std::size_t k = 0; k < before.size(); ++k)
    if (!std::isnan(before[k])) {
      EXPECT_EQ(after[k], before[k]) << k;
    }
  ASSERT_EQ(r.Host.Messages.size(), 1u);
  EXPECT_NE(r.Host.Messages[0].Text.find("finite number"), std::string::npos);
  EXPECT_EQ(r.Finished(), 1);
}

TEST(MinimiserNonFinite, AnInfiniteProbeDuringARunLeavesTheCoordinates) {
  // A C-C force constant beyond single precision; the bond term starts switched off and
  // is switched on in the first report, so the first probe of cycle 1 is infinite.
  std::string text = ReadWholeFile(Fixture());
  const std::string entry = "1  1  300.0 1.530";
  text.replace(text.find(entry), entry.size(), "1  1  1e39 1.530");
  TForceFieldFile file(WriteTempFile("ENERGY.FIG", text));
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  TMinimiserSettings s;
  s.BondsCalc = false;
  TRun r(a, s, file);
  ASSERT_FALSE(r.M.Error);
  r.Reporter.Progress = [&](TMinimiser& m) {
    r.Reported.push_back(m.CycleEnergy);
    m.Settings.BondsCalc = true;
    return false;
  };
  const std::vector<double> before = Coordinates(r.M);
  r.Run();
  EXPECT_EQ(r.M.End, meNonFinite);
  EXPECT_EQ(r.Reported.size(), 1u);
  EXPECT_EQ(Coordinates(r.M), before);  // the C-C bond is the first move of the cycle
  EXPECT_EQ(r.Host.Messages.size(), 1u);
}

TEST(MinimiserOptimise, MovesOnlyTheSideOfTheBond) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  TScriptedHost host;
  TMinimiser m({}, host);
  m.BondToOptimise = 1;  // C1-C2
  m.Setup(a, false, FixtureForceField());
  ASSERT_FALSE(m.Error);
  const double before = SearchParts(m).Total;
  m.Run();
  EXPECT_LE(m.Cycle, 10);
  EXPECT_NE(m.End, meNonFinite);
  EXPECT_LT(SearchParts(m).Total, before);
  // One methyl group moves (the side of the bond's first atom), the other stays.
  int moved = 0;
  for (int i = 1; i <= 8; ++i) {
    const bool same = m.System().Atoms[i].X == a.Atoms[i].X && m.System().Atoms[i].Y == a.Atoms[i].Y &&
                      m.System().Atoms[i].Z == a.Atoms[i].Z;
    moved += !same;
  }
  EXPECT_EQ(moved, 4);
}

TEST(MinimiserOptimise, ARingBondMovesItsTwoAtomsSingly) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "cyclohexane.start.mol");
  TScriptedHost host;
  TMinimiser m({}, host);
  m.BondToOptimise = 1;
  m.Setup(a, false, FixtureForceField());
  m.Run();
  const int a1 = m.System().Bonds[1].Atom1, a2 = m.System().Bonds[1].Atom2;
  for (int i = 1; i <= m.System().AtomCount(); ++i) {
    const bool same = m.System().Atoms[i].X == a.Atoms[i].X && m.System().Atoms[i].Y == a.Atoms[i].Y &&
                      m.System().Atoms[i].Z == a.Atoms[i].Z;
    EXPECT_EQ(same, i != a1 && i != a2) << i;
  }
}

// --- set-up failures ----------------------------------------------------------------------------

TEST(MinimiserSetup, FailuresSayWhy) {
  TAtoms lone{ShippedFig()};
  Atom(lone, 0, 0, 0, 6, 1);
  TScriptedHost host;
  {
    TMinimiser m({}, host);
    m.Setup(lone, false, FixtureForceField());
    EXPECT_TRUE(m.Error);
    EXPECT_EQ(m.SetupError, seNoBonds);
  }
  TAtoms ethane{ShippedFig()};
  LoadMolecule(ethane, "ethane.start.mol");
  {
    TMinimiser m({}, host);
    TForceFieldFile missing("/nonexistent/ENERGY.FIG");
    m.Setup(ethane, false, missing);
    EXPECT_EQ(m.SetupError, seEnergyFileOpen);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Text, "Error opening ENERGY.FIG - unable to proceed with minimization!");
  }
  {
    TMinimiser m({}, host);
    TForceFieldFile tooManyBonds(WriteTempFile("ENERGY.FIG", "201\n"));
    m.Setup(ethane, false, tooManyBonds);
    EXPECT_EQ(m.SetupError, seEnergyFileRead);
    EXPECT_EQ(host.Messages.size(), 1u);  // no message for a bad file
  }
  {
    TMinimiser m({}, host);
    m.BondToOptimise = 99;
    m.Setup(ethane, false, FixtureForceField());
    EXPECT_EQ(m.SetupError, seBondNotIncluded);
  }
}

TEST(MinimiserSetup, TakesOnlyMarkedLiveAtomsAndTheirBonds) {
  TAtoms a{ShippedFig()};
  LoadMolecule(a, "ethane.start.mol");
  a.Atoms[8].Flags = 0;                   // not marked
  a.Atoms[7].Flags = afMark | afDeleted;  // deleted
  TScriptedHost host;
  TMinimiser m({}, host);
  m.BondToOptimise = 7;  // C2-H8 in the model, now outside the set
  m.Setup(a, false, FixtureForceField());
  EXPECT_EQ(m.SetupError, seBondNotIncluded);
  TMinimiser full({}, host);
  full.BondToOptimise = 5;  // C2-H6: the fourth bond left, after the three on carbon 1
  full.Setup(a, false, FixtureForceField());
  ASSERT_FALSE(full.Error);
  EXPECT_EQ(full.System().AtomCount(), 6);
  EXPECT_EQ(full.System().BondCount(), 5);
  EXPECT_EQ(full.BondToOptimise, 5);
  EXPECT_EQ(full.System().Atoms[6].ModelAtom, 6);
}

// --- results ------------------------------------------------------------------------------------

TEST(MinimiserResult, AppendKeepsNamesAndShiftsBonds) {
  TAtoms a{ShippedFig()};
  Atom(a, 0, 0, 0, 6, -2);
  Atom(a, 1.4, 0, 0, 8, 11);
  a.AppendBond(1, 2, 2);
  a.Atoms[1].AtomName = "CA1 ";
  a.Atoms[2].AtomName = "OXT1";
  a.Atoms[2].ResidueCode = 'G';
  a.Atoms[2].ResidueNumber = 12;
  TScriptedHost host;
  TMinimiser m({}, host);
  m.Setup(a, false, FixtureForceField());
  ASSERT_FALSE(m.Error);
  m.Run();
  TAtoms target{ShippedFig()};
  Atom(target, 9, 9, 9, 1, 15);
  target.Atoms[1].DrawIndex = 5;
  AppendMinimisedAtoms(target, m);
  ASSERT_EQ(target.AtomCount, 3);
  ASSERT_EQ(target.BondCount, 1);
  EXPECT_EQ(target.Bonds[1].Atom1, 2);
  EXPECT_EQ(target.Bonds[1].Atom2, 3);
  EXPECT_EQ(target.Bonds[1].Order, 0);
  EXPECT_EQ(target.Atoms[3].AtomName, "OXT1");
  EXPECT_EQ(target.Atoms[3].ResidueCode, 'G');
  EXPECT_EQ(target.Atoms[3].ResidueNumber, 12);
  EXPECT_EQ(target.Atoms[2].AtomType, 2);  // the absolute type
  EXPECT_EQ(target.Atoms[3].Flags, 0);
  EXPECT_EQ(target.Atoms[3].SeqNumber, 3);
  EXPECT_NEAR(target.Atoms[3].Charge, -0.4, 1e-6);  // the C=O increment
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(target.Atoms[i].DrawIndex, i);
  EXPECT_NEAR(target.Distance(2, 3), 1.22, 0.01);

  // Back into the atoms the minimiser was made from.
  WriteMinimisedAtoms(a, m);
  EXPECT_EQ(a.Atoms[2].X, m.System().Atoms[2].X);
  EXPECT_EQ(a.Atoms[1].AtomType, -2);  // the model keeps its signed type
  EXPECT_EQ(a.Bonds[1].Order, 2);
}

}  // namespace
