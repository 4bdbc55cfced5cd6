#include "document/ribbons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "document/model.h"
#include "document/openfile.h"
#include "document/viewsettings.h"
#include "edit/peptide.h"
#include "files/settingsstore.h"
#include "render/spline.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

namespace {

constexpr int Nitrogen = 7;

// A protein from the test data with the shipped view settings, in a 400 x 300 picture.
void OpenProtein(TModel& m, const char* file) {
  TMemorySettings factory;
  TAppPreferences app;
  ASSERT_EQ(LoadViewSettings(m, app, HomeDataFile("VEXAVIEW.FIG"), factory), 0);
  TSilentHost host;
  TOpenOptions how;
  how.WriteRemarks = false;
  ASSERT_EQ(OpenModelFile(m, TestDataFile(file), host, how), orOpened);
  m.SetViewport({0, 0, 400, 300});
  m.FitToWindow(afHidden);
}

std::string Name(const TModel& m, int atom) {
  std::string name = m.Atoms[atom].AtomName.Str();
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name;
}

// The backbone nitrogens in file order.
std::vector<int> BackboneNitrogens(const TModel& m) {
  std::vector<int> found;
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].Element == Nitrogen && Name(m, i).empty()) found.push_back(i);
  return found;
}

// The nitrogen of the ligand of twochains.pdb: the last atom that is one.
int LigandNitrogen(const TModel& m) {
  int last = 0;
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].Element == Nitrogen) last = i;
  return last;
}

void SelectOnly(TModel& m, std::initializer_list<int> atoms) {
  m.ClearFlags(afSelected);
  for (int a : atoms) m.Atoms[a].Flags |= afSelected;
}

// The deletion marks of every bond.
std::vector<int> DeletionMarks(const TModel& m) {
  std::vector<int> marks;
  for (int b = 1; b <= m.BondCount; ++b) marks.push_back(m.Bonds[b].Flags & (afDeleted | afDeletedEarlier));
  return marks;
}

// One pair per residue along each chain: an alpha carbon and its first heavy side-chain
// atom (the carbonyl carbon of a glycine), residue after residue, through prolines and
// the rings disulfide bridges close.
TEST(Ribbons, AChainRibbonPairsEveryResidueOfIt) {
  for (const char* file : {"pdb/1ubq.pdb", "pdb/1a0q.pdb"}) {
    TModel m{ShippedFig()};
    OpenProtein(m, file);
    // Marks that a definition must leave as they were: a bond deleted earlier, one now.
    m.Bonds[5].Flags |= afDeletedEarlier;
    m.Bonds[m.BondCount].Flags |= afDeleted;
    const std::vector<int> marks = DeletionMarks(m);
    TScriptedHost host;
    ASSERT_GT(DefineChainRibbons(m, host), 0) << file;
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_EQ(DeletionMarks(m), marks);
    EXPECT_EQ(m.CountFlagged(afSelected), 0);
    for (int r = 1; r <= m.RibbonCount; ++r) {
      const TSheet& s = m.Sheets[static_cast<std::size_t>(r)];
      ASSERT_EQ(s.PairCount, static_cast<int>(s.GuidePairs.size()));
      ASSERT_GT(s.PairCount, 10) << file << " ribbon " << r;
      for (int k = 0; k < s.PairCount; ++k) {
        const TGuidePair& p = s.GuidePairs[static_cast<std::size_t>(k)];
        ASSERT_EQ(Name(m, p.Anchor), "A") << file << " ribbon " << r << " pair " << k;
        const bool glycine = m.Atoms[p.Anchor].ResidueCode == 'G';
        EXPECT_EQ(Name(m, p.Partner), glycine ? "" : "B") << file << " pair " << k;
        if (k > 0) {
          EXPECT_EQ(m.Atoms[p.Anchor].ResidueNumber, m.Atoms[s.GuidePairs[k - 1].Anchor].ResidueNumber + 1)
              << file << " ribbon " << r << " pair " << k;
        }
        EXPECT_TRUE(m.Atoms[p.Anchor].Flags & afRibbon);
      }
      // The ends: the first alpha carbon and the nitrogen before it, outside the ribbon.
      EXPECT_EQ(s.FirstNitrogen, s.GuidePairs.front().Anchor);
      EXPECT_EQ(m.Atoms[s.FirstNeighbour].Element, Nitrogen);
      EXPECT_FALSE(m.Atoms[s.FirstNeighbour].Flags & afRibbon);
      EXPECT_EQ(s.LastNitrogen, s.GuidePairs.back().Anchor);
    }
  }
}

TEST(Ribbons, TheTwoNitrogenCommandNeedsTwoNitrogensOfOneChain) {
  TModel m{ShippedFig()};
  OpenProtein(m, "pdb/1ubq.pdb");
  const std::vector<int> n = BackboneNitrogens(m);
  int water = m.AtomCount;  // the last atom: a water oxygen, on its own
  ASSERT_NE(m.Atoms[water].Element, Nitrogen);
  const std::vector<int> marks = DeletionMarks(m);
  struct TCase {
    std::vector<int> Selected;
    const char* Message;
  };
  const TCase cases[] = {
      {{n[3]}, "Fewer than two atoms selected"},
      {{}, "Fewer than two atoms selected"},
      {{n[3], n[4], n[5]}, "More than two atoms selected"},
      {{n[3], n[3] + 1}, "Both atoms must be nitrogens"},
      {{n[3], water}, "Both atoms must be nitrogens"},
  };
  for (const TCase& c : cases) {
    m.ClearFlags(afSelected);
    for (int a : c.Selected) m.Atoms[a].Flags |= afSelected;
    TScriptedHost host;
    EXPECT_FALSE(DefineRibbon(m, host, true, false));
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Caption, "Ribbon calculation error");
    EXPECT_EQ(host.Messages[0].Text, c.Message);
    EXPECT_EQ(m.RibbonCount, 0);
    EXPECT_EQ(m.CountFlagged(afRibbon), 0);
    EXPECT_EQ(DeletionMarks(m), marks);
  }
  // A nitrogen of another molecule: a lone ammonia nitrogen added far away.
  const int lone = AddTestAtom(m, 90, 90, 90, Nitrogen);
  SelectOnly(m, {n[3], lone});
  TScriptedHost host;
  EXPECT_FALSE(DefineRibbon(m, host, true, false));
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text.rfind("Both atoms must be in same fragment: ", 0), 0u);
  EXPECT_NE(host.Messages[0].Text.find("Select two nitrogens, or the residues, of one chain"),
            std::string::npos);
}

// Select All over two chains and a ligand: the fragment and residue commands define a
// ribbon on each chain, whole, and leave the ligand (whose nitrogen is no residue's) alone.
TEST(Ribbons, SelectAllDefinesARibbonOnEachChain) {
  for (bool toFirstBreak : {false, true}) {
    TModel m{ShippedFig()};
    OpenProtein(m, "pdb/twochains.pdb");
    const std::vector<int> n = BackboneNitrogens(m);
    ASSERT_EQ(n.size(), 26u);  // 13 a chain
    m.SelectAll();
    TScriptedHost host;
    ASSERT_TRUE(DefineRibbon(m, host, false, toFirstBreak));
    EXPECT_TRUE(host.Messages.empty()) << host.Messages[0].Text;
    ASSERT_EQ(m.RibbonCount, 2);
    // Each as the same command makes it with only that chain selected.
    for (int k : {1, 2}) {
      TModel one{ShippedFig()};
      OpenProtein(one, "pdb/twochains.pdb");
      one.ClearFlags(afSelected);
      for (int i = k == 1 ? 1 : n[13]; i < (k == 1 ? n[13] : LigandNitrogen(one)); ++i)
        one.Atoms[i].Flags |= afSelected;
      ASSERT_TRUE(DefineRibbon(one, host, false, toFirstBreak));
      EXPECT_EQ(RibbonListLine(m, k), RibbonListLine(one, 1).replace(7, 1, std::to_string(k)));
    }
    EXPECT_LT(m.Sheets[1].GuidePairs.back().Anchor, n[13]);  // the first chain's
    EXPECT_GT(m.Sheets[2].GuidePairs.front().Anchor, n[13]);
    EXPECT_EQ(m.CountFlagged(afSelected), 0);
    EXPECT_EQ(m.Atoms[LigandNitrogen(m)].Flags & afRibbon, 0);
  }
}

// A selection holding no chain is told what to select, and stays selected.
TEST(Ribbons, ASelectionWithoutAChainSaysWhatToSelect) {
  TModel m{ShippedFig()};
  OpenProtein(m, "pdb/twochains.pdb");
  const std::vector<int> n = BackboneNitrogens(m);
  SelectOnly(m, {n[0], LigandNitrogen(m)});  // a chain's first nitrogen and the ligand's
  TScriptedHost host;
  EXPECT_FALSE(DefineRibbon(m, host, false, false));
  ASSERT_EQ(host.Messages.size(), 1u);
  EXPECT_EQ(host.Messages[0].Text, "No protein chain selected: select the residues of a chain.");
  EXPECT_EQ(m.CountFlagged(afSelected), 2);
}

// Two nitrogens one residue apart make one guide pair, which draws nothing; ten
// definitions fill the model, and an eleventh does nothing.
TEST(Ribbons, OneResidueMakesOnePairAndTheEleventhDefinitionNothing) {
  TModel m{ShippedFig()};
  OpenProtein(m, "pdb/1ubq.pdb");
  const std::vector<int> n = BackboneNitrogens(m);
  TScriptedHost host;
  SelectOnly(m, {n[5], n[6]});
  ASSERT_TRUE(DefineRibbon(m, host, true, false));
  EXPECT_EQ(m.Sheets[1].PairCount, 1);
  m.Buffer.FillImage(0);
  m.DrawScene();
  EXPECT_EQ(m.RibbonSlicesDrawn, 0);  // not shown yet
  m.ShowRibbons = true;
  m.DrawScene();
  EXPECT_EQ(m.RibbonSlicesDrawn, 0);  // one knot: no band

  for (int k = 2; k <= MaxRibbons; ++k) {
    SelectOnly(m, {n[static_cast<std::size_t>(10 + 3 * k)], n[static_cast<std::size_t>(12 + 3 * k)]});
    ASSERT_TRUE(DefineRibbon(m, host, true, false)) << k;
  }
  ASSERT_EQ(m.RibbonCount, MaxRibbons);
  SelectOnly(m, {n[60], n[65]});
  EXPECT_FALSE(DefineRibbon(m, host, true, false));
  EXPECT_EQ(m.RibbonCount, MaxRibbons);
  EXPECT_TRUE(host.Messages.empty());
  EXPECT_EQ(m.CountFlagged(afSelected), 2);  // the request left the selection alone
}

TEST(Ribbons, ChainTooShortForTheOtherCommands) {
  TModel m{ShippedFig()};
  OpenProtein(m, "pdb/1ubq.pdb");
  const std::vector<int> n = BackboneNitrogens(m);
  for (bool toFirstBreak : {false, true}) {
    SelectOnly(m, {n[7]});
    TScriptedHost host;
    EXPECT_FALSE(DefineRibbon(m, host, false, toFirstBreak));
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].Text, "Chain too short to display as ribbon!");
  }
  // The residue command stops at the first gap in the selection; the fragment command
  // goes on to the last selected nitrogen. (A definition clears the selection.)
  auto selectTwoStretches = [&m, &n] {
    for (int i = n[10]; i < n[20]; ++i) m.Atoms[i].Flags |= afSelected;
    for (int i = n[30]; i <= n[40]; ++i) m.Atoms[i].Flags |= afSelected;
  };
  m.ClearFlags(afSelected);
  selectTwoStretches();
  TScriptedHost host;
  ASSERT_TRUE(DefineRibbon(m, host, false, true));
  EXPECT_EQ(m.Sheets[1].PairCount, 9);  // residues 11 to 19: the nitrogen of 20 is not selected
  selectTwoStretches();
  ASSERT_TRUE(DefineRibbon(m, host, false, false));
  EXPECT_EQ(m.Sheets[2].PairCount, 30);
}

TEST(Ribbons, DeletingTheFirstAndThirdLeavesTheSecondFirst) {
  TModel m{ShippedFig()};
  OpenProtein(m, "pdb/1ubq.pdb");
  const std::vector<int> n = BackboneNitrogens(m);
  TScriptedHost host;
  for (int k = 0; k < 3; ++k) {
    SelectOnly(m, {n[static_cast<std::size_t>(5 + 20 * k)], n[static_cast<std::size_t>(15 + 20 * k)]});
    ASSERT_TRUE(DefineRibbon(m, host, true, false));
  }
  const TSheet second = m.Sheets[2];
  const int firstAnchor = m.Sheets[1].GuidePairs[3].Anchor, thirdAnchor = m.Sheets[3].GuidePairs[3].Anchor;
  EXPECT_EQ(RibbonListLine(m, 2), "Ribbon 2: 10 segments, first nitrogen " +
                                      std::to_string(second.FirstNitrogen) + ", last nitrogen " +
                                      std::to_string(second.LastNitrogen));
  const std::vector<int> marks = DeletionMarks(m);
  DeleteRibbons(m, {3, 1});
  ASSERT_EQ(m.RibbonCount, 1);
  EXPECT_EQ(m.Sheets[1].FirstNitrogen, second.FirstNitrogen);
  EXPECT_EQ(m.Sheets[1].PairCount, 10);
  EXPECT_EQ(m.Sheets[2].PairCount, 0);
  EXPECT_EQ(m.Sheets[3].FirstNitrogen, 0);
  EXPECT_FALSE(m.Atoms[firstAnchor].Flags & afRibbon);
  EXPECT_FALSE(m.Atoms[thirdAnchor].Flags & afRibbon);
  EXPECT_TRUE(m.Atoms[second.GuidePairs[3].Anchor].Flags & afRibbon);
  EXPECT_EQ(DeletionMarks(m), marks);
}

// Shown ribbons take their atoms out of the picture and of picking, and draw a band;
// during a drag the band has half the slices.
TEST(Ribbons, ABandReplacesTheAtomsAndHalvesItsSlicesInADrag) {
  TModel m{ShippedFig()};
  OpenProtein(m, "pdb/1ubq.pdb");
  TSilentHost host;
  ASSERT_EQ(DefineChainRibbons(m, host), 1);
  const int anchor = m.Sheets[1].GuidePairs[20].Anchor;
  m.Buffer.FillImage(0);
  m.DrawScene();
  const TScreenAtom s = m.ScreenAtoms[static_cast<std::size_t>(anchor)];
  EXPECT_EQ(m.PickAtom(s.SX, s.SY), anchor);
  m.ShowRibbons = true;
  m.DrawScene();
  const int slices = m.RibbonSlicesDrawn;
  EXPECT_GT(slices, 75 * 10);  // every residue several pixels long
  EXPECT_NE(m.PickAtom(s.SX, s.SY), anchor);
  m.Dragging = true;
  m.DrawScene();
  EXPECT_NEAR(m.RibbonSlicesDrawn, slices / 2, 75 * 2);
}

// The spline passes through its knots, is straight where they lie on a line, and in
// between bends as the natural cubic through three points does (worked by hand: second
// derivative -18 at the middle knot of 0, 6, 0, so 3 + 1.125 at t = 0.5).
TEST(Ribbons, SplineThroughKnots) {
  TIntegerSpline s;
  const int bump[] = {0, 6, 0};
  s.Fit(bump, 3);
  EXPECT_EQ(s.At(0), 0);
  EXPECT_EQ(s.At(1), 6);
  EXPECT_EQ(s.At(2), 0);
  EXPECT_EQ(s.At(0.5), 4);
  EXPECT_EQ(s.At(1.5), 4);
  const int line[] = {10, 20, 30, 40};
  s.Fit(line, 4);
  for (double t : {0.0, 0.25, 1.5, 2.75}) EXPECT_EQ(s.At(t), static_cast<int>(10 + 10 * t)) << t;
  const int one[] = {7};
  s.Fit(one, 1);
  EXPECT_EQ(s.At(0), 7);
}

// A peptide with a replaced residue (F by V in the middle): a ribbon from all the residues
// still runs the whole chain, and a monitor and the calculation atoms keep their atoms.
TEST(Ribbons, ReplacedResidueStaysInTheChain) {
  TModel m{ShippedFig()};
  TScriptedHost host;
  std::vector<int> codes;
  for (const char letter : std::string("ACDEFGHIK")) codes.push_back(ResidueCodeOfLetter(letter));
  ASSERT_TRUE(BuildPeptide(m, {{-57, -47, codes}}, HomeDataFile(""), host));
  const int lastN = BackboneNitrogens(m).back();
  m.AddMonitor(BackboneNitrogens(m)[0], lastN);
  m.PushCalcAtom(lastN);
  const TVec3 where = m.Position(lastN);
  int phe = 0;
  for (int i = 1; i <= m.AtomCount && phe == 0; ++i)
    if (m.Atoms[i].ResidueNumber == 5) phe = i;
  ASSERT_NE(ReplaceResidue(m, phe, ResidueCodeOfLetter('V'), HomeDataFile(""), host), 0);
  const int movedN = BackboneNitrogens(m).back();
  EXPECT_EQ(m.Monitors[1].Atom2, movedN);
  EXPECT_EQ(m.CalcAtoms[1], movedN);
  EXPECT_EQ(m.Position(movedN).X, where.X);
  EXPECT_EQ(m.Atoms[movedN].ResidueNumber, 9);
  m.SelectAll();
  ASSERT_TRUE(DefineRibbon(m, host, false, false));
  // The last selected nitrogen is lysine 9's NZ: one pair at each alpha carbon, residues
  // 1 to 9 in order, through the replaced one.
  const std::vector<TGuidePair>& pairs = m.Sheets[1].GuidePairs;
  ASSERT_EQ(pairs.size(), 9u);
  for (std::size_t k = 0; k < pairs.size(); ++k)
    EXPECT_EQ(m.Atoms[pairs[k].Anchor].ResidueNumber, int(k) + 1) << k;
}

// The sweep of the natural spline as the general method runs it for any knot spacing, in
// floating point with each step rounded to the nearest whole number (halves to even).
std::vector<int> SecondDerivatives(const std::vector<int>& y) {
  const int n = static_cast<int>(y.size());
  std::vector<int> y2(y.size(), 0), u(y.size(), 0);
  for (int i = 1; i < n - 1; ++i) {
    const double sig = 0.5, p = sig * y2[i - 1] + 2.0;
    y2[i] = static_cast<int>(std::nearbyint((sig - 1.0) / p));
    const double slopes = double(y[i + 1] - y[i]) - double(y[i] - y[i - 1]);
    u[i] = static_cast<int>(std::nearbyint((6.0 * slopes / 2.0 - sig * u[i - 1]) / p));
  }
  for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
  return y2;
}

// The fit in whole numbers keeps every second derivative of the general sweep, ties of the
// rounding included (a quarter of random knots end on a half).
TEST(Ribbons, SplineFitRoundsAsTheGeneralSweep) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> value(-3000, 3000), count(2, 40);
  for (int run = 0; run < 500; ++run) {
    std::vector<int> y(static_cast<std::size_t>(count(random)));
    for (int& v : y) v = value(random);
    TIntegerSpline s;
    s.Fit(y.data(), static_cast<int>(y.size()));
    const std::vector<int> expected = SecondDerivatives(y);
    for (int k = 0; k + 1 < static_cast<int>(y.size()); ++k)
      ASSERT_EQ(2 * s.Piece(k).C2, expected[static_cast<std::size_t>(k)]) << "run " << run << " knot " << k;
  }
}

}  // namespace
