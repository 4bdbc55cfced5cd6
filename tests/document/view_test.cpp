/*
 * Drives the document model's view without a window: viewport, drags, zoom, projection, view
 * fitting, stereo, axes and grid. The fixture opens a 400 x 300 viewport first, which gives the
 * origin (200, 150) and 30 pixels per angstrom that most expected numbers rest on. Atoms are added
 * to the model, a view method or ApplyDrag then changes coordinates or scales, and Project or
 * DrawScene turns these into the screen records and pixels that are compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/dragmap.h"
#include "document/model.h"
#include "document/tools.h"
#include "model/elemdata.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

class View : public testing::Test {
 protected:
  void SetUp() override { m.SetViewport({0, 0, 400, 300}); }
  int Add(double x, double y, double z, int element = 6) { return AddTestAtom(m, x, y, z, element); }
  TModel m{ShippedFig()};
};

TEST_F(View, ScreenRecordsFollowTheAtomStore) {
  m.SetAtomCapacity(5);
  // Atoms are numbered from 1, so a capacity of five takes six records, with slot 0 left over.
  EXPECT_EQ(m.ScreenAtoms.size(), 6u);
  m.Clear();
  EXPECT_TRUE(m.ScreenAtoms.empty());
}

TEST_F(View, ViewportSetsOriginsAndScales) {
  EXPECT_EQ(m.OriginX, 200);
  EXPECT_EQ(m.OriginY, 150);
  EXPECT_EQ(m.AxesOriginX, 50);
  // An eighth of the height in whole numbers, 300 / 8 = 37, taken six times: 222, not the 225 that
  // rounding at the end would give.
  EXPECT_EQ(m.AxesOriginY, 37 * 6);
  // 300 pixels over 10 angstrom make 30 pixels per angstrom.
  EXPECT_DOUBLE_EQ(m.ScaleY, 30.0);  // a new document shows 10 angstrom
  EXPECT_DOUBLE_EQ(m.ScaleX, 30.0);
  EXPECT_EQ(m.Buffer.BufferWidth, 404);
  m.Painting = true;
  m.SetViewport({0, 0, 10, 10});
  EXPECT_EQ(m.OriginX, 200);  // nothing while painting
}

TEST_F(View, HundredPixelDragTurnsHalfARadian) {
  int a = Add(1, 0, 0);
  Add(-1, 0, 0);
  // The two atoms mirror each other so that their centroid is the origin, and the expected values
  // are a plain turn about y.
  BeginViewDrag(m);  // centre: the centroid, the origin
  ApplyDrag(m, tmRotateView, 100, 0);
  EXPECT_NEAR(m.Atoms[a].X, std::cos(0.5), 1e-12);
  // Larger z is nearer the viewer, so a drag to the right carries the front of the model right and
  // an atom on the +x side away, to negative z.
  EXPECT_NEAR(m.Atoms[a].Z, -std::sin(0.5), 1e-12);
  EXPECT_NEAR(m.Atoms[a].Y, 0, 1e-12);
}

TEST_F(View, DragModesMoveTheRightThings) {
  int free = Add(0, 0, 0), locked = Add(5, 0, 0);
  m.Atoms[locked].Flags = afLocked;
  // At 30 pixels per angstrom this is 1 along x and 2 along y; the sign of y flips because screen
  // y grows downwards.
  ApplyDrag(m, tmTranslateAtoms, 30, -60);  // 30 px right, 60 px up
  EXPECT_NEAR(m.Atoms[free].X, 1.0, 1e-12);
  EXPECT_NEAR(m.Atoms[free].Y, 2.0, 1e-12);
  EXPECT_DOUBLE_EQ(m.Atoms[locked].X, 5);
  // Dragging down brings atoms nearer: 15 / 30 = 0.5 in z.
  ApplyDrag(m, tmZtranslateFragment, 0, 15);
  EXPECT_NEAR(m.Atoms[free].Z, 0.5, 1e-12);
  double scale = m.ScaleX;
  ApplyDrag(m, tmZoom, 0, 20);  // dragging down shrinks the picture
  EXPECT_NEAR(m.ScaleX, scale * 0.97, 1e-12);
  double moved = 0;
  TDragHooks hooks;
  // The hook gets the change in angstrom, not pixels: 3 pixels up arrive as +0.1.
  hooks.ChangeBondLength = [&](double d) { moved = d; };
  ApplyDrag(m, tmBondLength, 0, -3, hooks);
  EXPECT_NEAR(moved, 3 / m.ScaleY, 1e-12);
  ApplyDrag(m, tmSelectAtoms, 10, 10);  // not a drag mode: nothing
  EXPECT_NEAR(m.Atoms[free].X, 1.0, 1e-12);
}

TEST_F(View, ZoomLimitsKeepTheAspect) {
  m.ScaleX = 50;
  m.ScaleY = 25;
  // 50 * 3 would pass the limit of 100, so both scales grow by 2 only; the next zoom would give
  // 0.1 and stops at 1, again with ScaleY at half of ScaleX.
  m.ZoomBy(3);
  EXPECT_DOUBLE_EQ(m.ScaleX, 100);
  EXPECT_DOUBLE_EQ(m.ScaleY, 50);
  m.ZoomBy(0.001);
  EXPECT_DOUBLE_EQ(m.ScaleX, 1);
  EXPECT_DOUBLE_EQ(m.ScaleY, 0.5);
}

TEST_F(View, ProjectionAndPerspective) {
  int mid = Add(2, 1, 0), nearer = Add(2, 1, 3), hidden = Add(0, 0, -7);
  m.Atoms[hidden].Flags = afHidden;
  // A value no projection would give here, to show that the record of a hidden atom is not
  // written.
  m.ScreenAtoms[static_cast<std::size_t>(hidden)].SX = 12345;
  m.Project();
  const TScreenAtom s = m.ScreenAtoms[static_cast<std::size_t>(mid)];
  EXPECT_EQ(s.SX, 200 + 60);
  EXPECT_EQ(s.SY, 150 - 30);
  EXPECT_EQ(m.ScreenAtoms[static_cast<std::size_t>(hidden)].SX, 12345);  // not projected ...
  EXPECT_DOUBLE_EQ(m.ZMin, -7);                                          // ... but counted
  // Depth is counted from ZMin and divided by the z range plus one: z runs from -7 to 3, so the
  // nearest atom gets 10 / 11 of 32000, just short of the full value.
  EXPECT_EQ(m.ScreenAtoms[static_cast<std::size_t>(nearer)].SZ,
            static_cast<int>(std::nearbyint(10 * 32000 / 11.0)));
  const TFigData& fig = m.Fig();
  EXPECT_EQ(s.ColourIndex, fig.ElementTable[6].ColourIndex);
  EXPECT_NEAR(s.RadiusPx, 30 * fig.RadiusFactorA * fig.ElementTable[6].Radius, 1e-9);

  m.Perspective = true;
  m.Project();
  EXPECT_EQ(m.ScreenAtoms[static_cast<std::size_t>(mid)].SX, s.SX);     // z = 0: unchanged
  EXPECT_GT(m.ScreenAtoms[static_cast<std::size_t>(nearer)].SX, s.SX);  // nearer: farther out
  m.ShadeCue = true;
  m.Project();
  EXPECT_EQ(m.ScreenAtoms[static_cast<std::size_t>(nearer)].ShadeCueLevel, 0);
  // The level grows with the distance behind the nearest atom: 3 * 5 / 11 = 1.36, cut to 1.
  EXPECT_EQ(m.ScreenAtoms[static_cast<std::size_t>(mid)].ShadeCueLevel, static_cast<int>(3 * 5 / 11.0));
}

TEST_F(View, FitToWindowOfOneAtom) {
  Add(3, 4, 5);
  // One atom has no extent, so the 4 angstrom are all margin; without it the scale would divide by
  // zero.
  m.FitToWindow(0);
  EXPECT_DOUBLE_EQ(m.ScaleX, 300 / 4.0);  // the smaller of 400/4 and 300/4
  EXPECT_DOUBLE_EQ(m.ScaleY, 300 / 4.0);
  EXPECT_DOUBLE_EQ(m.Atoms[1].X, 0);
  EXPECT_DOUBLE_EQ(m.Atoms[1].Z, 0);
}

TEST_F(View, BestViewLaysTheLongestExtentAlongX) {
  EXPECT_FALSE(m.BestView(afHidden));  // no atoms: message 107 is the caller's
  Add(0, 0, 0);
  Add(1, 7, 5);  // the long axis runs diagonally
  Add(0.5, 3.5, 3.4);
  Add(1, 2, 1);
  ASSERT_TRUE(m.BestView(afHidden));
  // The extents are taken over all pairs of atoms, so the check does not depend on where the view
  // puts the centre.
  double xr = 0, yr = 0, zr = 0;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      xr = std::max(xr, std::fabs(m.Atoms[i].X - m.Atoms[j].X));
      yr = std::max(yr, std::fabs(m.Atoms[i].Y - m.Atoms[j].Y));
      zr = std::max(zr, std::fabs(m.Atoms[i].Z - m.Atoms[j].Z));
    }
  EXPECT_GT(xr, yr);
  EXPECT_GT(yr, zr);
}

TEST_F(View, ProjectAlongBondAndPlane) {
  int a = Add(1, 1, 1), b = Add(2, 3, 4), c = Add(-1, 2, 0.5);
  m.ProjectAlongBond(a, b);
  EXPECT_NEAR(m.Atoms[a].X, 0, 1e-12);
  EXPECT_NEAR(m.Atoms[b].X, 0, 1e-9);
  EXPECT_NEAR(m.Atoms[b].Y, 0, 1e-9);
  // Starts from the coordinates the bond projection has just turned, not from those given to Add.
  m.ProjectPlane(a, b, c);
  for (int i : {a, b, c}) EXPECT_NEAR(m.Atoms[i].Z, 0, 1e-9);
}

TEST_F(View, PlaceAtomAtAPixel) {
  int a = Add(0, 0, 2);
  // x = (260 - 200) / 30 = 2 and y = (150 - 90) / 30 = 2; a pixel says nothing about depth, so z
  // stays.
  m.PlaceAtomAt(a, 260, 90);
  EXPECT_DOUBLE_EQ(m.Atoms[a].X, 2);
  EXPECT_DOUBLE_EQ(m.Atoms[a].Y, 2);
  EXPECT_DOUBLE_EQ(m.Atoms[a].Z, 2);
}

TEST_F(View, StereoWithoutOffsetOrAngleDrawsOnePicture) {
  for (int i = 0; i < 5; ++i) Add(i * 1.4 - 3, std::sin(i), std::cos(i));
  for (int c = 0; c < 16; ++c) m.Buffer.SetColour(c, 0x101010u * static_cast<std::uint32_t>(c));
  m.DrawScene();
  const std::vector<std::uint8_t> mono = m.Buffer.Pixels;
  m.SideBySide = true;
  m.DrawScene();
  EXPECT_EQ(m.Buffer.Pixels, mono);
  // With an offset the two images stand apart, and the coordinates come back.
  m.StereoOffset = 100;
  m.StereoAngle = 0.1;
  const TVec3 before = m.Position(1);
  // Whatever turn an image needs must be undone before DrawScene returns, or each redraw would
  // leave the model a little further round.
  m.DrawScene();
  EXPECT_NE(m.Buffer.Pixels, mono);
  EXPECT_NEAR(m.Position(1).X, before.X, 1e-12);
  EXPECT_NEAR(m.Position(1).Z, before.Z, 1e-12);
}

TEST_F(View, AxesIndicatorTurnsWithTheModel) {
  auto lines = m.AxesIndicator();
  EXPECT_EQ(lines[0].X2 - lines[0].X1, 30);  // x: right, in screen axes
  EXPECT_EQ(lines[1].Y2 - lines[1].Y1, 30);  // y: down, in screen axes
  EXPECT_EQ(lines[2].Label, 'Z');
  m.RotateZ(0, 0, M_PI / 2);
  lines = m.AxesIndicator();
  EXPECT_EQ(lines[0].X2 - lines[0].X1, 0);
  EXPECT_EQ(std::abs(lines[0].Y2 - lines[0].Y1), 30);
  // At a small scale the labels change to lower case.
  m.ScaleX = 5;
  EXPECT_EQ(m.AxesIndicator()[0].Label, 'x');
}

TEST_F(View, RotatingGridCoversTheWindow) {
  m.BuildRotatingGrid(400, 300);
  EXPECT_DOUBLE_EQ(m.GridCorners[0].X, -200 / 30.0);
  EXPECT_DOUBLE_EQ(m.GridCorners[0].Y, 150 / 30.0);
  EXPECT_DOUBLE_EQ(m.GridCorners[3].X, 200 / 30.0);
  EXPECT_DOUBLE_EQ(m.GridCorners[3].Y, -150 / 30.0);
  // Steps are whole angstroms across the window: 400 / 30 = 13.3 gives 13, and 300 / 30 gives 10.
  EXPECT_EQ(m.GridCorners[0].Steps, 13);
  EXPECT_EQ(m.GridCorners[1].Steps, 10);
  m.RotatingGrid = true;
  Add(0, 0, -2);  // the grid at z = 0 then lies in front of the farthest depth
  m.DrawScene();
  int lit = 0;
  for (auto z : m.Buffer.ZBuffer) lit += z != 0;
  // At least as many pixels as five full rows of the window must carry a depth, far more than the
  // one atom is there to explain.
  EXPECT_GT(lit, 400 * 5);
}

}  // namespace
