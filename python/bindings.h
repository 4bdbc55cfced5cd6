#pragma once
// The parts of the module, each defined in its own file.

#include <pybind11/pybind11.h>

#include <chrono>

#include "pymodel.h"

namespace py = pybind11;

void BindModel(py::module_& m);         // pymodel.cpp: vexa.Model, read, records
void BindCalculations(py::module_& m);  // calculations.cpp
void BindPicture(py::module_& m);       // picture.cpp: render and the PNG of a model

// The model's lock, waited for with the GIL released. Nobody waits for a model's lock while
// holding the GIL, so a calculation that holds the lock may take the GIL for a moment (to
// look for Ctrl-C) without a deadlock.
inline std::unique_lock<std::mutex> Hold(TPyModel& model) {
  py::gil_scoped_release free;
  return std::unique_lock<std::mutex>(model.Lock);
}

// Runs work on the model with the GIL released and the model's lock held, so that other
// Python threads go on meanwhile and never touch the model at the same time.
template <typename Work>
auto WithModel(TPyModel& model, Work work) {
  py::gil_scoped_release free;
  std::lock_guard<std::mutex> hold(model.Lock);
  return work(*model.Model);
}

// Lets Ctrl-C stop a long calculation that runs with the GIL released: Pending asks Python,
// at most every tenth of a second, whether a signal's exception (KeyboardInterrupt) is due,
// and once it is stays true; Raise, with the GIL back, raises it.
class TInterruptPoll {
 public:
  bool Pending() {
    const auto now = std::chrono::steady_clock::now();
    if (Interrupted || now < Next) return Interrupted;
    Next = now + Interval;
    py::gil_scoped_acquire hold;
    Interrupted = PyErr_CheckSignals() != 0;
    return Interrupted;
  }
  void Raise() const {
    if (Interrupted) throw py::error_already_set();
  }

 private:
  static constexpr std::chrono::milliseconds Interval{100};
  bool Interrupted = false;
  std::chrono::steady_clock::time_point Next = std::chrono::steady_clock::now() + Interval;
};
