#include "render/picture.h"

#include <gtest/gtest.h>

#include <fmt/core.h>
#include <algorithm>
#include <cstdio>

#include "base/host.h"
#include "document/model.h"
#include "document/openfile.h"
#include "document/ribbons.h"
#include "document/viewsettings.h"
#include "files/settingsstore.h"
#include "support/modeldata.h"
#include "support/testdata.h"

namespace {

TEST(PictureFiles, BitmapAndJpeg) {
  // A 5 x 3 picture: blue, green, red bytes with a row stride larger than the width.
  std::vector<std::uint8_t> pixels(4 * 3 * 3, 0);
  pixels[0] = 255;                 // top-left pixel blue
  pixels[2 * 12 + 3 * 1 + 2] = 9;  // bottom row, second pixel: red 9
  const TPictureView view{pixels.data(), 3, 3, 12};
  const std::string folder = MakeTempFolder();
  ASSERT_EQ(WriteBmp(folder + "p.bmp", view), 0);
  const std::string bmp = ReadWholeFile(folder + "p.bmp");
  ASSERT_EQ(bmp.size(), 54u + 3 * 12);  // rows padded to four bytes
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);  // bits per pixel
  // Bottom-up rows: the file's first row is the picture's last.
  EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 3 + 2]), 9);
  EXPECT_EQ(static_cast<unsigned char>(bmp[54 + 2 * 12]), 255);

  ASSERT_EQ(WriteJpeg(folder + "p.jpg", view), 0);
  const std::string jpg = ReadWholeFile(folder + "p.jpg");
  ASSERT_GT(jpg.size(), 100u);
  EXPECT_EQ(static_cast<unsigned char>(jpg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpg[1]), 0xD8);               // start of image
  EXPECT_EQ(static_cast<unsigned char>(jpg[jpg.size() - 1]), 0xD9);  // end of image

  EXPECT_NE(WriteBmp("/nonexistent-vexa/p.bmp", view), 0);
  EXPECT_NE(WriteJpeg(folder + "q.jpg", TPictureView{pixels.data(), 0, 0, 0}), 0);
}

// 64 x 64 pictures of caffeine in each solid style, pinned by a hash of their pixels: any
// change to projection, templates, ramps or sticks shows here. (Surfaces depend on the
// vector unit's rounding and are tested by their properties instead.)
// Caffeine with the shipped view settings, in a picture of width x height.
void LoadCaffeine(TModel& m, int width, int height) {
  TMemorySettings factory;
  TAppPreferences app;
  EXPECT_EQ(LoadViewSettings(m, app, HomeDataFile("VEXAVIEW.FIG"), factory), 0);
  TSilentHost host;
  EXPECT_EQ(LoadMolecule(m, TestDataFile("mol/caffeine.mmff.mol"), host), 0);
  m.SetViewport({0, 0, width, height});
}

std::uint64_t PictureHash(int style) {
  TModel m{ShippedFig()};
  LoadCaffeine(m, 64, 64);
  m.FitToWindow(afHidden);
  m.SetStyle(style, true);
  m.Buffer.FillImage(0x000000);
  m.DrawScene();
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the viewport's rows
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64 * 3; ++x) {
      hash ^= m.Buffer.Pixels[static_cast<std::size_t>(y * m.Buffer.Stride + x)];
      hash *= 1099511628211ull;
    }
  return hash;
}

struct TGolden {
  int Style;
  std::uint64_t Hash;
};

class GoldenPictures : public testing::TestWithParam<TGolden> {};

TEST_P(GoldenPictures, Style) {
  EXPECT_EQ(PictureHash(GetParam().Style), GetParam().Hash)
      << fmt::format("{:#x}", PictureHash(GetParam().Style));
}

INSTANTIATE_TEST_SUITE_P(Caffeine, GoldenPictures,
                         testing::Values(TGolden{0, 0x3fdc786d2ec26ba0ull}, TGolden{1, 0xe7c352eec46ac61dull},
                                         TGolden{2, 0xc652b439419006feull}, TGolden{3, 0x3fdc786d2ec26ba0ull},
                                         TGolden{4, 0x769f84a269045915ull},
                                         TGolden{7, 0x287d4185300184dcull}),
                         [](const auto& info) { return "style" + std::to_string(info.param.Style); });

// Ubiquitin in place of the model, its chain drawn as a ribbon.
void OpenUbiquitinRibbon(TModel& m) {
  TSilentHost host;
  TOpenOptions how;
  how.WriteRemarks = false;
  ASSERT_EQ(OpenModelFile(m, TestDataFile("pdb/1ubq.pdb"), host, how), orOpened);
  ASSERT_EQ(DefineChainRibbons(m, host), 1);
  m.ShowRibbons = true;
}

// A picture drawn in tiles equals the picture drawn whole, pixel for pixel: spheres, sticks,
// lines, the grid and ribbons cross the tiles' edges (tiles of 37 do not divide 160 x 120).
TEST(Tiles, MeetWithoutSeams) {
  struct TCase {
    int Style;
    bool Perspective, Grid, Ribbons;
  };
  for (const TCase& c :
       {TCase{1, false, false, false}, TCase{2, true, false, false}, TCase{3, false, true, false},
        TCase{4, true, false, false}, TCase{7, false, false, false}, TCase{3, false, false, true}}) {
    SCOPED_TRACE("style " + std::to_string(c.Style) + (c.Ribbons ? " with ribbons" : ""));
    TModel m{ShippedFig()};
    const int w = 160, h = 120;
    LoadCaffeine(m, w, h);
    if (c.Ribbons) OpenUbiquitinRibbon(m);
    m.FitToWindow(afHidden);
    m.ZoomBy(1.3);  // atoms cut by the picture's edges too
    m.SetStyle(c.Style, true);
    m.Perspective = c.Perspective;
    m.FixedGrid = c.Grid;
    auto rows = [&m](std::vector<std::uint8_t>& out, int x, int y, int tw, int th) {
      for (int r = 0; r < th; ++r)
        std::copy_n(&m.Buffer.Pixels[static_cast<std::size_t>(r * m.Buffer.Stride)], tw * 3,
                    &out[static_cast<std::size_t>(((y + r) * w + x) * 3)]);
    };
    std::vector<std::uint8_t> whole(w * h * 3), tiled(w * h * 3, 0xAB);
    m.Buffer.FillImage(0x203040);
    m.DrawScene();
    rows(whole, 0, 0, w, h);
    const double scale = m.ScaleX;
    int tiles = 0;
    m.RenderTiles(37, 0x203040, 0, [&](int x, int y, int tw, int th) {
      ++tiles;
      rows(tiled, x, y, tw, th);
    });
    EXPECT_EQ(tiles, 5 * 4);
    const auto differ = std::mismatch(whole.begin(), whole.end(), tiled.begin());
    EXPECT_TRUE(differ.first == whole.end())
        << "first difference at pixel " << (differ.first - whole.begin()) / 3;
    // The view is the picture's again, the renderer a tile's until the view is restored.
    EXPECT_EQ(m.Viewport.Width(), w);
    EXPECT_EQ(m.ScaleX, scale);
    EXPECT_EQ(m.Buffer.BufferWidth, (37 / 4 + 1) * 4);
  }
}

TEST(Tiles, APictureSizeScalesTheViewAndTheStereoOffset) {
  TModel m{ShippedFig()};
  m.SetViewport({0, 0, 200, 100});
  m.ScaleX = m.ScaleY = 10;
  m.StereoOffset = 80;
  const TModel::TSavedView window = m.SaveView();
  m.SetPictureSize(2000, 1000);
  EXPECT_EQ(m.ScaleX, 100);
  EXPECT_EQ(m.StereoOffset, 800);  // the two images as far apart, for the picture's width
  EXPECT_EQ(m.OriginX, 1000);
  EXPECT_EQ(m.OriginY, 500);
  m.RestoreView(window);
  EXPECT_EQ(m.ScaleX, 10);
  EXPECT_EQ(m.StereoOffset, 80);
  EXPECT_EQ(m.OriginX, 100);
  EXPECT_EQ(m.Buffer.BufferWidth, (200 / 4 + 1) * 4);
}

TEST(Tiles, PrintRectKeepsTheWindowsShape) {
  struct TCase {
    int ClientW, ClientH, PageW, PageH;
    TViewRect Expected;
  };
  for (const TCase& c : {TCase{100, 400, 1000, 800, {0, 0, 200, 800}},   // tall and narrow: full height
                         TCase{400, 100, 1000, 800, {0, 0, 1000, 250}},  // wide: full width
                         TCase{500, 400, 1000, 800, {0, 0, 1000, 800}},  // the page's shape
                         TCase{0, 0, 1000, 800, {0, 0, 1000, 800}}}) {   // no window size yet
    const TViewRect r = TModel::PrintRect(c.ClientW, c.ClientH, c.PageW, c.PageH);
    EXPECT_EQ(r.Right, c.Expected.Right) << c.ClientW << "x" << c.ClientH;
    EXPECT_EQ(r.Bottom, c.Expected.Bottom) << c.ClientW << "x" << c.ClientH;
  }
}

}  // namespace

// A picture drawn in bands on several threads is the picture drawn on one, pixel for
// pixel: every style (the dotted and the potential surfaces too), selected atoms, ribbons,
// both grids, perspective and stereo, in each pixel format.
TEST(Bands, ThePictureIsTheSameHoweverManyBandsDrawIt) {
  TModel m{ShippedFig()};
  const int w = 300, h = 200;
  LoadCaffeine(m, w, h);
  OpenUbiquitinRibbon(m);
  TSilentHost host;
  m.FitToWindow(afHidden);
  m.ZoomBy(1.2);
  // Ribbons over the first 40 residues only; the rest in every style by turns, some of it
  // selected, with charges for the surfaces.
  DeleteRibbons(m, {1});
  m.ClearFlags(afSelected);
  for (int i = 1; i <= m.AtomCount; ++i)
    if (m.Atoms[i].ResidueNumber >= 1 && m.Atoms[i].ResidueNumber <= 40) m.Atoms[i].Flags |= afSelected;
  ASSERT_TRUE(DefineRibbon(m, host, false, true));
  for (int i = 1; i <= m.AtomCount; ++i) {
    m.ScreenAtoms[static_cast<std::size_t>(i)].DisplayStyle = static_cast<std::uint8_t>(i % 8);
    m.Atoms[i].Charge = (i % 3 - 1) * 0.3;
    if (i % 17 == 0) m.Atoms[i].Flags |= afSelected;
  }
  m.ScaleFromCharges();
  m.RotatingGrid = true;
  m.BuildRotatingGrid(w, h);
  for (TPixelFormat format : {pf24, pf16, pf8})
    for (bool stereo : {false, true}) {
      SCOPED_TRACE(std::to_string(format) + (stereo ? " stereo" : ""));
      m.PixelFormat = format;
      m.SetViewport({0, 0, w, h});
      m.SideBySide = stereo;
      m.FixedGrid = !stereo;
      m.Perspective = stereo;
      auto picture = [&m](int bands) {
        m.DrawBands = bands;
        m.DrawPicture(0x203040, 7);
        return m.Buffer.Pixels;
      };
      const std::vector<std::uint8_t> one = picture(1);
      EXPECT_GT(m.ChargeAtomCount + m.ElectrostaticAtomCount, 0);
      EXPECT_GT(m.RibbonSlicesDrawn, 0);
      for (int bands : {2, 3, 7}) {
        const std::vector<std::uint8_t> banded = picture(bands);
        const auto differ = std::mismatch(one.begin(), one.end(), banded.begin());
        EXPECT_TRUE(differ.first == one.end())
            << bands << " bands differ at byte " << (differ.first - one.begin()) << " of " << one.size();
      }
    }
}
