#include "support/modeldata.h"

#include <gtest/gtest.h>

#include "model/atoms.h"
#include "model/elemdata.h"
#include "support/testdata.h"

void LoadShippedTables() {
  static bool loaded = false;
  if (loaded) return;
  ASSERT_EQ(ReadFigFile(HomeDataFile("VEXA.FIG")), 0);
  loaded = true;
}

int AddTestAtom(TAtoms& atoms, double x, double y, double z, int element) {
  const int i = atoms.AppendAtom();
  atoms.SetPosition(i, {x, y, z});
  atoms.Atoms[i].Element = static_cast<std::uint8_t>(element);
  return i;
}
