#pragma once
// Large real scenes for the benchmarks: copies of the antibody Fab 1a0q (3 301 atoms in
// the PDB file, from Debian's freesasa package) read through the PDB import.

#include "document/model.h"

// The tables of the source tree's VEXA.FIG, read on first use.
const TFigData& BenchFig();
// Fills model with copies of the Fab side by side (or the first maxAtoms of them), in one
// style, fitted to a 1280 x 1024 window; bonds from Connectivity when asked. False when
// the PDB file is missing.
bool FillProteinScene(TModel& model, int copies, int style, int maxAtoms, TPixelFormat format, bool bonds);
