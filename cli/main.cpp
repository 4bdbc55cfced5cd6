// vexa-cli: headless commands for scripts and tests.
// Exit codes: 0 success, 1 a file could not be read or written, 2 a usage error.

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "files/homedir.h"
#include "files/ioerror.h"
#include "files/textreader.h"
#include "model/elemdata.h"

namespace {

constexpr int ExitOK = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsage = 2;

const char* const Usage =
    "Usage: vexa-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  info FILE      describe FILE and the program's data tables\n"
    "\n"
    "Options:\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

int UsageError(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return ExitUsage;
}

// Reads VEXA.FIG from the home directory; false (after a message) when it cannot.
bool LoadDataTables() {
  InitHomeDirectory();
  std::string fig = HomeFile("VEXA.FIG");
  if (int err = ReadFigFile(fig)) {
    fmt::print(stderr, "vexa-cli: cannot read the data file {}: {}\n", fig, IOErrorText(err));
    return false;
  }
  return true;
}

void PrintDataSummary() {
  int elements = 0, residues = 0, types = 0;
  for (int n = 1; n <= MaxElement; ++n)
    if (ElementTable[n].Symbol.View() != "--") ++elements;
  for (const TResidueRec& r : ResidueTable.Records)
    if (r.Letter != ' ') ++residues;
  for (int t = 1; t <= MaxAtomType; ++t)
    if (!AtomTypeTable[t].TypeName.Empty()) ++types;
  fmt::print("Data tables ({}):\n", HomeFile("VEXA.FIG"));
  fmt::print("  elements:   {}\n", elements);
  fmt::print("  residues:   {}\n", residues);
  fmt::print("  atom types: {}\n", types);
  fmt::print("  extras:     {}\n", ExtrasList.Count);
  fmt::print("  radius factors A/B: {:.2f} {:.2f}; bond length factors min/max: {:.2f} {:.2f}\n",
             FigData.RadiusFactorA, FigData.RadiusFactorB, FigData.BondLengthMinFactor,
             FigData.BondLengthMaxFactor);
}

int Info(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("info takes one FILE");
  if (!LoadDataTables()) return ExitFileError;
  const std::string& file = args[0];
  TTextReader reader;
  if (int err = reader.Open(file)) {
    fmt::print(stderr, "vexa-cli: cannot read {}: {}\n", file, IOErrorText(err));
    return ExitFileError;
  }
  fmt::print("File: {} ({} bytes)\n", file, reader.Text().size());
  PrintDataSummary();
  return ExitOK;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return UsageError("no command given");
  const std::string command = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    fmt::print("{}", Usage);
    return ExitOK;
  }
  if (command == "--version") {
    fmt::print("vexa-cli {}\n", VEXA_VERSION);
    return ExitOK;
  }
  if (command == "info") return Info(rest);
  return UsageError("unknown command '" + command + "'");
}
