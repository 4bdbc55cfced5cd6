#pragma once
// What the Python module shares between its files: the data read once per process, the
// host that collects the core's messages, the model object Python holds, and the
// exceptions that become Python's.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/host.h"
#include "document/model.h"
#include "energy/forcefield.h"
#include "model/elemdata.h"

// The data files of the home folder, read once: the element, residue and type tables and
// the force field (read when first needed). Models keep a reference to the tables, so the
// data live as long as the process.
struct TVexaData {
  explicit TVexaData(const std::string& home);
  std::string Home;  // with a trailing '/'
  TFigData Fig;
  TForceFieldFile ForceField;
};

// The process's data, found in VEXA_HOME or in the folder of the executables beside the
// module (../bin); throws TDataError when the element tables cannot be read.
TVexaData& VexaData();

// Becomes OSError: a file could not be read or written.
struct TFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Becomes ImportError: the data files are missing.
struct TDataError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Nobody answers questions in a script: messages are kept (the errors and warnings make the
// text of an exception raised after them), questions are answered No, confirmations OK.
class TPyHost : public TSilentHost {
 public:
  TPyHost();
  std::vector<std::string> Messages;
  // "what" followed by the messages kept, each on a line of its own.
  std::string Explain(const std::string& what) const;

  void ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) override;
};

// A model as Python holds it. Python threads may call into it at once with the GIL
// released, so every call takes Lock first.
class TPyModel {
 public:
  TPyModel();
  std::unique_ptr<TModel> Model;
  std::mutex Lock;
};

// Everything the atoms carry, in a form that comes back exactly: the model's text with the
// coordinates and charges as binary doubles (the text rounds them) and the bonds in their
// order (the text lists them by atom), the SD title and data items. For pickling and for
// copies.
struct TModelState {
  std::string Text;
  std::string Title;
  std::vector<std::pair<std::string, std::string>> DataItems;
  std::vector<double> Coordinates;  // x, y, z of each atom
  std::vector<double> Charges;
  std::vector<int> Bonds;  // atom, atom, order, flags of each bond
};
TModelState StateOf(const TMolecule& model);
// Fills model (empty) from state; throws std::invalid_argument when state is damaged.
void Restore(TMolecule& model, const TModelState& state);
