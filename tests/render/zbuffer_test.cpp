#include "render/zbuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "render/spheretemplates.h"
#include "render/zbufferimpl.h"

namespace {

// A buffer with distinct colours: colour c is (5 c, 20 c, 10 c) as red, green, blue.
struct TBuf : T3Dbuffer {
  TBuf(int w, int h, TPixelFormat f = pf24) {
    Resize(w, h, f);
    for (int c = 0; c < 16; ++c)
      SetColour(c, static_cast<std::uint32_t>((10 * c) << 16 | (20 * c) << 8 | (5 * c)));
  }
};

std::uint16_t DepthAt(const T3Dbuffer& b, int x, int y) {
  return b.ZBuffer[static_cast<std::size_t>(y * b.BufferWidth + x)];
}

// Blue, green, red of a 24-bit pixel.
std::array<int, 3> PixelAt(const T3Dbuffer& b, int x, int y) {
  const std::uint8_t* p = &b.Pixels[static_cast<std::size_t>(y * b.Stride + x * 3)];
  return {p[0], p[1], p[2]};
}

int WrittenPixels(const T3Dbuffer& b) {
  int n = 0;
  for (auto z : b.ZBuffer) n += z != 0;
  return n;
}

TEST(SphereTemplates, SmallestTemplateByHand) {
  // n = 2: row 0 has one sample (column 1); row 1 three, of which the third is beyond the
  // square. The centre of row 1 faces the viewer: N.L = 0.7071, height 1.
  const TSphereTemplate& t = SphereTemplate(1);
  ASSERT_EQ(t.N, 2);
  EXPECT_EQ(t.ShadeAt(0, 0), 0);
  EXPECT_EQ(t.ShadeAt(0, 1), 1);
  EXPECT_EQ(t.ShadeAt(1, 0), 0);  // left rim: N.L = -0.5 gives index 0, never drawn
  EXPECT_EQ(t.ShadeAt(1, 1), 1);
  EXPECT_EQ(t.HeightAt(1, 1), 1);
  EXPECT_EQ(t.HeightAt(0, 1), 0);
}

TEST(SphereTemplates, ShadesAreTheWrappedDiffuseTerm) {
  // Against N.L computed directly, for every pixel of the 64-pixel template.
  const TSphereTemplate& t = SphereTemplate(6);
  const int n = 64;
  int checked = 0;
  for (int i = 0; i < n; ++i) {
    const int w = static_cast<int>(std::sqrt(double(n * n - (2 * i - n) * (2 * i - n))));
    for (int j = 0; j <= w; ++j) {
      const int col = (n - w) / 2 + j;
      if (col >= n) continue;
      const double x = (2.0 * j - w) / 2, y = (2.0 * i - n) / 2;
      const double xn = x * 2 / n, yn = -y * 2 / n, r2 = xn * xn + yn * yn;
      const double zn = r2 < 1 ? std::sqrt(1 - r2) : 0;
      const double dot = 0.5 * xn + 0.5 * yn + 0.7071 * zn;
      const int expected = std::min(n - 1, static_cast<int>(n * (dot + 1) / 2));
      EXPECT_NEAR(t.ShadeAt(i, col), expected, 1) << i << "," << col;
      ++checked;
    }
  }
  EXPECT_GT(checked, 3000);
  // Lit from the upper right: that quadrant is brighter than the lower left.
  EXPECT_GT(t.ShadeAt(16, 48), t.ShadeAt(48, 16));
  EXPECT_EQ(t.HeightAt(32, 32), 32);
}

TEST(SphereTemplates, LevelForDiameter) {
  EXPECT_EQ(TemplateLevelFor(1), 1);
  EXPECT_EQ(TemplateLevelFor(2), 1);
  EXPECT_EQ(TemplateLevelFor(3), 2);
  EXPECT_EQ(TemplateLevelFor(256), 8);
  EXPECT_EQ(TemplateLevelFor(300), 8);
}

TEST(ShadeRamps, ShadedFlatCueAndHighlight) {
  TBuf b(8, 8);
  b.BuildRamp(3, 0, true, false, 64);  // colour 3: red 15, green 60, blue 30
  EXPECT_EQ(b.Ramp2[63], 15);
  EXPECT_EQ(b.Ramp1[63], 60);
  EXPECT_EQ(b.Ramp0[63], 30);
  EXPECT_EQ(b.Ramp1[21], 60 * 21 / 63);
  b.BuildRamp(3, 4, true, false, 64);  // shade cue level 4: channel * 12 / 16
  EXPECT_EQ(b.Ramp1[63], 60 * 12 / 16 * 63 / 63);
  b.BuildRamp(3, 0, false, false, 64);
  EXPECT_EQ(b.Ramp1[1], 60);
  EXPECT_EQ(b.Ramp1[40], 60);
  b.BuildRamp(3, 0, true, true, 64);  // n div 64 = 1 white entry
  EXPECT_EQ(b.Ramp0[63], 255);
  EXPECT_EQ(b.Ramp1[62], 60 * 62 / 63);
  b.BuildRamp(3, 0, true, true, 256);
  for (int i = 252; i < 256; ++i) EXPECT_EQ(b.Ramp2[i], 255) << i;
  EXPECT_NE(b.Ramp2[251], 255);
  b.BuildRamp(3, 0, true, true, 32);  // too small for a spot
  EXPECT_EQ(b.Ramp1[31], 60);
}

TEST(PixelFormats, PackingOfEachFormat) {
  EXPECT_EQ(Pack555(255, 0, 0), 0x7C00);
  EXPECT_EQ(Pack555(0, 255, 0), 0x03E0);
  EXPECT_EQ(Pack555(0, 0, 255), 0x001F);
  EXPECT_EQ(Pack555(7, 7, 7), 0);  // the low three bits go

  TBuf b24(4, 4, pf24);
  b24.PlotFlat(1, 1, 2, 10);
  EXPECT_EQ(PixelAt(b24, 1, 1), (std::array<int, 3>{20, 40, 10}));  // blue, green, red

  TBuf b16(4, 4, pf16);
  b16.PlotFlat(1, 1, 12, 10);
  std::uint16_t w;
  std::memcpy(&w, &b16.Pixels[static_cast<std::size_t>(1 * b16.Stride + 2)], 2);
  EXPECT_EQ(w, Pack555(60, 240, 120));

  TBuf b8(4, 4, pf8);
  b8.PlotFlat(1, 1, 5, 10);
  EXPECT_EQ(b8.Pixels[static_cast<std::size_t>(b8.Stride + 1)], 5);
  b8.PlotShaded(2, 1, 5, 0, 10);  // darkest: black
  EXPECT_EQ(b8.Pixels[static_cast<std::size_t>(b8.Stride + 2)], 224);

  std::uint32_t palette[226];
  b24.MakePaletteEntries(palette);
  EXPECT_EQ(palette[16 * 0 + 12], 0x3CF078u);                        // colour 12 at full brightness
  EXPECT_EQ(palette[16 * 7 + 12], (30u << 16) | (120u << 8) | 60u);  // half
  EXPECT_EQ(palette[224], 0u);
  EXPECT_EQ(palette[225], 0xFFFFFFu);
}

TEST(BufferGeometry, SizesFollowTheViewport) {
  TBuf b(10, 7);
  EXPECT_EQ(b.BufferWidth, 12);
  EXPECT_EQ(b.BufferHeight, 8);
  EXPECT_EQ(b.Stride, 36);
  b.Resize(12, 3, pf16);
  EXPECT_EQ(b.BufferWidth, 16);
  EXPECT_EQ(b.Stride, 32);
}

TEST(DepthTest, FlatPlotsNeedToBeNearerShadedSpheresWinTies) {
  TBuf b(64, 64);
  b.PlotFlat(5, 5, 1, 100);
  b.PlotFlat(5, 5, 2, 100);  // equal depth: the earlier stays
  EXPECT_EQ(PixelAt(b, 5, 5)[2], 5);
  b.PlotFlat(5, 5, 2, 101);
  EXPECT_EQ(PixelAt(b, 5, 5)[2], 10);

  b.DepthUnit = 0;  // flat spheres of equal depth everywhere
  b.DrawShadedSphere({10, 10, 30, 30}, 1, false, 500, 0);
  const auto first = PixelAt(b, 20, 20);
  b.DrawShadedSphere({10, 10, 30, 30}, 4, false, 500, 0);  // the later one wins
  EXPECT_NE(PixelAt(b, 20, 20), first);
  b.DrawShadedSphere({10, 10, 30, 30}, 1, false, 499, 0);  // behind: nothing
  EXPECT_NE(PixelAt(b, 20, 20), first);
}

TEST(Spheres, DiscWithoutHaloAndHeightsOnTop) {
  TBuf b(100, 100);
  b.DepthUnit = 10;
  b.DrawShadedSphere({20, 20, 60, 60}, 7, false, 1000, 0);
  // The centre is the highest point; the corners of the square are untouched.
  EXPECT_GT(DepthAt(b, 40, 40), DepthAt(b, 40, 25));
  EXPECT_EQ(DepthAt(b, 20, 20), 0);
  EXPECT_EQ(DepthAt(b, 59, 59), 0);
  const int area = WrittenPixels(b);
  EXPECT_NEAR(area, M_PI * 20 * 20, 0.08 * M_PI * 20 * 20);
  // A one-pixel sphere uses the 2-pixel template; a 300-pixel one the 256-pixel template.
  TBuf small(8, 8);
  small.DrawShadedSphere({3, 3, 4, 4}, 1, false, 10, 0);
  EXPECT_LE(WrittenPixels(small), 1);
  TBuf large(400, 400);
  large.DrawShadedSphere({50, 50, 350, 350}, 1, true, 10, 0);
  EXPECT_NEAR(WrittenPixels(large), M_PI * 150 * 150, 0.03 * M_PI * 150 * 150);
}

TEST(Spheres, HighlightOnlyOnLargeTemplates) {
  auto whitePixels = [](int d) {
    TBuf b(300, 300);
    b.DrawShadedSphere({0, 0, d, d}, 3, true, 100, 0);
    int white = 0;
    for (int y = 0; y < d; ++y)
      for (int x = 0; x < d; ++x) white += PixelAt(b, x, y) == std::array<int, 3>{255, 255, 255};
    return white;
  };
  EXPECT_EQ(whitePixels(32), 0);
  EXPECT_GT(whitePixels(120), 0);
}

TEST(Spheres, FlatAndDottedSpheres) {
  TBuf b(100, 100);
  b.DrawFlatSphere({10, 10, 50, 50}, 2, 100);
  EXPECT_EQ(PixelAt(b, 30, 30)[2], 10);
  const int flat = WrittenPixels(b);
  TBuf d(100, 100);
  d.DepthUnit = 1;
  d.DrawDottedSphere({10, 10, 50, 50}, 2, 100);
  const int dotted = WrittenPixels(d);
  EXPECT_GT(dotted, 0);
  EXPECT_LT(dotted, flat / 2);  // a sparse shell
}

// A crowd of overlapping spheres drawn nearest first, as a picture's atoms are: the blocks
// a sphere skips because nearer ones hide it must hold no pixel it would have drawn. The
// reference forgets what it knows of its depths before every sphere, so it draws each
// sphere whole; ties (the same sphere twice, in two colours) go to the later one in both.
TEST(Spheres, SkippingHiddenBlocksChangesNoPixel) {
  struct TSphere {
    TPixelRect Rect;
    int Colour, Z, Unit, Cue;
    bool Highlight;
  };
  std::mt19937 random(20261213);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<TSphere> spheres;
  for (int k = 0; k < 600; ++k) {
    const int d = uniform(1, 140), x = uniform(-40, 230), y = uniform(-40, 180);
    spheres.push_back({{x, y, x + d, y + d},
                       uniform(0, 15),
                       uniform(0, 1500),
                       uniform(0, 12),
                       uniform(0, 4),
                       uniform(0, 3) == 0});
    if (k % 50 == 0)
      spheres.push_back({spheres.back().Rect, (spheres.back().Colour + 1) % 16, spheres.back().Z,
                         spheres.back().Unit, 0, false});
  }
  std::stable_sort(spheres.begin(), spheres.end(),
                   [](const TSphere& a, const TSphere& b) { return a.Z > b.Z; });
  for (TPixelFormat format : {pf24, pf8}) {
    // The whole picture, and a band of it whose blocks start at an odd row.
    for (const auto& [top, bottom] : {std::pair{0, 151}, std::pair{37, 120}}) {
      TBuf skipping(203, 150, format), whole(203, 150, format);
      T3Dbuffer skippingBand, wholeBand;
      skippingBand.ShareRows(skipping, top, bottom);
      for (const TSphere& s : spheres) {
        wholeBand.ShareRows(whole, top, bottom);
        for (T3Dbuffer* b : {&skippingBand, &wholeBand}) {
          b->DepthUnit = s.Unit;
          b->DrawShadedSphere(s.Rect, s.Colour, s.Highlight, s.Z, s.Cue);
        }
      }
      EXPECT_EQ(skipping.ZBuffer, whole.ZBuffer) << "rows " << top << ".." << bottom;
      EXPECT_EQ(skipping.Pixels, whole.Pixels) << "rows " << top << ".." << bottom;
      EXPECT_GT(WrittenPixels(skipping), 0);
    }
  }
}

// Spheres, sticks and lines partly or wholly beyond every edge, or absurd in size, never
// write outside the buffers (AddressSanitizer watches) and stop at the edges.
TEST(Clipping, EveryEdgeAndAbsurdSizes) {
  TBuf b(50, 40);
  b.DepthUnit = 7;
  const TPixelRect rects[] = {{-20, 10, 20, 50},         {35, 10, 75, 50},   {10, -25, 50, 15},
                              {10, 30, 50, 70},          {-30, -30, 90, 90}, {-100, 5, -60, 45},
                              {200, 200, 260, 260},      {20, 20, 20, 20},   {5, 5, 4, 6},
                              {-5000, -5000, 5000, 5000}};
  for (const TPixelRect& r : rects) {
    b.DrawShadedSphere(r, 1, true, 30000, 2);
    b.DrawFlatSphere(r, 2, 30000);
    b.DrawDottedSphere(r, 3, 30000);
  }
  b.DrawLine(-1000000, 20, 5, 1000000, 21, 5, 4);
  b.DrawLine(60, -5, 5, 70, 50, 5, 4);  // beyond the right edge: nothing
  b.DrawLine(-5, -5, 100, 60, 50, 100, 4);
  TCylinder c{{-100000, 10, 100, 20, 1, 0}, {100000, 30, 200, 20, 2, 0}, 9};
  b.DrawCylinder(c);
  c.Multiple = true;
  c.End1 = {25, 20, 50, 10, 1, 0};
  c.End2 = {25, 20, 900, 10, 2, 0};  // end-on
  b.DrawCylinder(c);
  c.End2 = {25, -300000, 60, 10, 2, 3};
  b.DrawCylinder(c);
  EXPECT_GT(WrittenPixels(b), 0);

  TBuf empty(50, 40);
  empty.DrawLine(60, 5, 1, 70, 30, 1, 1);
  empty.DrawLine(-3, -1, 1, -9, 30, 1, 1);
  empty.DrawShadedSphere({52, 0, 71, 19}, 1, false, 10, 0);  // the buffer is 52 wide
  EXPECT_EQ(WrittenPixels(empty), 0);
}

TEST(Lines, EndsIncludedAndDepthInterpolated) {
  TBuf b(20, 20);
  b.DrawLine(2, 3, 100, 12, 3, 200, 5);
  EXPECT_EQ(DepthAt(b, 2, 3), 100);
  EXPECT_EQ(DepthAt(b, 12, 3), 200);
  EXPECT_EQ(DepthAt(b, 7, 3), 150);
  EXPECT_EQ(WrittenPixels(b), 11);
  // A bond line changes colour in proportion to the two atoms' diameters.
  TBuf c(30, 5);
  c.DrawBondLine({0, 2, 10, 30, 1, 0}, {20, 2, 10, 10, 2, 0});
  EXPECT_EQ(PixelAt(c, 14, 2)[2], 5);   // colour 1 for three quarters
  EXPECT_EQ(PixelAt(c, 17, 2)[2], 10);  // then colour 2
  TBuf dbl(30, 10);
  dbl.DrawDoubleBondLine(2, {0, 5, 10, 10, 1, 0}, {20, 5, 10, 10, 1, 0});
  EXPECT_NE(DepthAt(dbl, 10, 3), 0);
  EXPECT_NE(DepthAt(dbl, 10, 7), 0);
  EXPECT_EQ(DepthAt(dbl, 10, 5), 0);
}

TEST(Cylinders, SolidStickBetweenItsEnds) {
  for (auto [x2, y2] : {std::pair{80, 20}, std::pair{20, 80}, std::pair{70, 70}, std::pair{75, 35}}) {
    TBuf b(100, 100);
    b.DepthUnit = 3;
    TCylinder c{{20, 20, 1000, 20, 1, 0}, {x2, y2, 1000, 20, 2, 0}, 8};
    c.Caps = false;
    b.DrawCylinder(c);
    // Every pixel along the axis is covered, with no holes beside it.
    const int steps = std::max(std::abs(x2 - 20), std::abs(y2 - 20));
    for (int s = 0; s <= steps; ++s) {
      const int x = 20 + (x2 - 20) * s / steps, y = 20 + (y2 - 20) * s / steps;
      EXPECT_NE(DepthAt(b, x, y), 0) << x2 << "," << y2 << " step " << s;
    }
    // The two colours split at the middle for equal diameters.
    const auto near1 = PixelAt(b, 20 + (x2 - 20) / 4, 20 + (y2 - 20) / 4);
    const auto near2 = PixelAt(b, 20 + 3 * (x2 - 20) / 4, 20 + 3 * (y2 - 20) / 4);
    EXPECT_NE(near1, near2);
    // Nothing far from the stick.
    EXPECT_EQ(DepthAt(b, 90, 5), 0);
  }
}

// A ribbon's slice: three pixels across each step of the line, the first colour to the
// middle and the second after, darker with a higher cue level plus shade, behind nearer
// pixels, and cut by the buffer's edges in every pixel format.
TEST(BandSlices, ThreePixelsAcrossEachStepInTwoColours) {
  for (TPixelFormat f : {pf24, pf16, pf8}) {
    TBuf b(40, 30, f);
    b.ZBuffer[static_cast<std::size_t>(20 * b.BufferWidth + 30)] = 9000;  // a nearer pixel
    const TBandSlice level{-6, 20, 5000, 36, 20, 5000, 1};                // off the left edge
    b.DrawBandSlices(&level, 1, {1, -1, 2, 2});
    for (int x : {0, 10, 25})
      for (int y : {19, 20, 21}) EXPECT_EQ(DepthAt(b, x, y), 5000) << f << " " << x << "," << y;
    EXPECT_EQ(DepthAt(b, 10, 22), 0);
    EXPECT_EQ(DepthAt(b, 30, 20), 9000);
    const int bytes = f == pf24 ? 3 : f == pf16 ? 2 : 1;
    auto pixel = [&b, bytes](int x, int y) {
      const std::uint8_t* p = &b.Pixels[static_cast<std::size_t>(y * b.Stride + x * bytes)];
      return std::vector<std::uint8_t>(p, p + bytes);
    };
    EXPECT_NE(pixel(5, 20), pixel(25, 20)) << f;
    EXPECT_EQ(pixel(5, 19), pixel(5, 21)) << f;
    if (f == pf24) {
      EXPECT_EQ(PixelAt(b, 5, 20), (std::array<int, 3>{10, 20, 5}));   // colour 1 as it is
      EXPECT_EQ(PixelAt(b, 25, 20), (std::array<int, 3>{16, 32, 8}));  // colour 2 darkened 12/15
    }
    TBuf steep(20, 20, f);
    const TBandSlice across{10, -3, 100, 12, 25, 100, 0};  // off the top and bottom
    steep.DrawBandSlices(&across, 1, {1, 0, 1, 0});
    for (int y : {0, 10, 19}) EXPECT_NE(DepthAt(steep, 10 + 2 * (y + 3) / 28, y), 0) << f << " row " << y;
    EXPECT_EQ(WrittenPixels(steep), 3 * steep.BufferHeight);  // every row, none twice
  }
}

// Slices that cross and tie in depth come out alike in every pixel format, whichever way
// each is drawn: the same depths, and 16-bit colours that are the 24-bit ones packed.
TEST(BandSlices, EveryPixelFormatDrawsTheSameBand) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x(-8, 88), y(-8, 68), reach(-12, 12), z(0, 2000), shade(0, 6);
  std::vector<TBandSlice> slices;
  for (int k = 0; k < 4000; ++k) {
    const int ax = x(random), ay = y(random), az = z(random);
    const bool shortOne = k % 2 == 0;
    slices.push_back({ax, ay, az, shortOne ? ax + reach(random) : x(random),
                      shortOne ? ay + reach(random) : y(random), z(random), shade(random)});
  }
  TBuf rgb24(80, 60, pf24), rgb16(80, 60, pf16);
  for (T3Dbuffer* b : {static_cast<T3Dbuffer*>(&rgb24), static_cast<T3Dbuffer*>(&rgb16)})
    b->DrawBandSlices(slices.data(), static_cast<int>(slices.size()), {1, 0, 3, 2});
  ASSERT_EQ(rgb24.ZBuffer, rgb16.ZBuffer);
  for (int py = 0; py < 60; ++py)
    for (int px = 0; px < 80; ++px) {
      const auto [blue, green, red] = PixelAt(rgb24, px, py);
      std::uint16_t word;
      std::memcpy(&word, &rgb16.Pixels[static_cast<std::size_t>(py * rgb16.Stride + px * 2)], 2);
      ASSERT_EQ(word, Pack555(red, green, blue)) << px << "," << py;
    }
}

}  // namespace

// A walk started part-way along a line visits exactly the points of the whole walk from
// that step on, in every direction, slope and depth change.
TEST(Lines, PartOfAWalkIsPartOfTheWholeWalk) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> coordinate(-300, 300), depth(-40000, 40000);
  for (int run = 0; run < 2000; ++run) {
    const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random),
              y2 = coordinate(random);
    const int z1 = depth(random), z2 = depth(random);
    std::vector<std::array<int, 3>> whole, part;
    WalkLine(x1, y1, z1, x2, y2, z2, [&](int x, int y, int z) { whole.push_back({x, y, z}); });
    const long long steps = static_cast<long long>(whole.size()) - 1;
    std::uniform_int_distribution<long long> step(-2, steps + 2);
    long long first = step(random), last = step(random);
    if (first > last) std::swap(first, last);
    WalkLineSteps(x1, y1, z1, x2, y2, z2, first, last, [&](int x, int y, int z) {
      part.push_back({x, y, z});
    });
    const long long from = std::max(first, 0LL), to = std::min(last, steps);
    ASSERT_EQ(static_cast<long long>(part.size()), std::max(to - from + 1, 0LL));
    for (std::size_t k = 0; k < part.size(); ++k)
      ASSERT_EQ(part[k], whole[static_cast<std::size_t>(from) + k])
          << "line " << x1 << "," << y1 << " to " << x2 << "," << y2 << " from step " << first;
  }
}
