/*
 * Builds a model from one SMILES argument and saves it under the name given with -o. The output
 * name and format are checked first, then BuildSmilesModel fills the empty model, and SaveModelAs
 * writes it. A failure at either of the last two steps prints a message and gives exit code 1.
 */
#include "smiles.h"

#include <fmt/core.h>

#include "consolehost.h"
#include "document/openfile.h"
#include "document/smilesmodel.h"
#include "files/preferences.h"
#include "model/molecule.h"
#include "options.h"
#include "outputs.h"

namespace {

constexpr int ExitOK = 0, ExitFailed = 1, ExitUsage = 2;

int Usage(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return ExitUsage;
}

}  // namespace

int BuildSmilesCommand(const std::vector<std::string>& args, const TFigData& fig,
                       TForceFieldFile& forceField) {
  std::string output, error;
  TOptionReader reader("build-smiles");
  reader.Text({"-o", "--output"}, output);
  TFormatOption format;
  format.AddTo(reader);
  std::vector<std::string> operands;
  if (!reader.Read(args, operands, error)) return Usage(error);
  if (operands.size() != 1 || output.empty()) return Usage("build-smiles takes SMILES and -o OUT");
  if (!ModelOutputIsKnown(output, format, error)) return Usage(error);

  TConsoleHost host;
  TMolecule model(fig);
  std::string why;
  // Default-constructed preferences supply the minimiser settings, so a user's saved ones play no
  // part in the result.
  if (!BuildSmilesModel(model, operands[0], forceField, MinimiserSettingsFrom(TAppPreferences{}), host,
                        why)) {
    fmt::print(stderr, "vexa-cli: cannot build the SMILES '{}': {}\n", operands[0], why);
    return ExitFailed;
  }
  if (!SaveModelAs(model, output, host, false, format.Format)) {
    fmt::print(stderr, "vexa-cli: cannot write {}\n", output);
    return ExitFailed;
  }
  // Reached after a successful save, so the counts describe a file that exists.
  fmt::print("Wrote {} atoms and {} bonds to {}\n", model.AtomCount, model.BondCount, output);
  return ExitOK;
}
