#include <gtest/gtest.h>

#include <cmath>

#include "document/model.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/recordingcanvas.h"
#include "support/testdata.h"

namespace {

class Drawing : public testing::Test {
 protected:
  void SetUp() override {
    m.SetViewport({0, 0, 300, 200});
    for (int c = 0; c < 16; ++c) m.SetColour(c, 0x0F0F0Fu * static_cast<std::uint32_t>(c));
  }
  int Add(double x, double y, double z, int element = 6, const char* name = "    ") {
    const int i = AddTestAtom(m, x, y, z, element);
    m.Atoms[i].AtomName = name;
    return i;
  }
  int Style(int i) const { return m.ScreenAtoms[static_cast<std::size_t>(i)].DisplayStyle; }
  int LitPixels() const {
    int n = 0;
    for (auto z : m.Buffer.ZBuffer) n += z != 0;
    return n;
  }
  TModel m{ShippedFig()};
  TRecordingCanvas canvas;
};

TEST_F(Drawing, LabelsJoinSymbolAndName) {
  Add(0, 0, 0, 6, "CA  ");
  Add(1, 0, 0, 1, "H1  ");  // hydrogens get no label
  m.ShowLabels = true;
  m.DrawOverlays(canvas, m.Viewport);
  ASSERT_EQ(canvas.Texts.size(), 1u);
  EXPECT_EQ(canvas.Texts[0].Text, "CCA");
  EXPECT_TRUE(canvas.Texts[0].Transparent);
}

TEST_F(Drawing, MonitorsAndTheRmsReadout) {
  int a = Add(0, 0, 0), b = Add(1.5, 0, 0), c = Add(5, 0, 0), d = Add(6.6, 0, 0);
  m.AppendBond(a, b, 0);
  m.AppendBond(c, d, 0);
  m.Project();
  m.AddMonitor(a, b);
  m.DrawOverlays(canvas, m.Viewport);
  EXPECT_TRUE(canvas.HasText(" 1.50"));
  EXPECT_FALSE(canvas.HasText("RMS"));  // a single monitor
  m.AddMonitor(a, c);                   // now across two molecules
  m.AddMonitor(b, d);
  canvas = TRecordingCanvas();
  m.DrawOverlays(canvas, m.Viewport);
  // Pairs (1,2): (|a-a| - |b-c|)... over the three monitors.
  EXPECT_TRUE(canvas.HasText("RMS fit err"));

  TModel one{ShippedFig()};
  one.SetViewport({0, 0, 100, 100});
  for (int k = 0; k < 3; ++k) {
    int i = one.AppendAtom();
    one.Atoms[i].X = k;
    if (k) one.AppendBond(i - 1, i, 0);
  }
  one.AddMonitor(1, 2);
  one.AddMonitor(2, 3);  // both within one molecule
  TRecordingCanvas quiet;
  one.DrawOverlays(quiet, one.Viewport);
  EXPECT_FALSE(quiet.HasText("RMS"));
}

// A monitor or calculation whose atom was deleted, or taken back by an undo, is not
// drawn; Undelete brings it back.
TEST_F(Drawing, MeasurementsOfDeletedAtomsAreNotDrawn) {
  const int a = Add(0, 0, 0), b = Add(1.5, 0, 0), c = Add(1.5, 1.5, 0);
  m.AddMonitor(a, b);
  for (int i : {a, b, c}) m.PushCalcAtom(i);
  m.Project();
  auto drawn = [&] {
    TRecordingCanvas overlay;
    m.DrawOverlays(overlay, m.Viewport);
    return std::make_pair(overlay.HasText(" 1.50"), overlay.HasText("\u00b0"));
  };
  EXPECT_EQ(drawn(), std::make_pair(true, true));
  m.Atoms[b].Flags |= afDeleted;
  EXPECT_EQ(drawn(), std::make_pair(false, false));
  m.Atoms[b].Flags &= static_cast<std::uint8_t>(~afDeleted);
  EXPECT_EQ(drawn(), std::make_pair(true, true));
  m.AtomCount = a;  // b and c taken back by an undo
  EXPECT_EQ(drawn(), std::make_pair(false, false));
}

TEST_F(Drawing, AnnotationsRememberWhereTheyStand) {
  int a = Add(0, 0, 0);
  m.Project();
  m.AddAnnotation("active site", 200, 50, a);
  m.DrawOverlays(canvas, m.Viewport);
  ASSERT_TRUE(canvas.HasText("active site"));
  const TAnnotation& n = *m.Annotations[1];
  EXPECT_EQ(n.TextLeft, 200);
  EXPECT_EQ(n.TextTop, 50);
  EXPECT_EQ(n.TextRight, 200 + 11 * 7);
  EXPECT_EQ(canvas.Lines.size(), 3u);  // the arrow and its head
}

TEST_F(Drawing, CalculationsReadout) {
  int a = Add(0, 1, 0), b = Add(0, 0, 0), c = Add(1, 0, 0), d = Add(1, 0, 1);
  m.Project();
  for (int i : {a, b, c, d}) m.PushCalcAtom(i);
  m.DrawOverlays(canvas, m.Viewport);
  EXPECT_TRUE(canvas.HasText("   1.00 \u00c5"));
  EXPECT_TRUE(canvas.HasText("  90.00\u00b0"));
  EXPECT_TRUE(canvas.HasText("Torsion"));
}

// The torsion readout follows the IUPAC convention: the fourth atom turned by theta about
// the 2-3 axis, from cis, reads theta.
TEST_F(Drawing, TorsionReadoutIsTheIupacAngle) {
  const struct {
    double Theta;
    const char* Shown;
  } cases[] = {{0, "Torsion   0.00\u00b0"},      {0.004, "Torsion   0.00\u00b0"},
               {-0.004, "Torsion   0.00\u00b0"}, {90, "Torsion  90.00\u00b0"},
               {-60, "Torsion -60.00\u00b0"},    {150, "Torsion 150.00\u00b0"},
               {-174, "Torsion-174.00\u00b0"}};
  for (const auto& c : cases) {
    TModel four{ShippedFig()};
    four.SetViewport({0, 0, 300, 200});
    const double t = c.Theta * M_PI / 180;
    const int atoms[] = {AddTestAtom(four, 0, 1, 0), AddTestAtom(four, 0, 0, 0), AddTestAtom(four, 1, 0, 0),
                         AddTestAtom(four, 1, std::cos(t), std::sin(t))};
    four.Project();
    for (int i : atoms) four.PushCalcAtom(i);
    TRecordingCanvas readout;
    four.DrawOverlays(readout, four.Viewport);
    EXPECT_TRUE(readout.HasText(c.Shown)) << c.Theta;
  }
}

TEST_F(Drawing, LegendsOnlyForStylesInUse) {
  Add(0, 0, 0);
  m.DrawOverlays(canvas, m.Viewport);
  EXPECT_EQ(canvas.Rects, 0);
  m.SetStyle(5, true);
  m.DrawOverlays(canvas, m.Viewport);
  EXPECT_EQ(canvas.Rects, 5);          // five level boxes
  EXPECT_EQ(canvas.Texts.size(), 6u);  // six ticks
}

TEST_F(Drawing, StylesApplyToTheSelectionAndSpareHydrogens) {
  int c = Add(0, 0, 0), h = Add(1, 0, 0, 1), o = Add(2, 0, 0, 8);
  m.SetStyle(3, false);
  EXPECT_EQ(Style(c), 3);
  EXPECT_EQ(Style(h), 0);
  m.SetStyle(4, true);
  EXPECT_EQ(Style(h), 4);
  m.Atoms[o].Flags = afSelected;
  m.SetStyle(1, true);
  EXPECT_EQ(Style(o), 1);
  EXPECT_EQ(Style(c), 4);
  m.Atoms[h].Flags = afHidden;
  m.SetHydrogenStyle(2);
  EXPECT_EQ(Style(h), 2);
  EXPECT_FALSE(m.Atoms[h].Flags & afHidden);
}

TEST_F(Drawing, SurfacesAndTheirRange) {
  int a = Add(-1, 0, 0), b = Add(1, 0, 0, 8);
  m.Atoms[a].Charge = 0.4;
  m.Atoms[b].Charge = -0.4;
  m.SetStyle(6, true);
  EXPECT_DOUBLE_EQ(m.SurfaceMax, 0.4);
  EXPECT_DOUBLE_EQ(m.SurfaceMin, -0.4);
  m.DrawScene();
  EXPECT_EQ(m.ElectrostaticAtomCount, 2);
  const int shaded = LitPixels();
  EXPECT_GT(shaded, 500);
  m.SetStyle(5, true);
  m.Buffer.ClearDepth();
  m.DrawScene();
  EXPECT_EQ(m.ChargeAtomCount, 2);
  EXPECT_GT(LitPixels(), 0);
  EXPECT_LT(LitPixels(), shaded / 2);  // a sparse dot shell
  m.SetStyle(6, true);
  m.Dragging = true;  // while dragging: flat spheres, no surface
  m.DrawScene();
  EXPECT_GT(LitPixels(), shaded / 2);
}

TEST_F(Drawing, MainChainOnly) {
  // Two residues in the PDB import's order: N, CA ("A"), C, O, CB ("B").
  const int n1 = Add(0, 0, 0, 7), ca1 = Add(1, 0, 0, 6, "A   "), c1 = Add(2, 0, 0), o1 = Add(2, 1, 0, 8),
            cb1 = Add(1, 1, 0, 6, "B   ");
  const int n2 = Add(3, 0, 0, 7), ca2 = Add(4, 0, 0, 6, "A   "), c2 = Add(5, 0, 0), o2 = Add(5, 1, 0, 8);
  for (auto [a, b] :
       {std::pair{n1, ca1}, {ca1, c1}, {c1, o1}, {ca1, cb1}, {c1, n2}, {n2, ca2}, {ca2, c2}, {c2, o2}})
    m.AppendBond(a, b, 0);
  m.ShowMainChain(false);
  for (int i : {n1, ca1, c1, n2, ca2, c2}) EXPECT_FALSE(m.Atoms[i].Flags & afHidden) << i;
  for (int i : {o1, cb1, o2}) EXPECT_TRUE(m.Atoms[i].Flags & afHidden) << i;
  EXPECT_FALSE(m.Bonds[5].Flags & afHidden);  // C1-N2, the peptide bond
  EXPECT_TRUE(m.Bonds[3].Flags & afHidden);   // C1-O1
  m.ShowMainChain(true);
  EXPECT_EQ(m.CountFlagged(afHidden), 0);
}

TEST_F(Drawing, EmptyModelPaintsNothing) {
  m.DrawScene();
  EXPECT_EQ(LitPixels(), 0);
  m.DrawOverlays(canvas, m.Viewport);
  EXPECT_TRUE(canvas.Texts.empty());
}

TEST_F(Drawing, FilledAtomsHideTheirBond) {
  // Far apart, so that a stick between them would show.
  int a = Add(-2.5, 0, 0), b = Add(2.5, 0, 0);
  m.AppendBond(a, b, 0);
  auto litWithAndWithoutBond = [&](int style) {
    m.SetStyle(style, true);
    m.Bonds[1].Flags = 0;
    m.DrawScene();
    const int with = LitPixels();
    m.Bonds[1].Flags = afHidden;
    m.DrawScene();
    return std::pair{with, LitPixels()};
  };
  auto [filledWith, filledWithout] = litWithAndWithoutBond(4);
  EXPECT_EQ(filledWith, filledWithout);
  auto [ballWith, ballWithout] = litWithAndWithoutBond(3);
  EXPECT_GT(ballWith, ballWithout);
}

}  // namespace

// A monitor's distance carries its unit, and no measurement text covers another: here a
// monitor across the torsion's two outer atoms, whose texts would start at one point.
TEST_F(Drawing, MeasurementTextsHaveUnitsAndStandApart) {
  const int a = Add(0, 1, 0), b = Add(0, 0, 0), c = Add(1, 0, 0), d = Add(1, 1, 0);
  m.Project();
  m.AddMonitor(a, d);
  for (int i : {a, b, c, d}) m.PushCalcAtom(i);
  m.DrawOverlays(canvas, m.Viewport);
  EXPECT_TRUE(canvas.HasText(" 1.00 \u00c5"));
  EXPECT_TRUE(canvas.HasText("Torsion"));
  ASSERT_EQ(canvas.Texts.size(), 7u);  // the monitor, three distances, two angles, the torsion
  const auto box = [this](const TRecordedText& t) {
    const TTextExtent e = canvas.MeasureText(t.Text);
    return TViewRect{t.X, t.Y, t.X + e.Width, t.Y + e.Height};
  };
  for (std::size_t j = 1; j < canvas.Texts.size(); ++j)
    for (std::size_t i = 0; i < j; ++i) {
      const TViewRect p = box(canvas.Texts[i]), q = box(canvas.Texts[j]);
      EXPECT_TRUE(p.Right <= q.Left || q.Right <= p.Left || p.Bottom <= q.Top || q.Bottom <= p.Top)
          << canvas.Texts[i].Text << " covers " << canvas.Texts[j].Text;
    }
}

// On paper other than the window's background (print on white), texts and lines too
// close to the paper in brightness are drawn in black (or white on dark paper).
TEST_F(Drawing, OverlayColoursShowOnThePaper) {
  const int a = Add(0, 0, 0), b = Add(1.5, 0, 0);
  m.Project();
  m.AddMonitor(a, b);
  m.ShowAxes = true;
  m.BackgroundColour = 0x000000;
  const struct {
    std::optional<std::uint32_t> Paper;  // 0xRRGGBB
    std::uint32_t Label, Monitor;        // set, 0xBBGGRR
    std::uint32_t LabelInk, MonitorInk;  // drawn
  } cases[] = {
      {std::nullopt, 0x80FFFF, 0xFFFFFF, 0x80FFFF, 0xFFFFFF},  // the window: as set
      {0x000000, 0x80FFFF, 0xFFFFFF, 0x80FFFF, 0xFFFFFF},      // an export on the window's black
      {0xFFFFFF, 0x80FFFF, 0xFFFFFF, 0x000000, 0x000000},      // pale yellow on white paper
      {0xFFFFFF, 0x800000, 0x0000C0, 0x800000, 0x0000C0},      // dark blue, red: they show
  };
  for (const auto& c : cases) {
    m.LabelColour = c.Label;
    m.MonitorColour = c.Monitor;
    TRecordingCanvas drawn;
    drawn.PaperRgb = c.Paper;
    m.DrawOverlays(drawn, m.Viewport);
    ASSERT_EQ(drawn.Texts.size(), 4u);  // x, y, z and the monitor
    for (const TRecordedText& t : drawn.Texts)
      EXPECT_EQ(t.Colour, t.Text.size() == 1 ? c.LabelInk : c.MonitorInk) << t.Text;
    for (const TRecordedLine& l : drawn.Lines)
      EXPECT_TRUE(l.Colour == c.LabelInk || l.Colour == c.MonitorInk) << l.Colour;
  }
}
