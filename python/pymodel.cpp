/*
 * Finds and loads the data the module shares, collects messages for error texts, and turns models
 * into plain values and back. The first call of VexaData reads the data folder; hosts and models
 * are both made from the result, so either can be what triggers the load. StateOf and Restore are
 * two halves of one format used for pickling, copying and drawing: a molfile text rebuilds the
 * molecule, then arrays matched by position put back the numbers. A change to one half needs the
 * same change in the other.
 */
#include "pymodel.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "base/ioerror.h"
#include "files/molfile.h"

namespace {

// The folder holding this module's shared library.
std::filesystem::path ModuleFolder() {
  Dl_info info{};
  // Asks for the library that contains this very function, which is the module and not the Python
  // program that loaded it. On failure the empty path makes HomeFolder return "../bin/", relative
  // to the working directory.
  if (dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr) return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

std::string HomeFolder() {
  const char* home = std::getenv("VEXA_HOME");
  // An empty VEXA_HOME counts as unset. A module in /opt/vexa/python then gives /opt/vexa/bin/.
  std::string dir =
      home && *home ? std::string(home) : (ModuleFolder() / ".." / "bin").lexically_normal().string();
  // File names are appended directly to the folder, so it must end in a slash.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

TVexaData::TVexaData(const std::string& home) : Home(home), ForceField(home + "ENERGY.FIG") {
  std::string problem;
  if (int err = ReadFigFile(home + "VEXA.FIG", Fig, &problem))
    throw TDataError("vexa: cannot read the data file " + home +
                     "VEXA.FIG: " + (problem.empty() ? IOErrorText(err) : problem) +
                     " (set VEXA_HOME to Vexa's data folder)");
}

TVexaData& VexaData() {
  // Made once, even with several threads calling, and kept for the process, so a later change of
  // VEXA_HOME has no effect. If the constructor throws, the next call tries again.
  static TVexaData data(HomeFolder());
  return data;
}

TPyHost::TPyHost() { MessageFile = VexaData().Home + "VEXA.MSG"; }

void TPyHost::ShowMessage(const std::string& caption, const std::string& text, TMsgIcon icon) {
  if (icon == TMsgIcon::Information) return;
  std::string line = caption + ": " + text;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // Breaks inside a message become blanks, so that each message stays one line when Explain joins
  // them with line breaks.
  for (char& c : line)
    if (c == '\r' || c == '\n') c = ' ';
  Messages.push_back(line);
}

std::string TPyHost::Explain(const std::string& what) const {
  std::string text = what;
  for (const std::string& m : Messages) text += "\n" + m;
  return text;
}

TPyModel::TPyModel() : Model(std::make_unique<TModel>(VexaData().Fig)) {}

TModelState StateOf(const TMolecule& model) {
  TModelState s;
  s.Text = FormatMolText(model, 0);
  s.Title = model.Title;
  s.DataItems = model.DataItems;
  for (int i = 1; i <= model.AtomCount; ++i) {
    const TAtomRec& a = model.Atoms[i];
    // The numbers are kept apart from the text as full doubles, because writing them into a
    // molfile would round them.
    s.Coordinates.insert(s.Coordinates.end(), {a.X, a.Y, a.Z});
    s.Charges.push_back(a.Charge);
  }
  for (int k = 1; k <= model.BondCount; ++k) {
    const TBondRec& b = model.Bonds[k];
    // Four numbers for each bond, in the order atom, atom, order, flags; Restore relies on it.
    s.Bonds.insert(s.Bonds.end(), {b.Atom1, b.Atom2, b.Order, b.Flags});
  }
  return s;
}

// A throw can leave the model partly filled, so restore into a new model and drop it on failure,
// as the callers do.
void Restore(TMolecule& model, const TModelState& state) {
  TPyHost host;
  if (LoadModelText(model, state.Text, host) != 0) throw std::invalid_argument("vexa: a damaged model state");
  const auto n = static_cast<std::size_t>(model.AtomCount);
  const auto bonds = static_cast<std::size_t>(model.BondCount);
  // The arrays carry no atom or bond numbers, so their lengths must fit the molecule the text
  // gave. With 3 atoms and 2 bonds that is 9 coordinates, 3 charges and 8 bond values.
  if (state.Coordinates.size() != 3 * n || state.Charges.size() != n || state.Bonds.size() != 4 * bonds)
    throw std::invalid_argument("vexa: a damaged model state: its atoms do not match");
  for (std::size_t k = 0; k < bonds; ++k) {
    const int a = state.Bonds[4 * k], b = state.Bonds[4 * k + 1];
    // Flags are stored in one byte, so values beyond 0 to 255 are refused here before the cast
    // would cut them.
    if (a < 1 || b < 1 || a > model.AtomCount || b > model.AtomCount || state.Bonds[4 * k + 3] < 0 ||
        state.Bonds[4 * k + 3] > 255)
      throw std::invalid_argument("vexa: a damaged model state: its bonds do not match");
    // The record takes flags before order, the reverse of the state, hence index 3 before index 2.
    model.Bonds[static_cast<int>(k) + 1] = {a, b, static_cast<std::uint8_t>(state.Bonds[4 * k + 3]),
                                            state.Bonds[4 * k + 2]};
  }
  for (std::size_t k = 0; k < n; ++k) {
    TAtomRec& a = model.Atoms[static_cast<int>(k) + 1];
    a.X = state.Coordinates[3 * k], a.Y = state.Coordinates[3 * k + 1], a.Z = state.Coordinates[3 * k + 2];
    a.Charge = state.Charges[k];
  }
  model.Title = state.Title;
  model.DataItems = state.DataItems;
}
