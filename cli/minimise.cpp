/*
 * Carries out an energy minimisation from the command line: one model file in, one out, with the
 * results printed between. The arguments become one options struct, and names that clash or name
 * no usable format are refused before a model is loaded. Loading then takes one of two roads, a
 * single molecule or the loop over all records, and both meet in MinimiseModel, which types the
 * atoms, runs the minimiser and puts the result back into the model. Saving is left to the caller,
 * guided by the returned pair of a written flag and an exit code. Energies are scaled to the
 * chosen units only as they are printed.
 */
#include "minimise.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <fmt/core.h>

#include "base/ioerror.h"
#include "consolehost.h"
#include "document/openfile.h"
#include "document/viewsettings.h"
#include "energy/forcefield.h"
#include "energy/minimisedatoms.h"
#include "energy/minimiselogreport.h"
#include "energy/minimiser.h"
#include "energy/typing.h"
#include "loadmodel.h"
#include "model/elemdata.h"
#include "model/molecule.h"
#include "options.h"
#include "outputs.h"
#include "recordloop.h"

namespace {

// ForEveryRecord returns a plain 1 for its own failures and keeps the largest code among the
// records, so a file error must stay 1 and success must stay the lowest.
constexpr int ExitOK = 0, ExitFileError = 1, ExitUsage = 2;
// Multiplies printed energies only: 10 kcal/mol is shown as 41.8680 kJ/mol.
constexpr double KilojoulesPerKilocalorie = 4.1868;

struct TMinimiseOptions {
  // An empty Log means that no log is kept.
  std::string Input, Output, Log;
  bool Kilojoules = false, ImportCharges = false;
  double Criterion = -1;  // none given: the factory setting
  int MaxCycles = -1;     // none given: no limit; 0: the energy alone
  TMinimiserMethod Method = mmAutomatic;
  TFormatOption Format;
  TRecordOptions Records;
};

int Usage(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return ExitUsage;
}

// The handlers store straight into o, some of them before the value is checked, so after a false
// return o may be half filled and must not be used.
bool ParseOptions(const std::vector<std::string>& args, TMinimiseOptions& o, std::string& error) {
  TOptionReader reader("minimise");
  reader.Text({"--log"}, o.Log);
  reader.Value({"--units"}, [&o](const std::string& v, std::string& why) {
    // Assigned on both outcomes, so that the last of several --units wins: kJ followed by kcal
    // ends as kcal.
    o.Kilojoules = v == "kJ";
    if (v == "kcal" || v == "kJ") return true;
    why = "--units takes kcal or kJ";
    return false;
  });
  reader.Value({"--criterion"}, [&o](const std::string& v, std::string& why) {
    // Zero and negative numbers must be refused here, because MinimiseModel takes a Criterion that
    // is not above 0 as none given.
    if (ParseRealNumber(v, o.Criterion) && o.Criterion > 0 && o.Criterion <= 1.0e6) return true;
    why = "--criterion takes a positive number";
    return false;
  });
  reader.Value({"--method"}, [&o](const std::string& v, std::string& why) {
    if (v == "auto" || v == "search" || v == "lbfgs") {
      o.Method = v == "search" ? mmSearch : v == "lbfgs" ? mmLbfgs : mmAutomatic;
      return true;
    }
    why = "--method takes search, lbfgs or auto";
    return false;
  });
  reader.Flag({"--import-charges"}, o.ImportCharges);
  o.Records.AddTo(reader);
  o.Format.AddTo(reader);
  reader.WholeNumber({"--max-cycles"}, 0, 1000000000, o.MaxCycles,
                     "--max-cycles takes a whole number from 0 to 1000000000");
  std::vector<std::string> files;
  if (!reader.Read(args, files, error)) return false;
  if (files.size() != 2) {
    error = "minimise takes IN and OUT";
    return false;
  }
  o.Input = files[0];
  o.Output = files[1];
  // Without --log its name is empty, and OutputsAreNew skips it.
  if (!OutputsAreNew({o.Input}, {o.Output, o.Log}, error) ||
      !ModelOutputIsRight(o.Output, o.Format, o.Records, error))
    return false;
  // The record loop is handed an empty log name, so without this refusal a --log given with
  // --record all would be silently ignored.
  if (o.Records.Record == 0 && !o.Log.empty()) error = "--log follows one molecule: leave out --record all";
  // The result is judged by the text alone, so error must be empty when the caller passes it in.
  return error.empty();
}

const char* EndText(TMinimiserEnd end) {
  // There is no default case: meNotRun leaves the switch for the text at the end. MinimiseModel
  // returns on meNonFinite before it asks for a text.
  switch (end) {
    case meConverged:
      return "converged";
    case meIterationLimit:
      return "cycle limit reached";
    case meStopped:
      return "stopped";
    case meTerminated:
      return "terminated";
    case meNonFinite:
      return "energy not finite";
    case meStuck:
      return "stuck far from a minimum";
    case meNotRun:
      break;
  }
  return "the energy alone, --max-cycles 0";
}

// An energy in a 14-character column; fixed point unless it is too large to read so.
std::string Figure(double value) {
  // At 1e9 four decimals would need 15 characters, one more than the column has, so 1234567890 is
  // printed as 1.2346e+09.
  return std::fabs(value) < 1.0e9 ? fmt::format("{:14.4f}", value) : fmt::format("{:14.4e}", value);
}

// The index i counts in the minimiser's own system, but the label carries the atom's number in the
// model, which is what the user can look up. An element outside the table gives a question mark,
// as in ?12 for model atom 12.
std::string AtomLabel(const TFigData& fig, const TMinimiser& m, int i) {
  const TMinAtom& a = m.System().Atoms[static_cast<std::size_t>(i)];
  const bool known = a.Element >= 1 && a.Element <= MaxElement;
  return fmt::format("{}{}", known ? fig.ElementTable[a.Element].Symbol.Str() : std::string("?"),
                     a.ModelAtom);
}

void PrintUnknowns(const TMinimiser& m, const TFigData& fig, TCommandOutput& out) {
  auto type = [&m](int atom) { return int(m.System().Atoms[static_cast<std::size_t>(atom)].Type); };
  out.Out("Unknown bonds:    {}\n", m.System().UnknownBonds);
  // Bonds, angles and torsions are counted from 1, so the loops run up to and including the count.
  for (int k = 1; k <= m.System().BondCount(); ++k) {
    const TMinBond& b = m.System().Bonds[static_cast<std::size_t>(k)];
    if (!b.Known)
      out.Out("  {}-{} (types {} {})\n", AtomLabel(fig, m, b.Atom1), AtomLabel(fig, m, b.Atom2),
              type(b.Atom1), type(b.Atom2));
  }
  out.Out("Unknown angles:   {}\n", m.System().UnknownAngles);
  for (int k = 1; k <= m.System().AngleCount(); ++k) {
    const TMinAngle& g = m.System().Angles[static_cast<std::size_t>(k)];
    if (!g.Known)
      out.Out("  {}-{}-{} (types {} {} {})\n", AtomLabel(fig, m, g.AtomA), AtomLabel(fig, m, g.Centre),
              AtomLabel(fig, m, g.AtomB), type(g.AtomA), type(g.Centre), type(g.AtomB));
  }
  out.Out("Unknown torsions: {}\n", m.System().UnknownTorsions);
  for (int k = 1; k <= m.System().TorsionCount(); ++k) {
    const TMinTorsion& t = m.System().Torsions[static_cast<std::size_t>(k)];
    if (!t.Known)
      out.Out("  {}-{}-{}-{} (middle types {} {})\n", AtomLabel(fig, m, t.A), AtomLabel(fig, m, t.B),
              AtomLabel(fig, m, t.C), AtomLabel(fig, m, t.D), type(t.B), type(t.C));
  }
}

// Prints each cycle's energy to the error stream.
struct TCyclePrinter : TMinimiserReporter {
  explicit TCyclePrinter(TCommandOutput& out) : Output(out) {}
  bool Started(TMinimiser& m) override { return Print(m); }
  bool CycleEnded(TMinimiser& m) override { return Print(m); }
  bool Print(const TMinimiser& m) {
    // The energy is scaled here and not in m, which goes on calculating in its own units.
    Output.Err("cycle {:5d}  energy {} {}\n", m.Cycle, Figure(m.CycleEnergy * m.Settings.ScaleFactor),
               m.Settings.EnergyUnits);
    return false;
  }
  TCommandOutput& Output;
};

// What became of one molecule: whether it is written, and the exit code it asks for.
struct TMinimised {
  // Independent of Exit: a run that got stuck is written and still asks for exit code 1.
  bool Written;
  int Exit;
};

// Types and minimises every molecule of model as o says, printing the results to out
// (host writes there too); the log goes to logFile when one is named. Not written: the
// model could not be minimised (said on stderr).
TMinimised MinimiseModel(TMolecule& model, const TMinimiseOptions& o, const std::string& logFile,
                         const TFigData& fig, TForceFieldFile& forceField, TCommandOutput& out, THost& host) {
  AssignAtomTypes(model);
  model.SetFlags(afMark);  // every molecule

  // Starts from default preferences; each option that was given then replaces its own setting.
  TMinimiserSettings s = MinimiserSettingsFrom(TAppPreferences{});
  // The name and the factor must change together, or the figures would be printed under the wrong
  // unit.
  if (o.Kilojoules) s.EnergyUnits = "kJ/mol", s.ScaleFactor = KilojoulesPerKilocalorie;
  if (o.Criterion > 0) s.ConvergenceCriterion = o.Criterion;
  // A limit of 0 means no limit to the minimiser: the default -1 becomes 0, while 500 stays 500. A
  // --max-cycles of 0 also gives 0 here, but it never reaches Run.
  s.IterationLimit = std::max(o.MaxCycles, 0);
  s.Method = o.Method;

  TMinimiser m(s, host);
  m.Setup(model, o.ImportCharges, forceField);
  switch (m.SetupError) {
    case seNone:
      break;
    case seNoBonds:
    case seBondNotIncluded:
      out.Err("vexa-cli: nothing to minimise in {}: no bonds\n", o.Input);
      return {false, ExitFileError};
    case seEnergyFileOpen:
    case seEnergyFileRead:
      out.Err("vexa-cli: cannot read the force field {}\n", forceField.FileName);
      return {false, ExitFileError};
  }
  // Stays null without a log name. The setup is written before the first cycle, so a log that
  // cannot be written ends the command before any time is spent on minimising.
  std::unique_ptr<TMinimiserLogReport> logReport;
  if (!logFile.empty()) {
    logReport = std::make_unique<TMinimiserLogReport>(logFile);
    if (!logReport->WriteSetup(m)) {
      out.Err("vexa-cli: cannot write the log {}\n", logFile);
      return {false, ExitFileError};
    }
  }

  const double scale = s.ScaleFactor;
  TCyclePrinter printer(out);
  TMinimiserReporters reporters{logReport.get(), &printer};
  // Only the starting energy is worked out here. End is set by hand when it is not finite, so that
  // both branches share the check below.
  if (o.MaxCycles == 0) {
    if (!std::isfinite(m.StartingEnergy())) m.End = meNonFinite;
  } else {
    m.Run(reporters);
  }
  // Returns before any result is printed and before the model's atoms are updated, so the caller
  // writes no output for it.
  if (m.End == meNonFinite) {
    out.Err("vexa-cli: cannot minimise {}: the energy is not a finite number (overlapping atoms?)\n",
            o.Input);
    return {false, ExitFileError};
  }

  out.Out("Atoms:            {}\n", m.System().AtomCount());
  out.Out("Cycles:           {} ({})\n", m.Cycle, EndText(m.End));
  // The gradient is left unscaled, which is why its unit reads kcal/mol/A even with --units kJ.
  if (m.UsesLbfgs())
    out.Out("Method:           L-BFGS, {} steps, RMS gradient {:.4g} kcal/mol/A\n", m.LbfgsSteps,
            m.RmsGradient);
  else if (m.LbfgsSteps > 0)
    out.Out("Method:           search for {} cycles, then L-BFGS, {} steps, RMS gradient {:.4g} kcal/mol/A\n",
            m.SearchCycles, m.LbfgsSteps, m.RmsGradient);
  else
    out.Out("Method:           search, RMS gradient {:.4g} kcal/mol/A\n", m.RmsGradient);
  out.Out("Energy ({}):\n", s.EnergyUnits);
  out.Out("  Bond          {}\n", Figure(m.BondEnergy * scale));
  out.Out("  Angle         {}\n", Figure(m.AngleEnergy * scale));
  out.Out("  Torsion       {}\n", Figure(m.TorsionEnergy * scale));
  out.Out("  Van der Waals {}\n", Figure(m.VdwEnergy * scale));
  out.Out("  Charge        {}\n", Figure(m.ChargeEnergy * scale));
  out.Out("  Total         {}\n", Figure(m.TotalEnergy * scale));
  PrintUnknowns(m, fig, out);
  // m ends with this function, so its atoms must be in model by now for the caller to save them.
  WriteMinimisedAtoms(model, m);

  if (m.End == meStuck) return {true, ExitFileError};  // the host has said why; OUT holds where it stopped
  // Checked after the run, since the disk can fill up during any cycle. The model itself is good,
  // so it is still written, with exit code 1.
  if (logReport && logReport->Failed()) {
    out.Err("vexa-cli: the log {} is cut short: it could not be written whole (disk full?)\n", logFile);
    return {true, ExitFileError};
  }
  return {true, ExitOK};
}

}  // namespace

int MinimiseCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField) {
  TMinimiseOptions o;
  std::string error;
  if (!ParseOptions(args, o, error)) return Usage(error);

  TOpenOptions how;
  how.Place = false;
  how.Record = o.Records.Record;
  // Record 0 stands for all. With several workers the step runs on several threads at once: each
  // call has its own model, out and host, but o, fig and forceField are shared. The exit code of a
  // record that is not written is dropped, as the loop counts it as failed and returns at least 1.
  if (o.Records.Record == 0)
    return ForEveryRecord({o.Input, o.Output, o.Format.Format, how, o.Records.Workers()}, fig,
                          [&](TMolecule& model, TCommandOutput& out, THost& host, int& exit) {
                            const TMinimised result = MinimiseModel(model, o, "", fig, forceField, out, host);
                            exit = result.Exit;
                            return result.Written;
                          });
  TCommandOutput out;
  TConsoleHost host(out);
  TMolecule model(fig);
  if (!LoadCommandModel(o.Input, model, host, how)) return ExitFileError;
  const TMinimised result = MinimiseModel(model, o, o.Log, fig, forceField, out, host);
  // Leaves before the save, so a failed run creates no output file.
  if (!result.Written) return result.Exit;
  if (!SaveModelAs(model, o.Output, host, false, o.Format.Format)) {
    fmt::print(stderr, "vexa-cli: cannot write {}\n", o.Output);
    return ExitFileError;
  }
  fmt::print("Wrote {} atoms and {} bonds to {}\n", model.AtomCount, model.BondCount, o.Output);
  // Not simply ExitOK: a stuck run or a log cut short gives 1 although the model was saved.
  return result.Exit;
}
