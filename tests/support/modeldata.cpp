/*
 * Gives tests the shipped tables, read once and shared by reference, and a short way to add an
 * atom.
 */
#include "support/modeldata.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "model/atoms.h"
#include "model/elemdata.h"
#include "support/testdata.h"

namespace {
TFigData ReadShippedFig() {
  TFigData fig;
  if (ReadFigFile(HomeDataFile("VEXA.FIG"), fig) != 0) {
    ADD_FAILURE() << "the shipped VEXA.FIG could not be read";
    std::abort();  // every later check would fail for the same reason
  }
  return fig;
}
}  // namespace

const TFigData& ShippedFig() {
  // Initialised on the first call only, so later calls neither read the file again nor copy the
  // tables.
  static const TFigData fig = ReadShippedFig();
  return fig;
}

int AddTestAtom(TAtoms& atoms, double x, double y, double z, int element) {
  const int i = atoms.AppendAtom();
  atoms.SetPosition(i, {x, y, z});
  atoms.Atoms[i].Element = static_cast<std::uint8_t>(element);
  return i;
}
