/*
 * Sets the starting view and sizes the screen records with the atoms, releasing their memory at
 * zero.
 */
#include "model/model.h"

TModel::TModel() {
  ViewSize = 10.0;
  AxisVectors = {TVec3{1, 0, 0}, TVec3{0, 1, 0}, TVec3{0, 0, 1}};
}

void TModel::SetAtomCapacity(int n) {
  TMolecule::SetAtomCapacity(n);
  if (n <= 0)
    std::vector<TScreenAtom>().swap(ScreenAtoms);
  else
    ScreenAtoms.resize(static_cast<std::size_t>(n) + 1, TScreenAtom{});
}
