#pragma once
// The parts of the module, each defined in its own file.

#include <pybind11/pybind11.h>

#include "pymodel.h"

namespace py = pybind11;

void BindModel(py::module_& m);         // pymodel.cpp: vexa.Model, read, records
void BindCalculations(py::module_& m);  // calculations.cpp
void BindPicture(py::module_& m);       // picture.cpp: render and the PNG of a model

// Runs work on the model with the GIL released and the model's lock held, so that other
// Python threads go on meanwhile and never touch the model at the same time.
template <typename Work>
auto WithModel(TPyModel& model, Work work) {
  py::gil_scoped_release free;
  std::lock_guard<std::mutex> hold(model.Lock);
  return work(*model.Model);
}
