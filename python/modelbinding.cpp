// vexa.Model and the functions that read and write model files.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>

#include "base/ioerror.h"
#include "base/textreader.h"
#include "bindings.h"
#include "document/modelrecords.h"
#include "document/openfile.h"
#include "files/modelformat.h"
#include "model/bondorders.h"

namespace {

TOpenOptions ReadOptions(int record) {
  TOpenOptions how;
  how.Place = false;         // the file's coordinates, as vexa-cli keeps them
  how.WriteRemarks = false;  // a script writes only what it asks for
  how.Record = record;
  return how;
}

// Raises as Python expects when a model could not be read.
void CheckOpened(TOpenResult result, const std::string& path, const TOpenOutcome& outcome,
                 const TPyHost& host) {
  // A failed read becomes OSError with the system's reason. Other results short of success become
  // ValueError, with the messages the host collected during the import.
  if (result == orReadError) throw TFileError("cannot read " + path + ": " + IOErrorText(outcome.IOError));
  if (result != orOpened) throw py::value_error(host.Explain("cannot import " + path));
}

std::unique_ptr<TPyModel> Read(const std::string& path, int record) {
  if (record < 1) throw py::value_error("record counts from 1");
  auto model = std::make_unique<TPyModel>();
  WithModel(*model, [&](TModel& m) {
    TPyHost host;
    TOpenOutcome outcome;
    // CheckOpened takes outcome and host by reference, so it sees what OpenModelFile wrote into
    // them, in whatever order the arguments are evaluated.
    CheckOpened(OpenModelFile(m, path, host, ReadOptions(record), &outcome), path, outcome, host);
    // Tested after CheckOpened, since the count means something only for a file that opened.
    // Asking for record 4 of a file of 3 raises IndexError, and the model read so far is dropped.
    if (record > outcome.RecordCount)
      throw py::index_error(path + " holds " + std::to_string(outcome.RecordCount) +
                            " molecule(s): there is no record " + std::to_string(record));
  });
  return model;
}

// The records of a file, its text read once, each made a model when it is asked for.
struct TRecordIterator {
  std::string Path;
  std::shared_ptr<const TModelRecords> Records;
  int Next = 1;

  std::unique_ptr<TPyModel> Advance() {
    // With two records Next goes 1, 2, 3; the third call stops, and so do later ones, because Next
    // is no longer raised.
    if (Next > Records->Count()) throw py::stop_iteration();
    // Next moves on before the record is loaded, so one that cannot be imported raises once and
    // the following call goes on with the record after it. The GIL is held here, so two threads
    // sharing the iterator get different numbers.
    const int k = Next++;
    auto model = std::make_unique<TPyModel>();
    WithModel(*model, [&](TModel& m) {
      TPyHost host;
      TOpenOutcome outcome;
      CheckOpened(Records->Load(k, m, host, &outcome), Path, outcome, host);
    });
    return model;
  }
};

// The file is opened here and not at the first step of the loop, so a missing or unreadable file
// raises from the call to records itself.
TRecordIterator Records(const std::string& path) {
  auto records = std::make_shared<TModelRecords>(VexaData().Fig);
  TPyHost host;
  TOpenOutcome outcome;
  TOpenResult result;
  {
    // The block ends before CheckOpened so that the GIL is released for the reading and parsing
    // alone.
    py::gil_scoped_release free;
    result = records->Open(path, host, ReadOptions(1), &outcome);
  }
  CheckOpened(result, path, outcome, host);
  return TRecordIterator{path, std::move(records)};
}

void CheckWritable(const std::string& path) {
  // The format comes from the path, with Unknown as the one to fall back on, so a name that says
  // nothing is refused. Both writers call this first, before a lock is taken or a file touched.
  if (FormatToWrite(path, TModelFormat::Unknown) == TModelFormat::Unknown)
    throw py::value_error(UnknownFormatText(path));
}

void Write(TPyModel& model, const std::string& path) {
  CheckWritable(path);
  // The lock is held for the whole save, so no other thread can change the atoms halfway through
  // the file.
  WithModel(model, [&](TModel& m) {
    TPyHost host;
    if (!SaveModelAs(m, path, host)) throw TFileError(host.Explain("cannot write " + path));
  });
}

// Several models in one file, in order. Each is locked while the file is made, in the
// order of their addresses, so that two threads writing the same models never wait on
// each other.
void WriteAll(const std::vector<TPyModel*>& models, const std::string& path) {
  CheckWritable(path);
  // A format for one molecule needs a list of exactly one: two models to a .mol raise, and so does
  // an empty list.
  if (!HoldsSeveralModels(FormatToWrite(path, TModelFormat::Unknown)) && models.size() != 1)
    throw py::value_error("one file of several models is an .sdf, .sd, .pdb, .cif, .mmcif or .xyz file");
  std::vector<const TMolecule*> atoms;
  for (TPyModel* p : models) {
    // pybind11 hands over None in the list as a null pointer, which must be caught before it is
    // used here and for its lock below.
    if (!p) throw py::value_error("write takes models, not None");
    atoms.push_back(p->Model.get());
  }
  // A std::mutex must not be locked twice by one thread, so a model that appears twice is locked
  // once. For the list B, A, A the locks are taken on A and B, while atoms still holds B, A, A and
  // the file gets three entries.
  std::vector<TPyModel*> distinct = models;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // Declared before the locks, and so destroyed after them: the GIL is not waited for until every
  // model is free again. Taking the locks with the GIL held could deadlock with a calculation that
  // polls for Ctrl-C.
  py::gil_scoped_release free;
  std::vector<std::unique_lock<std::mutex>> holds;
  for (TPyModel* p : distinct) holds.emplace_back(p->Lock);
  TPyHost host;
  if (!SaveModelsAs(atoms, path, host)) throw TFileError(host.Explain("cannot write " + path));
}

int AtomCount(TPyModel& model) {
  // Hold gives the GIL up only while it waits. Afterwards both are held, so the accessors that
  // follow can read the model and make Python objects in one go.
  const auto hold = Hold(model);
  return model.Model->AtomCount;
}

py::array_t<double> Positions(TPyModel& model) {
  const auto hold = Hold(model);
  const TModel& m = *model.Model;
  // A new array of its own, not a view of the atoms, which would dangle or change once the lock is
  // gone.
  py::array_t<double> xyz({m.AtomCount, 3});
  // The unchecked accessor tests no index, so the loop must stay within the shape given above.
  // Rows count from 0 and atoms from 1, hence i + 1.
  auto out = xyz.mutable_unchecked<2>();
  for (int i = 0; i < m.AtomCount; ++i) {
    const TAtomRec& a = m.Atoms[i + 1];
    out(i, 0) = a.X, out(i, 1) = a.Y, out(i, 2) = a.Z;
  }
  return xyz;
}

// forcecast lets pybind11 turn lists, integer arrays and other layouts into a contiguous array of
// doubles before the call.
void SetPositions(TPyModel& model,
                  const py::array_t<double, py::array::c_style | py::array::forcecast>& xyz) {
  const auto hold = Hold(model);
  TModel& m = *model.Model;
  // The number of dimensions is tested first, because asking for shape(1) of a one-dimensional
  // array raises an error of its own. AtomCount is read under the lock, so it still holds when the
  // atoms are written.
  if (xyz.ndim() != 2 || xyz.shape(0) != m.AtomCount || xyz.shape(1) != 3)
    throw py::value_error("positions take an array of shape (" + std::to_string(m.AtomCount) + ", 3)");
  const auto in = xyz.unchecked<2>();
  // All values are checked in a pass of their own before the first is stored. A NaN in the last
  // row therefore leaves every atom where it was.
  for (int i = 0; i < m.AtomCount; ++i) {
    if (!std::isfinite(in(i, 0)) || !std::isfinite(in(i, 1)) || !std::isfinite(in(i, 2)))
      throw py::value_error("positions must be finite numbers");
  }
  for (int i = 0; i < m.AtomCount; ++i) {
    TAtomRec& a = m.Atoms[i + 1];
    a.X = in(i, 0), a.Y = in(i, 1), a.Z = in(i, 2);
  }
}

py::array_t<double> Charges(TPyModel& model) {
  const auto hold = Hold(model);
  const TModel& m = *model.Model;
  py::array_t<double> q(m.AtomCount);
  auto out = q.mutable_unchecked<1>();
  for (int i = 0; i < m.AtomCount; ++i) out(i) = m.Atoms[i + 1].Charge;
  return q;
}

void SetCharges(TPyModel& model, const py::array_t<double, py::array::c_style | py::array::forcecast>& q) {
  const auto hold = Hold(model);
  TModel& m = *model.Model;
  if (q.ndim() != 1 || q.shape(0) != m.AtomCount)
    throw py::value_error("charges take an array of " + std::to_string(m.AtomCount) + " numbers");
  const auto in = q.unchecked<1>();
  // As for positions, everything is checked before anything is stored, so a refused array changes
  // no charge.
  for (int i = 0; i < m.AtomCount; ++i)
    if (!std::isfinite(in(i))) throw py::value_error("charges must be finite numbers");
  for (int i = 0; i < m.AtomCount; ++i) m.Atoms[i + 1].Charge = in(i);
}

std::vector<std::string> Elements(TPyModel& model) {
  const auto hold = Hold(model);
  const TModel& m = *model.Model;
  std::vector<std::string> symbols;
  for (int i = 1; i <= m.AtomCount; ++i) {
    const int e = m.Atoms[i].Element;
    // An element number outside the table gives "?" instead of being skipped, so the list keeps
    // one entry for each atom and lines up with positions and charges.
    symbols.push_back(e >= 1 && e <= MaxElement ? std::string(Trim(m.Fig().ElementTable[e].Symbol.Str()))
                                                : "?");
  }
  return symbols;
}

// Bonds as (i, j, order), atoms from 0; aromatic rings and the like in Kekulé form.
std::vector<std::tuple<int, int, int>> Bonds(TPyModel& model) {
  const auto hold = Hold(model);
  const TModel& m = *model.Model;
  const std::vector<int> orders = KekuleBondOrders(m, afAnyDeleted);
  std::vector<std::tuple<int, int, int>> bonds;
  for (int k = 1; k <= m.BondCount; ++k) {
    const TBondRec& b = m.Bonds[k];
    // Deleted bonds are left out, so a bond's place in the result can differ from its number k.
    // orders is indexed by k for that reason. A double bond between atoms 3 and 4 becomes (2, 3,
    // 2).
    if (IsDeleted(b.Flags)) continue;
    bonds.emplace_back(b.Atom1 - 1, b.Atom2 - 1, orders[static_cast<std::size_t>(k)]);
  }
  return bonds;
}

std::string Repr(TPyModel& model) {
  const auto hold = Hold(model);
  const TModel& m = *model.Model;
  // Gives <vexa.Model 'water': 3 atoms, 2 bonds>, or without a title <vexa.Model: 3 atoms, 2
  // bonds>.
  return "<vexa.Model" + (m.Title.empty() ? std::string() : " '" + m.Title + "'") + ": " +
         std::to_string(m.AtomCount) + " atoms, " + std::to_string(m.BondCount) + " bonds>";
}

py::tuple PickleState(TPyModel& model) {
  const TModelState s = WithModel(model, [](TModel& m) { return StateOf(m); });
  // The leading 1 marks the layout of the tuple, which FromPickleState checks; a change to the
  // fields needs a new number there too. The text travels as bytes because a Python str would
  // require it to be valid UTF-8.
  return py::make_tuple(1, py::bytes(s.Text), s.Title, s.DataItems, s.Coordinates, s.Charges, s.Bonds);
}

std::unique_ptr<TPyModel> FromPickleState(const py::tuple& t) {
  // The size is tested before the first item is read, so an empty tuple is refused and not
  // indexed.
  if (t.size() != 7 || t[0].cast<int>() != 1) throw py::value_error("vexa: not a pickled vexa.Model");
  TModelState s;
  s.Text = t[1].cast<std::string>();
  s.Title = t[2].cast<std::string>();
  s.DataItems = t[3].cast<std::vector<std::pair<std::string, std::string>>>();
  s.Coordinates = t[4].cast<std::vector<double>>();
  s.Charges = t[5].cast<std::vector<double>>();
  s.Bonds = t[6].cast<std::vector<int>>();
  auto model = std::make_unique<TPyModel>();
  // No lock is needed, as the model is not yet known to any other thread. A state that does not
  // fit makes Restore throw std::invalid_argument, which pybind11 turns into ValueError.
  Restore(*model->Model, s);
  return model;
}

std::unique_ptr<TPyModel> CopyOf(TPyModel& model) {
  // The source's lock is given back before the copy is filled, so no two model locks are held at
  // once.
  const TModelState s = WithModel(model, [](TModel& m) { return StateOf(m); });
  auto copy = std::make_unique<TPyModel>();
  Restore(*copy->Model, s);
  return copy;
}

}  // namespace

// Has to run before BindPicture, which adds a method to the Model class made here. The class keeps
// pybind11's default unique_ptr holder, so the functions that return a unique_ptr pass ownership
// to Python.
void BindModel(py::module_& m) {
  py::class_<TPyModel>(m, "Model",
                       "A molecular model: atoms with their coordinates, elements, types and charges, and "
                       "bonds. Atoms are numbered from 0.")
      .def(py::init<>(), "An empty model.")
      .def("__len__", &AtomCount, "The number of atoms.")
      .def("__repr__", &Repr)
      .def_property(
          "positions", &Positions, &SetPositions,
          "The coordinates in angstroms, a numpy array of shape (n, 3); a copy: assign a whole array "
          "to move the atoms.")
      .def_property("charges", &Charges, &SetCharges, "The partial charges in electrons, a numpy array of n.")
      .def_property_readonly("elements", &Elements, "The element symbols of the atoms.")
      .def_property_readonly("bonds", &Bonds,
                             "The bonds as (i, j, order) with atoms from 0; aromatic rings in Kekulé form.")
      .def_property(
          "title",
          [](TPyModel& p) {
            const auto hold = Hold(p);
            return p.Model->Title;
          },
          [](TPyModel& p, const std::string& t) {
            const auto hold = Hold(p);
            p.Model->Title = t;
          },
          "The title an SD file carries.")
      .def("write", &Write, py::arg("path"),
           "Writes the model in the format the file name's extension names (.mol, .sdf, .sd, .pdb, "
           ".cif, .mmcif, .xyz, each also with .gz).")
      .def("copy", &CopyOf, "An independent copy of the model.")
      .def(py::pickle(&PickleState, &FromPickleState));

  m.def("write", &WriteAll, py::arg("models"), py::arg("path"),
        "Writes several models in order into one file: an SD record, PDB or mmCIF model or XYZ frame "
        "each, by the file name's extension.");
  m.def("read", &Read, py::arg("path"), py::arg("record") = 1,
        "Reads a model file (.mol, MDL molfile or SD, PDB, mmCIF, XYZ, each also gzipped); record chooses "
        "the molecule of an SD file, from 1.");
  // __iter__ returns the same Python object, so a loop begun again goes on where the last one
  // stopped and does not start over.
  py::class_<TRecordIterator>(m, "RecordIterator", "The molecules of a file, one at a time.")
      .def("__iter__", [](TRecordIterator& it) -> TRecordIterator& { return it; })
      .def("__next__", &TRecordIterator::Advance);
  m.def("records", &Records, py::arg("path"),
        "Iterates over every molecule (record) of a model file, in order; the file is read once.");
}
