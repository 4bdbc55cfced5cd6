#include "proteinscene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/host.h"
#include "files/openmodel.h"
#include "model/elemdata.h"

namespace {

const char* const FabFile = "/usr/share/freesasa/test-data/1a0q.pdb";

// Bonds from distances with the program's bond-length factors, through a cell grid.
void FindBondsByDistance(TAtoms& m) {
  const double cell = 2.5;
  auto key = [cell](double v) { return static_cast<long long>(std::floor(v / cell)); };
  std::vector<std::pair<std::uint64_t, int>> cells;
  auto hash = [](long long x, long long y, long long z) {
    return static_cast<std::uint64_t>((x * 73856093) ^ (y * 19349663) ^ (z * 83492791));
  };
  for (int i = 1; i <= m.AtomCount; ++i)
    cells.push_back({hash(key(m.Atoms[i].X), key(m.Atoms[i].Y), key(m.Atoms[i].Z)), i});
  std::sort(cells.begin(), cells.end());
  for (int i = 1; i <= m.AtomCount; ++i) {
    const long long cx = key(m.Atoms[i].X), cy = key(m.Atoms[i].Y), cz = key(m.Atoms[i].Z);
    for (long long x = cx - 1; x <= cx + 1; ++x)
      for (long long y = cy - 1; y <= cy + 1; ++y)
        for (long long z = cz - 1; z <= cz + 1; ++z) {
          auto range = std::equal_range(cells.begin(), cells.end(), std::make_pair(hash(x, y, z), 0),
                                        [](auto& a, auto& b) { return a.first < b.first; });
          for (auto it = range.first; it != range.second; ++it) {
            const int j = it->second;
            if (j <= i) continue;
            const double s =
                ElementTable[m.Atoms[i].Element].Radius + ElementTable[m.Atoms[j].Element].Radius;
            const double d = m.Distance(i, j);
            if (d >= FigData.BondLengthMinFactor * s && d < FigData.BondLengthMaxFactor * s)
              m.AppendBond(i, j, 0);
          }
        }
  }
}

}  // namespace

void LoadBenchTables() {
  static bool done = false;
  if (!done && ReadFigFile(std::string(VEXA_DATA_DIR) + "VEXA.FIG") != 0) std::abort();
  done = true;
}

bool FillProteinScene(TModel& model, int copies, int style, int maxAtoms, TPixelFormat format, bool bonds) {
  LoadBenchTables();
  TSilentHost host;
  TModel fab;
  if (OpenModelFile(fab, FabFile, host, false) != orOpened) return false;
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
