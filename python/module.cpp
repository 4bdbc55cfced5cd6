// The Python module "vexa": reading, calculating, drawing and writing models from Python.

#include <pybind11/pybind11.h>

#include "bindings.h"

PYBIND11_MODULE(vexa, m) {
  m.doc() =
      "Vexa's models and calculations from Python: read and write model files, minimise, "
      "charge, measure surfaces, superpose, dock and draw models, build peptides and "
      "molecules from SMILES.";
  m.attr("__version__") = VEXA_VERSION;
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const TFileError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    } catch (const TDataError& e) {
      PyErr_SetString(PyExc_ImportError, e.what());
    }
  });
  try {
    VexaData();  // missing data files stop the import with the reason
  } catch (const TDataError& e) {
    throw py::import_error(e.what());
  }
  BindModel(m);
  BindCalculations(m);
  BindPicture(m);
}
