#include "proteinscene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/host.h"
#include "edit/openmodel.h"
#include "model/elemdata.h"

namespace {

const char* const FabFile = "/usr/share/freesasa/test-data/1a0q.pdb";

}  // namespace

void FindBondsByDistance(TAtoms& m) {
  const TFigData& fig = m.Fig();
  // Atoms sorted by their 2.5-angstrom cell; each atom is compared with the atoms of its
  // own and the 26 neighbouring cells.
  using TCell = std::array<long long, 3>;
  auto cellOf = [](const TAtomRec& a) {
    auto key = [](double v) { return static_cast<long long>(std::floor(v / 2.5)); };
    return TCell{key(a.X), key(a.Y), key(a.Z)};
  };
  std::vector<std::pair<TCell, int>> cells;
  for (int i = 1; i <= m.AtomCount; ++i) cells.push_back({cellOf(m.Atoms[i]), i});
  std::sort(cells.begin(), cells.end());
  auto byCell = [](const std::pair<TCell, int>& a, const std::pair<TCell, int>& b) {
    return a.first < b.first;
  };
  for (int i = 1; i <= m.AtomCount; ++i) {
    const TCell c = cellOf(m.Atoms[i]);
    for (long long x = c[0] - 1; x <= c[0] + 1; ++x)
      for (long long y = c[1] - 1; y <= c[1] + 1; ++y)
        for (long long z = c[2] - 1; z <= c[2] + 1; ++z) {
          const auto range =
              std::equal_range(cells.begin(), cells.end(), std::pair{TCell{x, y, z}, 0}, byCell);
          for (auto it = range.first; it != range.second; ++it) {
            const int j = it->second;
            if (j <= i) continue;
            const double s =
                fig.ElementTable[m.Atoms[i].Element].Radius + fig.ElementTable[m.Atoms[j].Element].Radius;
            const double d = m.Distance(i, j);
            if (d >= fig.BondLengthMinFactor * s && d < fig.BondLengthMaxFactor * s) m.AppendBond(i, j, 0);
          }
        }
  }
}

const TFigData& BenchFig() {
  static const TFigData fig = [] {
    TFigData f;
    if (ReadFigFile(std::string(VEXA_DATA_DIR) + "VEXA.FIG", f) != 0) std::abort();
    return f;
  }();
  return fig;
}

bool FillProteinScene(TModel& model, int copies, int style, int maxAtoms, TPixelFormat format, bool bonds) {
  TSilentHost host;
  TModel fab{BenchFig()};
  if (OpenModelFile(fab, FabFile, host, {.Place = false, .WriteRemarks = false}) != orOpened) return false;
  fab.SetFlags(afMark);
  const int side = static_cast<int>(std::ceil(std::cbrt(copies)));
  for (int k = 0; k < copies; ++k) {
    const int s = model.AtomCount;
    fab.CopyFlaggedTo(model, afMark);
    for (int i = s + 1; i <= model.AtomCount; ++i) {
      model.Atoms[i].Flags = 0;
      model.Atoms[i].X += 50.0 * (k % side);
      model.Atoms[i].Y += 50.0 * (k / side % side);
      model.Atoms[i].Z += 80.0 * (k / (side * side));
    }
  }
  if (maxAtoms > 0 && model.AtomCount > maxAtoms) model.AtomCount = maxAtoms;
  if (bonds) FindBondsByDistance(model);
  model.PixelFormat = format;
  model.SetViewport({0, 0, 1280, 1024});
  model.FitToWindow(0);
  model.SetRotationCentre(0);
  for (int i = 1; i <= model.AtomCount; ++i)
    model.ScreenAtoms[static_cast<std::size_t>(i)].DisplayStyle = static_cast<std::uint8_t>(style);
  const std::uint32_t colours[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x0080FF, 0xC0C0C0, 0x909090, 0xFF4040, 0x00FF00, 0xFFFF00,
                                     0x2020FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int c = 0; c < 16; ++c) model.Buffer.SetColour(c, colours[c]);
  model.ShadeCue = true;
  return true;
}
