/*
 * Supplies the benchmarks with one shared set of element data and with ready-to-draw protein
 * scenes. A scene starts from a single import of the Fab, whose atoms are appended to the caller's
 * model as shifted copies. The model is then cut to size, bonded if asked, and given its view,
 * style and colours.
 */
#include "proteinscene.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/host.h"
#include "document/openfile.h"
#include "edit/connectivity.h"
#include "model/elemdata.h"

namespace {

const char* const FabFile = "/usr/share/freesasa/test-data/1a0q.pdb";

}  // namespace

const TFigData& BenchFig() {
  // The static's initialiser runs once, on the first call; a failed read ends the program, so
  // callers need no check.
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
  TOpenOptions options;
  options.Place = false;
  options.WriteRemarks = false;
  options.FindBonds = false;
  if (OpenModelFile(fab, FabFile, host, options) != orOpened) return false;
  fab.SetFlags(afMark);
  // Edge of the smallest cube of cells that holds every copy: 31 copies give 4, and copy 30 lands
  // at column 2, row 3, layer 1, a shift of 100, 150, 80.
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
  // Cut before the bond search, so that it runs over the kept atoms only; a maxAtoms of 0 keeps
  // them all.
  if (maxAtoms > 0 && model.AtomCount > maxAtoms) model.AtomCount = maxAtoms;
  if (bonds) FindBonds(model, true, host);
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
