/*
 * Builds a peptide from a one-letter sequence and one pair of backbone angles, and saves it as a
 * model file. The whole command line is checked first, so a wrong option, letter or output name
 * ends with the usage code before any model exists. The chain is then built, its atoms are typed
 * and the model is saved, in that order.
 */
#include "peptide.h"

#include <fmt/core.h>

#include "base/homedir.h"
#include "consolehost.h"
#include "document/openfile.h"
#include "edit/peptide.h"
#include "energy/typing.h"
#include "model/molecule.h"
#include "options.h"
#include "outputs.h"

namespace {

constexpr int ExitOK = 0, ExitFileError = 1, ExitUsage = 2;

int Usage(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return ExitUsage;
}

// A structure name, or "PHI,PSI" in degrees.
bool ParseStructure(const std::string& v, float& phi, float& psi, std::string& error) {
  // Names are tried first. The angles are stored only once a form has been accepted, so a refused
  // value leaves phi and psi as they were.
  if (const int k = StructureNamed(v); k >= 0) {
    phi = PredefinedStructures()[static_cast<std::size_t>(k)].Phi;
    psi = PredefinedStructures()[static_cast<std::size_t>(k)].Psi;
    return true;
  }
  // Splits at the first comma: -57,-47 gives -57 and -47, while 1,2,3 fails because 2,3 is not a
  // number. A leading minus is no trouble, as the reader takes the argument after --structure as
  // its value whatever it begins with.
  const std::size_t comma = v.find(',');
  double p = 0, s = 0;
  if (comma != std::string::npos && ParseRealNumber(v.substr(0, comma), p) &&
      ParseRealNumber(v.substr(comma + 1), s) && p >= -360 && p <= 360 && s >= -360 && s <= 360) {
    phi = float(p), psi = float(s);
    return true;
  }
  error = "--structure takes alpha, 3-10, antiparallel, parallel, pi or PHI,PSI in degrees (-360 to 360)";
  return false;
}

}  // namespace

int BuildPeptideCommand(const std::vector<std::string>& args, const TFigData& fig) {
  std::string output, error;
  // Without --structure the first predefined structure applies.
  float phi = PredefinedStructures()[0].Phi, psi = PredefinedStructures()[0].Psi;
  TOptionReader reader("build-peptide");
  reader.Text({"-o", "--output"}, output);
  TFormatOption format;
  format.AddTo(reader);
  reader.Value({"--structure"},
               [&](const std::string& v, std::string& why) { return ParseStructure(v, phi, psi, why); });
  std::vector<std::string> operands;
  if (!reader.Read(args, operands, error)) return Usage(error);
  // The output is required although it is given as an option; it stays empty when -o is left out.
  if (operands.size() != 1 || output.empty()) return Usage("build-peptide takes SEQUENCE and -o OUT");
  if (!ModelOutputIsKnown(output, format, error)) return Usage(error);
  TPeptideSegment segment{phi, psi, {}};
  char bad = 0;
  if (!SequenceCodes(operands[0], segment.Codes, bad))
    return Usage(fmt::format("'{}' is not the one-letter code of an amino acid", bad));
  // An empty argument still counts as an operand, so it passes the count above.
  if (segment.Codes.empty()) return Usage("the sequence is empty");

  TConsoleHost host;
  TMolecule model(fig);
  if (!BuildPeptide(model, {segment}, HomeFile(""), host)) return ExitFileError;
  // Typing needs the finished atoms, so it comes after the build and before the save.
  AssignAtomTypes(model);
  if (!SaveModelAs(model, output, host, false, format.Format)) {
    fmt::print(stderr, "vexa-cli: cannot write {}\n", output);
    return ExitFileError;
  }
  fmt::print("Wrote {} residues, {} atoms and {} bonds to {}\n", segment.Codes.size(), model.AtomCount,
             model.BondCount, output);
  return ExitOK;
}
