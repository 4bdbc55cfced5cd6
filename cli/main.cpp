// vexa-cli: headless commands for scripts and tests.
// Exit codes: 0 success, 1 a file could not be read or written, 2 a usage error.

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "base/homedir.h"
#include "base/ioerror.h"
#include "base/msgconst.h"
#include "base/privatedir.h"
#include "base/textreader.h"
#include "consolehost.h"
#include "document/openfile.h"
#include "edit/connectivity.h"
#include "energy/charges.h"
#include "energy/forcefield.h"
#include "energy/typing.h"
#include "files/modelformat.h"
#include "files/molfile.h"
#include "loadmodel.h"
#include "minimise.h"
#include "model/elemdata.h"
#include "model/formula.h"
#include "model/molecule.h"
#include "options.h"
#include "outputs.h"
#include "peptide.h"
#include "recordloop.h"
#include "render.h"
#include "rigid.h"
#include "smiles.h"
#include "surface.h"

namespace {

constexpr int ExitOK = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsage = 2;

const char* const Usage =
    "Usage: vexa-cli COMMAND [ARGUMENTS]\n"
    "\n"
    "Commands:\n"
    "  info FILE [--record N]\n"
    "                 describe the model in FILE (.mol, MDL molfile or SD file, .pdb,\n"
    "                 PDBx/mmCIF .cif or .mmcif, any of the last three gzipped);\n"
    "                 an SD file's molecules are listed, and N chooses the one described\n"
    "  convert IN OUT [--record N|all [-j N]] [--format mdl]\n"
    "                 [--bonds | --no-bonds]\n"
    "                 read a .mol, MDL (molecule N of an SD file), XYZ, PDB or mmCIF\n"
    "                 file and write it (see Writing models below); a PDB, mmCIF or\n"
    "                 XYZ file gets bonds from its coordinates unless --no-bonds\n"
    "  connect IN OUT [--record N|all [-j N]] [--format mdl]\n"
    "                 bond every pair of atoms at a bonding distance (Connectivity) and\n"
    "                 write the model; the first ten pairs of atoms too\n"
    "                 close are reported, the rest counted\n"
    "  fill-valencies IN OUT [--record N|all [-j N]] [--format mdl]\n"
    "                 type the atoms as the desktop program does, add or remove\n"
    "                 hydrogens so that every atom has the bonds of its type (an\n"
    "                 untypable atom takes its element's usual type) and write the\n"
    "                 model\n"
    "  charges IN OUT [--record N|all [-j N]] [--format mdl]\n"
    "                 type the atoms, give them partial charges from the bond charge\n"
    "                 increments of ENERGY.FIG and write the model\n"
    "  render FILE -o PICTURE [--size WxH] [--style STYLE] [--hydrogens show|hide]\n"
    "                 [--best-view] [--labels] [--stereo] [--turntable N] [--timing]\n"
    "                 [--ribbons] [--record N] [--bonds | --no-bonds]\n"
    "                 draw FILE into a PNG, BMP or JPEG picture (by its extension);\n"
    "                 STYLE: bonds, lines, ball-and-stick, space-filling, charges,\n"
    "                 electrostatic, classic; --turntable N writes N pictures turning\n"
    "                 about the vertical axis (-o spin%03d.png); --timing prints\n"
    "                 frame_ms=X on stderr; --ribbons draws each protein chain as\n"
    "                 a ribbon\n"
    "  minimise IN OUT [--log FILE] [--units kcal|kJ] [--criterion X]\n"
    "                 [--record N|all [-j N]] [--import-charges] [--max-cycles N]\n"
    "                 [--method search|lbfgs|auto]\n"
    "                 type the atoms, minimise the energy of every molecule in IN\n"
    "                 and write the result; the energy of each\n"
    "                 cycle goes to stderr; --log writes the HTML log, --criterion\n"
    "                 is the convergence criterion in the chosen unit (0.01);\n"
    "                 --method: the one-move-at-a-time search, L-BFGS (gradient-\n"
    "                 based, 8 A pair cut-off, for large models) or auto (L-BFGS\n"
    "                 from 300 atoms on, the default)\n"
    "  build-peptide SEQUENCE -o OUT [--structure alpha|3-10|antiparallel|parallel|pi|PHI,PSI]\n"
    "                 build the peptide of a one-letter SEQUENCE (e.g. ACDEFGHIKLMNPQRSTVWY)\n"
    "                 from the residue templates with the structure's backbone angles\n"
    "                 (alpha helix by default; PHI,PSI in degrees) and write it\n"
    "  build-smiles SMILES -o OUT\n"
    "                 build the molecule of a SMILES string with its hydrogens, 3-D\n"
    "                 coordinates (RDKit), Vexa's atom types and charges, minimised with\n"
    "                 Vexa's force field, and write it\n"
    "  surface FILE [--samples N] [--seed S] [--probe R] [--spheres PDB] [--timing]\n"
    "                 [--record N]\n"
    "                 estimate the surface area and the van der Waals volume of the\n"
    "                 model by Monte Carlo sampling (10000 samples by default, a\n"
    "                 seed from the clock), each with its statistical error; --probe\n"
    "                 grows every radius for the area (1.4 gives the solvent-\n"
    "                 accessible surface); --spheres writes the atoms as PDB records\n"
    "                 with the radius in the occupancy column; --timing prints\n"
    "                 estimate_ms=X on stderr\n"
    "  superpose IN OUT --pairs A:B[,C:D...] [--record N|all [-j N]]\n"
    "                 move the molecules of IN as rigid bodies until the paired atoms\n"
    "                 (at most 20 pairs) come together, and write the model\n"
    "  dock IN OUT [--along A:B] [--cycles N] [--charges]\n"
    "                 [--record N|all [-j N]]\n"
    "                 dock the molecules of IN into a low-energy arrangement by rigid\n"
    "                 moves (van der Waals and charge energy between them); --along\n"
    "                 moves only B's molecule, along the line from B to A; --charges\n"
    "                 types the atoms and gives them bond-increment charges first\n"
    "                 (without it a model with no charges feels van der Waals alone,\n"
    "                 with a warning); each cycle's energy goes to stderr\n"
    "  energy FILE [--charges] [--record N]\n"
    "                 the intermolecular energy of each molecule of FILE with the rest\n"
    "\n"
    "Writing models:\n"
    "  Every command that writes a model writes the format OUT's extension names:\n"
    "  .mol (Vexa), .sdf or .sd (MDL SD), .pdb, .cif or .mmcif (PDBx/mmCIF), .xyz;\n"
    "  a further .gz compresses it. --format mdl writes one MDL molfile whatever\n"
    "  the name. Any other extension is refused before anything is read.\n"
    "  --record all (convert, connect, fill-valencies, charges, minimise, superpose,\n"
    "  dock) does the command on every molecule of an SD file and writes them in\n"
    "  order to one SD, PDB (a MODEL each), mmCIF or XYZ file; a molecule that\n"
    "  fails is reported by its number and left out, and the exit code is 1.\n"
    "  -j N (--jobs N), with --record all only, works on N molecules at once on N\n"
    "  threads (every core by default; -j 1 one after another); the file written\n"
    "  and the lines printed, each molecule's together, are the same whatever N.\n"
    "\n"
    "Options:\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n";

// Prints the message with a pointer to --help and hands back the usage exit code, so that a caller
// can report the mistake and leave in one return statement.
int UsageError(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return ExitUsage;
}

// Reads VEXA.FIG from the home directory; false (after a message) when it cannot.
bool LoadDataTables(TFigData& fig) {
  const std::string name = HomeFile("VEXA.FIG");
  std::string problem;
  // ReadFigFile returns zero on success, so any other value takes this branch. When it has filled
  // in problem, that text is printed, and otherwise the general text for the error code. Each
  // caller turns the false into exit code 1, a file error.
  if (int err = ReadFigFile(name, fig, &problem)) {
    fmt::print(stderr, "vexa-cli: cannot read the data file {}: {}\n", name,
               problem.empty() ? IOErrorText(err) : problem);
    return false;
  }
  return true;
}

// The options of the file commands: the files, the record of an SD file, and whether a
// PDB file gets bonds as it is read.
struct TFileArguments {
  // The arguments that are not options, in the order given: info expects one, the converting
  // commands IN at index 0 and OUT at index 1. The count is checked by the caller, not by the
  // parser, so it has to be tested before either element is used.
  std::vector<std::string> Files;
  TRecordOptions Records;  // info takes a record number alone
  TBondOptions Bonds;
  TFormatOption Format;
};

// Registers just the options the command accepts, then reads args in one pass. The writes flag
// adds --record all, -j and --format, and bondOptions adds --bonds and --no-bonds. On failure it
// returns false with the reason in error, ready for UsageError.
bool ParseFileArguments(const std::string& command, const std::vector<std::string>& args, TFileArguments& a,
                        std::string& error, bool writes = false, bool bondOptions = false) {
  TOptionReader reader(command);
  // A command that writes no model works on one molecule, so it is not offered "all" or -j. Its
  // --record fills the same field but takes numbers from 1 up, so info does not have to handle the
  // value 0 that means every record.
  if (writes)
    a.Records.AddTo(reader);
  else
    reader.WholeNumber({"--record"}, 1, 1000000, a.Records.Record, RecordOptionText);
  if (writes) a.Format.AddTo(reader);
  if (bondOptions) a.Bonds.AddTo(reader);
  // The order matters: Check looks at settings that Read has just filled in, and it is skipped
  // when Read has already put a reason in error.
  return reader.Read(args, a.Files, error) && a.Bonds.Check(error);
}

// The molecules of an SD file, one line each, with the one described marked.
void PrintRecords(const std::string& file, int chosen) {
  TTextReader r;
  // The file has been loaded once by the time this runs, and it is read again just for the list.
  // If that fails, the list is left out without a message and the description of the loaded
  // molecule still follows.
  if (OpenModelText(r, file)) return;
  const std::vector<TMdlRecord> records = MdlRecords(r.Text());
  fmt::print("Records: {} molecules; record {} is described (choose one with --record N)\n", records.size(),
             chosen);
  // k counts from 0 but records are numbered from 1: with chosen 2, the line for k = 1 gets the
  // star. The other lines get a space in its place, which keeps the columns aligned.
  for (std::size_t k = 0; k < records.size(); ++k)
    fmt::print("  {}{:>4}  {:>5} atoms  {}\n", static_cast<int>(k) + 1 == chosen ? '*' : ' ', k + 1,
               records[k].Atoms, records[k].Title);
}

// Goes from the cheapest check to the dearest: a mistake on the command line is reported before
// the data tables or FILE are opened. The description is printed to stdout once the load has
// succeeded, so a failed load leaves no partial description there.
int Info(const std::vector<std::string>& args) {
  TFileArguments a;
  std::string error;
  if (!ParseFileArguments("info", args, a, error)) return UsageError(error);
  if (a.Files.size() != 1) return UsageError("info takes one FILE");
  TFigData fig;
  if (!LoadDataTables(fig)) return ExitFileError;
  TConsoleHost host;
  // The model is constructed from the tables, so they must be filled before this line. Because fig
  // is declared first, it is also destroyed after the model.
  TMolecule model(fig);
  TOpenOptions how;
  // The Box line below reports the coordinates "as read", so the model must not be placed anew
  // during the load.
  how.Place = false;
  how.Record = a.Records.Record;
  TOpenOutcome outcome;
  // A record number beyond the end of the file gives exit code 1 here, not 2: the number of
  // molecules is known only once the file has been opened, after the command line has been
  // accepted.
  if (!LoadCommandModel(a.Files[0], model, host, how, &outcome)) return ExitFileError;
  fmt::print("File:    {}\n", a.Files[0]);
  if (outcome.RecordCount > 1) PrintRecords(a.Files[0], a.Records.Record);
  fmt::print("Atoms:   {}\n", model.AtomCount);
  fmt::print("Bonds:   {}\n", model.BondCount);
  fmt::print("Formula: {}\n", MolecularFormula(model));
  // Without atoms there is no extent to report, so the Box line is left out, while the zero counts
  // above it are still printed.
  if (model.AtomCount > 0)
    fmt::print("Box:     x {:.3f} .. {:.3f}, y {:.3f} .. {:.3f}, z {:.3f} .. {:.3f} (angstrom, as read)\n",
               model.MinX, model.MaxX, model.MinY, model.MaxY, model.MinZ, model.MaxZ);
  return ExitOK;
}

// convert, connect and fill-valencies: read IN, change the model as the command says,
// write OUT.
enum class TFileCommand { Convert, Connect, FillValencies, Charges };

// Changes the model as the command says; false when it could not (host has said why).
bool ApplyFileCommand(TFileCommand what, TMolecule& model, TForceFieldFile& forceField, THost& host) {
  // Nobody answers the questions about atoms too close: the first few are shown, the rest
  // counted in one line.
  constexpr int TooCloseShown = 10;
  // ConvertFile turns bond finding off in the load options for connect, so that this call does the
  // search and reports the pairs that are too close.
  if (what == TFileCommand::Connect) FindBonds(model, true, host, 1, TooCloseShown);
  if (what == TFileCommand::FillValencies) {
    AssignAtomTypes(model);  // as the desktop program types a model before it is edited
    // This relies on the types assigned just before, because the type says how many bonds an atom
    // should have. The two calls cannot change places.
    FillValencies(model, host);
  }
  // TypeAndCharge runs for charges alone, since the left side is already true for the other
  // commands, and its result then becomes the result of the function. Convert passes through with
  // no change to the model, and connect and fill-valencies count as successful whatever their
  // steps reported to host.
  return what != TFileCommand::Charges || TypeAndCharge(model, forceField, host);
}

// Serves four commands: what selects the work, while command is the name used for parsing and
// messages. After the checks, either ForEveryRecord applies the change to each molecule, or the
// load, the change and the save run once here. In the single case OUT is not written unless the
// load and the change have both succeeded.
int ConvertFile(const std::string& command, TFileCommand what, const std::vector<std::string>& args,
                TForceFieldFile& forceField) {
  TFileArguments a;
  std::string error;
  // All four commands write a model, but the bond options belong to convert alone, so the reader
  // is not told of --no-bonds for connect, for example.
  if (!ParseFileArguments(command, args, a, error, true, what == TFileCommand::Convert))
    return UsageError(error);
  if (a.Files.size() != 2) return UsageError(command + " takes IN and OUT");
  if (!OutputsAreNew({a.Files[0]}, {a.Files[1]}, error)) return UsageError(error);
  // Both output checks come before the tables and IN are opened. An OUT with an unknown extension,
  // or --record all into a format that holds one model, is therefore a usage error that costs no
  // reading.
  if (!ModelOutputIsRight(a.Files[1], a.Format, a.Records, error)) return UsageError(error);
  TFigData fig;
  if (!LoadDataTables(fig)) return ExitFileError;
  TOpenOptions how;
  how.Place = false;
  how.Record = a.Records.Record;
  // A PDB or mmCIF file's bonds are found as it is read, as the desktop program does
  // (convert: unless --no-bonds); connect finds them itself.
  how.FindBonds = what == TFileCommand::Convert ? a.Bonds.FindBonds() : what != TFileCommand::Connect;
  // Record is 0 after --record all. Workers() replaces a Jobs of 0, meaning that -j was not given,
  // by the number of hardware threads, or by 1 if that is unknown.
  if (a.Records.Record == 0)
    return ForEveryRecord({a.Files[0], a.Files[1], a.Format.Format, how, a.Records.Workers()}, fig,
                          [&](TMolecule& model, TCommandOutput&, THost& host, int&) {
                            // The model and the host are passed in for each call, but forceField
                            // is captured by reference and so is the same object for every worker
                            // thread. With -j 4 this body can run four times at once, so whatever
                            // is added here must allow for that.
                            return ApplyFileCommand(what, model, forceField, host);
                          });
  TConsoleHost host;
  TMolecule model(fig);
  if (!LoadCommandModel(a.Files[0], model, host, how)) return ExitFileError;
  // The host has already said why the change failed, so just the exit code is added.
  if (!ApplyFileCommand(what, model, forceField, host)) return ExitFileError;
  const std::string& out = a.Files[1];
  // The format from --format goes along with the name because it overrides the extension: out.pdb
  // with --format mdl becomes an MDL molfile.
  if (!SaveModelAs(model, out, host, false, a.Format.Format)) {
    fmt::print(stderr, "vexa-cli: cannot write {}\n", out);
    return ExitFileError;
  }
  // These are the counts after the change, so for fill-valencies they include the hydrogens added
  // and can differ from what info reports for IN.
  fmt::print("Wrote {} atoms and {} bonds to {}\n", model.AtomCount, model.BondCount, out);
  return ExitOK;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported, instead of killing the program
  // with a half-written temporary left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // Temporary files that a crashed or killed Vexa left in the private folder.
  RemoveStalePrivateFiles();
  std::vector<std::string> args(argv + 1, argv + argc);
  // This must stay ahead of args[0] and args.begin() + 1 below, which need at least one element.
  if (args.empty()) return UsageError("no command given");
  const std::string command = args[0];
  // For "vexa-cli convert a.pdb b.sdf" the command is convert and rest holds a.pdb and b.sdf, so
  // the commands never see their own name among the arguments.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h") {
    // The help text is passed as an argument and not as the format string, so a brace in it would
    // be printed as it stands.
    fmt::print("{}", Usage);
    return ExitOK;
  }
  if (command == "--version") {
    fmt::print("vexa-cli {}\n", VEXA_VERSION);
    return ExitOK;
  }
  TForceFieldFile forceField(HomeFile("ENERGY.FIG"));  // read when a command first needs it
  if (command == "info") return Info(rest);
  if (command == "convert") return ConvertFile(command, TFileCommand::Convert, rest, forceField);
  if (command == "connect") return ConvertFile(command, TFileCommand::Connect, rest, forceField);
  if (command == "fill-valencies") return ConvertFile(command, TFileCommand::FillValencies, rest, forceField);
  if (command == "charges") return ConvertFile(command, TFileCommand::Charges, rest, forceField);
  // A command of this group is named twice, here and in the tests inside. A name added here alone
  // would run MinimiseCommand, and one added inside alone would end as an unknown command.
  if (command == "render" || command == "minimise" || command == "minimize" || command == "build-peptide" ||
      command == "build-smiles" || command == "surface" || command == "superpose" || command == "dock" ||
      command == "energy") {
    TFigData fig;
    if (!LoadDataTables(fig)) return ExitFileError;
    if (command == "render") return RenderCommand(rest, fig);
    if (command == "build-peptide") return BuildPeptideCommand(rest, fig);
    if (command == "build-smiles") return BuildSmilesCommand(rest, fig, forceField);
    if (command == "surface") return SurfaceCommand(rest, fig);
    if (command == "superpose") return SuperposeCommand(rest, fig, forceField);
    if (command == "dock") return DockCommand(rest, fig, forceField);
    if (command == "energy") return EnergyCommand(rest, fig, forceField);
    // Just the two spellings minimise and minimize are left at this point, which is why there is
    // no test.
    return MinimiseCommand(rest, fig, forceField);
  }
  // A misspelt command ends here with exit code 2, without VEXA.FIG having been opened.
  return UsageError("unknown command '" + command + "'");
}
