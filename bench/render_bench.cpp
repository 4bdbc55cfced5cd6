// One frame as the window draws it: sort, project and draw, into a 24-bit (or 16-bit or
// palette) image of 1280 x 1024, for real structures: the antibody Fab 1a0q (3 301 atoms
// in the PDB file) read through the PDB import, tiled for the large scenes.
//
// With --picture-dir=DIR each scene's last frame is written as DIR/<scene>.ppm to look at.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/host.h"
#include "document/model.h"
#include "document/ribbons.h"
#include "edit/openmodel.h"
#include "model/elemdata.h"
#include "proteinscene.h"

namespace {

std::string PictureDir;

std::unique_ptr<TModel> MakeScene(int copies, int style, int maxAtoms, TPixelFormat format, bool bonds) {
  auto model = std::make_unique<TModel>(BenchFig());
  if (!FillProteinScene(*model, copies, style, maxAtoms, format, bonds)) return nullptr;
  return model;
}

void WritePpm(const TModel& m, const std::string& name) {
  if (PictureDir.empty() || m.Buffer.Format != pf24) return;
  std::FILE* f = std::fopen((PictureDir + "/" + name + ".ppm").c_str(), "wb");
  if (!f) return;
  const int w = m.Viewport.Width(), h = m.Viewport.Height();
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &m.Buffer.Pixels[static_cast<std::size_t>(y * m.Buffer.Stride + x * 3)];
      const std::uint8_t rgb[3] = {p[2], p[1], p[0]};
      std::fwrite(rgb, 1, 3, f);
    }
  std::fclose(f);
}

void DrawFrames(benchmark::State& state, TModel* m, const std::string& name) {
  if (!m) {
    state.SkipWithError("1a0q.pdb not found: install Debian's freesasa package");
    return;
  }
  for (auto _ : state) {
    m->RotateY(0, 0, 0.02);  // a drag step: the order changes a little every frame
    m->DrawPicture(0x000000, 0);
  }
  state.SetItemsProcessed(state.iterations() * m->AtomCount);
  WritePpm(*m, name);
  if (m->ShowRibbons) {
    // The slices and the pixels the band covers, on average over a turn about the vertical
    // axis (to match another program's scale), counted after the timed frames.
    constexpr int turn = 314;  // steps of 0.02 radian
    double slices = 0, covered = 0;
    for (int k = 0; k < turn; ++k) {
      m->RotateY(0, 0, 0.02);
      m->DrawPicture(0x000000, 0);
      slices += m->RibbonSlicesDrawn;
      covered += static_cast<double>(std::count_if(m->Buffer.ZBuffer.begin(), m->Buffer.ZBuffer.end(),
                                                   [](std::uint16_t z) { return z != 0; }));
    }
    state.counters["slices"] = slices / turn;
    state.counters["covered"] = covered / turn;
  }
}

void BM_BallAndStick1000(benchmark::State& state) {
  auto m = MakeScene(1, 3, 1000, pf24, true);
  DrawFrames(state, m.get(), "ballstick1000");
}
BENCHMARK(BM_BallAndStick1000)->Unit(benchmark::kMillisecond);

// The costly style: the electrostatic surface (style 6) of 1 000 charged atoms.
void BM_Electrostatic1000(benchmark::State& state) {
  auto m = MakeScene(1, 6, 1000, pf24, true);
  if (m) {
    // Charges of the usual sizes and signs for a protein's atoms, by element.
    for (int i = 1; i <= m->AtomCount; ++i) {
      const int e = m->Atoms[i].Element;
      m->Atoms[i].Charge = e == 7 ? -0.35 : e == 8 ? -0.5 : e == 6 ? 0.25 : 0.0;
    }
    m->ScaleFromCharges();
  }
  DrawFrames(state, m.get(), "electrostatic1000");
}
BENCHMARK(BM_Electrostatic1000)->Unit(benchmark::kMillisecond);

void BM_SpaceFilling10k(benchmark::State& state) {
  auto m = MakeScene(3, 4, 10000, static_cast<TPixelFormat>(state.range(0)), false);
  DrawFrames(state, m.get(), "spacefill10k");
}
BENCHMARK(BM_SpaceFilling10k)->Arg(pf24)->Arg(pf16)->Arg(pf8)->Unit(benchmark::kMillisecond);

void BM_SpaceFilling100k(benchmark::State& state) {
  auto m = MakeScene(32, 4, 100000, pf24, false);
  DrawFrames(state, m.get(), "spacefill100k");
}
BENCHMARK(BM_SpaceFilling100k)->Unit(benchmark::kMillisecond);

// 5 700 atoms (the Fab and part of a second) in space filling at 3840 x 2160, drawn in one
// band (the argument 1) or in bands shared out among the cores (0).
void BM_SpaceFilling5700At4K(benchmark::State& state) {
  auto m = MakeScene(2, 4, 5700, pf24, false);
  if (m) {
    m->SetViewport({0, 0, 3840, 2160});
    m->FitToWindow(0);
    m->SetRotationCentre(0);
    m->DrawBands = static_cast<int>(state.range(0));
  }
  DrawFrames(state, m.get(), "spacefill5700-4k");
}
BENCHMARK(BM_SpaceFilling5700At4K)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The Fab alone at 1024 x 768, filling the window, and at the scale RasMol shows it in a
// window of that size: 8.8 pixels per angstrom, measured on RasMol's own picture (455 pixels
// across the 51.7 angstrom of the molecule's x extent with its atoms' radii).
void FabAt1024x768(benchmark::State& state, double scale, const std::string& name) {
  auto m = MakeScene(1, 4, 0, pf24, false);
  if (m) {
    m->SetViewport({0, 0, 1024, 768});
    m->FitToWindow(0);
    if (scale > 0) m->ScaleX = m->ScaleY = scale;
    m->SetRotationCentre(0);
  }
  DrawFrames(state, m.get(), name);
}
void BM_Fab1024x768(benchmark::State& state) { FabAt1024x768(state, 0, "fab"); }
BENCHMARK(BM_Fab1024x768)->Unit(benchmark::kMillisecond);
void BM_FabAtRasMolScale(benchmark::State& state) { FabAt1024x768(state, 8.8, "fab-rasmol-scale"); }
BENCHMARK(BM_FabAtRasMolScale)->Unit(benchmark::kMillisecond);

// Ribbons alone: one for each protein chain, every other atom hidden, as RasMol draws
// "ribbons on" after "wireframe off; spacefill off".
std::unique_ptr<TModel> RibbonScene(int copies) {
  auto m = MakeScene(copies, 0, 0, pf24, true);
  if (!m) return m;
  TSilentHost host;
  DefineChainRibbons(*m, host);
  for (int i = 1; i <= m->AtomCount; ++i)
    if (!(m->Atoms[i].Flags & afRibbon)) m->Atoms[i].Flags |= afHidden;
  m->ShowRibbons = true;
  return m;
}

// The Fab's two chains in a 1024 x 768 window, at the scale where they cover as many pixels
// as RasMol's ribbons do in its window of that size, on average over a turn about the
// vertical axis (68 900 pixels in ten pictures 36 degrees apart; RasMol's band is wider and
// its scale 8.8 pixels per angstrom); in bands on every core (0) or in one (1).
void BM_FabRibbonsAtRasMolScale(benchmark::State& state) {
  auto m = RibbonScene(1);
  if (m) {
    m->SetViewport({0, 0, 1024, 768});
    m->FitToWindow(0);
    m->ScaleX = m->ScaleY = 8.25;
    m->SetRotationCentre(0);
    m->DrawBands = static_cast<int>(state.range(0));
  }
  DrawFrames(state, m.get(), "fab-ribbons-rasmol-scale");
}
BENCHMARK(BM_FabRibbonsAtRasMolScale)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A frame of a drag (half the slices) with the ribbons of three Fabs, 9 627 atoms, at
// 1280 x 1024.
void BM_RibbonsDrag10k(benchmark::State& state) {
  auto m = RibbonScene(3);
  if (m) m->Dragging = true;
  DrawFrames(state, m.get(), "ribbons-drag10k");
}
BENCHMARK(BM_RibbonsDrag10k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--picture-dir=", 14) == 0) PictureDir = argv[i] + 14;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
