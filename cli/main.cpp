// vexa-cli: headless commands for scripts and tests.
// Exit codes: 0 success, 1 a file could not be read or written, 2 a usage error.

#include <cstdio>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "consolehost.h"
#include "files/homedir.h"
#include "files/ioerror.h"
#include "files/msgconst.h"
#include "files/openmodel.h"
#include "model/elemdata.h"
#include "model/formula.h"
#include "model/molecule.h"
#include "minimise.h"
#include "render.h"

namespace {

constexpr int ExitOK = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsage = 2;

const char* const Usage =
    "Usage: vexa-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  info FILE      describe the model in FILE (.mol, MDL molfile or .pdb)\n"
    "  convert IN OUT read a .mol, MDL or PDB file and write it as a .mol file\n"
    "  render FILE -o PICTURE [--size WxH] [--style STYLE] [--hydrogens show|hide]\n"
    "                 [--best-view] [--labels] [--stereo] [--turntable N] [--timing]\n"
    "                 draw FILE into a PNG, BMP or JPEG picture (by its extension);\n"
    "                 STYLE: bonds, lines, ball-and-stick, space-filling, charges,\n"
    "                 electrostatic, classic; --turntable N writes N pictures turning\n"
    "                 about the vertical axis (-o spin%03d.png); --timing prints\n"
    "                 frame_ms=X on stderr\n"
    "  minimise IN OUT [--log FILE] [--units kcal|kJ] [--criterion X]\n"
    "                 [--import-charges] [--max-cycles N]\n"
    "                 type the atoms, minimise the energy of every molecule in IN\n"
    "                 and write the result as a .mol file; the energy of each\n"
    "                 cycle goes to stderr; --log writes the HTML log, --criterion\n"
    "                 is the convergence criterion in the chosen unit (0.01)\n"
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
  MessageFileName = HomeFile("VEXA.MSG");
  std::string fig = HomeFile("VEXA.FIG");
  if (int err = ReadFigFile(fig)) {
    fmt::print(stderr, "vexa-cli: cannot read the data file {}: {}\n", fig, IOErrorText(err));
    return false;
  }
  return true;
}

// Loads FILE as the desktop program would, keeping the file's coordinates. False (after
// a message naming the file) when nothing could be read.
bool LoadModel(const std::string& file, TMolecule& model, TConsoleHost& host) {
  int error = 0;
  TOpenResult result = OpenModelFile(model, file, host, false, &error);
  if (result == orOpened) return true;
  if (result == orImportFailed)
    fmt::print(stderr, "vexa-cli: cannot import {}\n", file);
  else
    fmt::print(stderr, "vexa-cli: cannot read {}: {}\n", file, IOErrorText(error));
  return false;
}

int Info(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError("info takes one FILE");
  if (!LoadDataTables()) return ExitFileError;
  TConsoleHost host;
  TMolecule model;
  if (!LoadModel(args[0], model, host)) return ExitFileError;
  fmt::print("File:    {}\n", args[0]);
  fmt::print("Atoms:   {}\n", model.AtomCount);
  fmt::print("Bonds:   {}\n", model.BondCount);
  fmt::print("Formula: {}\n", MolecularFormula(model));
  if (model.AtomCount > 0)
    fmt::print("Box:     x {:.3f} .. {:.3f}, y {:.3f} .. {:.3f}, z {:.3f} .. {:.3f} (angstrom, as read)\n",
               model.MinX, model.MaxX, model.MinY, model.MaxY, model.MinZ, model.MaxZ);
  return ExitOK;
}

int Convert(const std::vector<std::string>& args) {
  if (args.size() != 2) return UsageError("convert takes IN and OUT");
  if (!LoadDataTables()) return ExitFileError;
  TConsoleHost host;
  TMolecule model;
  if (!LoadModel(args[0], model, host)) return ExitFileError;
  if (!model.SaveToFile(args[1], host)) {
    fmt::print(stderr, "vexa-cli: cannot write {}\n", args[1]);
    return ExitFileError;
  }
  fmt::print("Wrote {} atoms and {} bonds to {}\n", model.AtomCount, model.BondCount, args[1]);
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
  if (command == "convert") return Convert(rest);
  if (command == "render") {
    if (!LoadDataTables()) return ExitFileError;
    return RenderCommand(rest);
  }
  if (command == "minimise" || command == "minimize") {
    if (!LoadDataTables()) return ExitFileError;
    return MinimiseCommand(rest);
  }
  return UsageError("unknown command '" + command + "'");
}
