/*
 * Parses the arguments of three commands that act on a model's molecules, loads the model and
 * hands it to a fitting or docking object. Superpose and dock wrap their work in a step for
 * RunRigidJob, which calls it once on a loaded model and saves the result, or passes it to
 * ForEveryRecord when the record number is 0. Energy writes no model, so it loads, computes and
 * prints directly. Options and output names are checked before the input is opened; atom numbers
 * have to wait until the model's atom count is known.
 */
#include "rigid.h"

#include <fmt/core.h>

#include <cmath>
#include <functional>

#include "consolehost.h"
#include "document/openfile.h"
#include "energy/charges.h"
#include "energy/forcefield.h"
#include "energy/rigidsearch.h"
#include "loadmodel.h"
#include "model/molecule.h"
#include "options.h"
#include "outputs.h"
#include "recordloop.h"

namespace {

// Steps return these codes too: RunRigidJob tells by the code alone a usage error, whose text
// still waits in why, from a failure that has already been reported.
constexpr int ExitOK = 0, ExitFileError = 1, ExitUsage = 2;

int Usage(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return ExitUsage;
}

// "A:B" of two atom numbers from 1.
bool ParsePair(const std::string& text, std::pair<int, int>& pair) {
  // For "3:17" the colon is at 1, so 3 goes to first and 17 to second. Text without a colon fails
  // before either number is parsed. Zero is refused, which lets dock use 0 as the mark of an
  // absent --along.
  const std::size_t colon = text.find(':');
  return colon != std::string::npos && ParseWholeNumber(text.substr(0, colon), 1, 100000000, pair.first) &&
         ParseWholeNumber(text.substr(colon + 1), 1, 100000000, pair.second);
}

// The van der Waals table of the force field; null after a message when it cannot be read.
const TForceField* VdwTable(TForceFieldFile& forceField) {
  const TForceField* table = forceField.Parameters(esVdw);
  if (!table)
    fmt::print(stderr, "vexa-cli: cannot read the van der Waals table of {}\n", forceField.FileName);
  return table;
}

// Reads IN (and checks the atom numbers of pairs against it), the options done.
struct TRigidJob {
  std::string Input, Output;
  TRecordOptions Records;
  // Superpose has no option that sets this, so Prepare leaves its models as loaded.
  bool Charges = false;
  TFormatOption Format;
};

// Serves both the single load and the record loop, so that a record is loaded with the same
// settings either way.
TOpenOptions OpenOptions(const TRigidJob& job) {
  TOpenOptions how;
  how.Place = false;  // the written model keeps the input's frame; only the molecules' moves change it
  how.Record = job.Records.Record;
  return how;
}

// Types and charges the model when --charges asks for it.
void Prepare(const TRigidJob& job, TMolecule& model, TForceFieldFile& forceField) {
  // Must come before the step runs, because the charge energy depends on what the atoms carry by
  // then.
  if (job.Charges) {
    TSilentHost quiet;  // the charges' summary would only be noise here
    TypeAndCharge(model, forceField, quiet);
  }
}

bool Load(const TRigidJob& job, TMolecule& model, TForceFieldFile& forceField, TConsoleHost& host) {
  if (!LoadCommandModel(job.Input, model, host, OpenOptions(job))) return false;
  Prepare(job, model, forceField);
  return true;
}

// The checks of the output before anything is read.
bool OutputIsRight(const TRigidJob& job, std::string& error) {
  // The first complaint wins: when the name check fails, the format check is skipped and error
  // keeps its message.
  return OutputsAreNew({job.Input}, {job.Output}, error) &&
         ModelOutputIsRight(job.Output, job.Format, job.Records, error);
}

// A rigid job's work on one model, printing through out: the exit code, 0, 1 (it has
// said why) or 2 (a usage error, in why).
using TRigidStep = std::function<int(TMolecule& model, TCommandOutput& out, std::string& why)>;

// Runs step on the model of IN (or, with --record all, on each) and writes the result.
int RunRigidJob(const TRigidJob& job, const TFigData& fig, TForceFieldFile& forceField,
                const TRigidStep& step) {
  // Record 0 stands for --record all. The loop then does the loading and saving, and its exit code
  // is returned as it is.
  if (job.Records.Record == 0)
    return ForEveryRecord({job.Input, job.Output, job.Format.Format, OpenOptions(job), job.Records.Workers()},
                          fig, [&](TMolecule& model, TCommandOutput& out, THost&, int&) {
                            // The loop knows nothing of --charges, so the model it hands over is
                            // prepared here, as Load does for a single one.
                            Prepare(job, model, forceField);
                            std::string why;
                            const int code = step(model, out, why);
                            // An atom number too high for this record lands here: it is printed as
                            // a message and the record is dropped, where a single run would end
                            // with exit code 2. A step that has already reported its failure
                            // leaves why empty.
                            if (!why.empty()) out.Err("vexa-cli: {}\n", why);
                            return code == ExitOK;
                          });
  TConsoleHost host;
  TMolecule model(fig);
  if (!Load(job, model, forceField, host)) return ExitFileError;
  std::string why;
  TCommandOutput out;
  const int code = step(model, out, why);
  // A usage error can still turn up after loading, since atom numbers are checked against the
  // model. Both returns come before SaveModelAs, so a failed step leaves the output file
  // unwritten.
  if (code == ExitUsage) return Usage(why);
  if (code != ExitOK) return code;
  if (SaveModelAs(model, job.Output, host, false, job.Format.Format)) return ExitOK;
  fmt::print(stderr, "vexa-cli: cannot write {}\n", job.Output);
  return ExitFileError;
}

// Without charges only van der Waals acts between the molecules, so that, for one, two
// waters never form a hydrogen bond. Charging is left to --charges, which also types the
// atoms and writes the charges into the output, so that a model's own charges are kept.
void WarnWithoutCharges(const TMolecule& model, TCommandOutput& out) {
  // Atoms count from 1, and deleted ones still have entries, so their charges are passed over. One
  // nonzero charge is enough to drop the warning; a model without atoms gets it.
  for (int i = 1; i <= model.AtomCount; ++i)
    if (!IsDeleted(model.Atoms[i].Flags) && model.Atoms[i].Charge != 0) return;
  out.Err("vexa-cli: no charges: only van der Waals acts; add --charges\n");
}

// Only the first molecules take part in a run; a result that passed for the whole model's
// would mislead.
void ReportLeftOut(const TRigidSearch& search, const char* fate, TCommandOutput& out) {
  // fate ends the sentence, since the caller knows what being left out means: unmoved for
  // superpose, unlisted for energy.
  if (search.LeftOutMolecules > 0)
    out.Err("vexa-cli: only the first {} molecules take part; the other {} ({} atoms) {}\n",
            TRigidSearch::MaxFragments, search.LeftOutMolecules, search.LeftOutAtoms, fate);
}

// Tests the upper bound alone, as ParsePair has already refused numbers below 1. In a model of 12
// atoms, 12 passes and 13 fills error; the first number that fails ends the check.
bool AtomsExist(const TMolecule& model, std::initializer_list<int> atoms, std::string& error) {
  for (int a : atoms)
    if (a > model.AtomCount) {
      error = fmt::format("there is no atom {}: the model has {} atoms", a, model.AtomCount);
      return false;
    }
  return true;
}

}  // namespace

int SuperposeCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField) {
  TRigidJob job;
  std::vector<std::pair<int, int>> pairs;
  std::string error;
  TOptionReader reader("superpose");
  reader.Value({"--pairs"}, [&pairs](const std::string& v, std::string& why) {
    std::size_t start = 0;
    // The test is <= so that an empty last piece is still parsed and refused. "1:5," has size 4,
    // and after the first pair start is 4, which gives one more pass on an empty piece. An empty
    // argument fails in the same way.
    while (start <= v.size()) {
      // Without a further comma, find returns npos and min turns it into the end of the text. For
      // "1:5,2:6" the pieces end at 3 and 7, and start becomes 8, which ends the loop.
      const std::size_t comma = std::min(v.find(',', start), v.size());
      std::pair<int, int> pair;
      if (!ParsePair(v.substr(start, comma - start), pair)) {
        why = "--pairs takes atom pairs A:B separated by commas, atoms numbered from 1";
        return false;
      }
      pairs.push_back(pair);
      start = comma + 1;
    }
    return true;
  });
  job.Records.AddTo(reader);
  job.Format.AddTo(reader);
  std::vector<std::string> files;
  if (!reader.Read(args, files, error)) return Usage(error);
  // Refusing an empty pair list here also keeps the RMS below from dividing by zero.
  if (files.size() != 2 || pairs.empty()) return Usage("superpose takes IN, OUT and --pairs A:B,...");
  job.Input = files[0], job.Output = files[1];
  if (!OutputIsRight(job, error)) return Usage(error);
  return RunRigidJob(job, fig, forceField, [&pairs](TMolecule& model, TCommandOutput& out, std::string& why) {
    for (const auto& [a, b] : pairs)
      if (!AtomsExist(model, {a, b}, why)) return ExitUsage;
    TSuperposer fit(model);
    // A copy, because the step may run for many records at once: the cut below must not shorten
    // the shared list.
    fit.Pairs = pairs;
    if (fit.Pairs.size() > TSuperposer::MaxPairs) {
      out.Err("vexa-cli: only the first {} pairs are used\n", TSuperposer::MaxPairs);
      fit.Pairs.resize(TSuperposer::MaxPairs);
    }
    // Has to come before FragmentCount is read.
    fit.SetupFragments();
    // The mean is over the pairs left after the cut: a sum of 8 over 2 pairs gives 2.0000. It is
    // taken before Fit, which moves the molecules.
    const double before = std::sqrt(fit.PairDistanceSum() / static_cast<double>(fit.Pairs.size()));
    // With a single molecule there is nothing to move against another, so the fit is skipped, 0
    // cycles are reported and the model is still written.
    const int cycles = fit.FragmentCount >= 2 ? fit.Fit() : 0;
    const double after = std::sqrt(fit.PairDistanceSum() / static_cast<double>(fit.Pairs.size()));
    out.Out("{} molecules, {} pairs: pair RMS {:.4f} A, before {:.4f} A, in {} cycles\n", fit.FragmentCount,
            fit.Pairs.size(), after, before, cycles);
    ReportLeftOut(fit, "stay where they are", out);
    return ExitOK;
  });
}

int DockCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField) {
  TRigidJob job;
  // Zero means that --along was not given, since atoms are numbered from 1.
  std::pair<int, int> along{0, 0};
  int cycles = 40;
  std::string error;
  TOptionReader reader("dock");
  reader.Value({"--along"}, [&along](const std::string& v, std::string& why) {
    if (ParsePair(v, along)) return true;
    why = "--along takes A:B, two atoms numbered from 1";
    return false;
  });
  reader.WholeNumber({"--cycles"}, 1, 100000, cycles, "--cycles takes a number of cycles from 1");
  job.Records.AddTo(reader);
  reader.Flag({"--charges"}, job.Charges);
  job.Format.AddTo(reader);
  std::vector<std::string> files;
  if (!reader.Read(args, files, error)) return Usage(error);
  if (files.size() != 2) return Usage("dock takes IN and OUT");
  job.Input = files[0], job.Output = files[1];
  if (!OutputIsRight(job, error)) return Usage(error);
  // Fetched before any model is loaded, so an unreadable table is reported once and not for every
  // record.
  const TForceField* table = VdwTable(forceField);
  if (!table) return ExitFileError;
  return RunRigidJob(job, fig, forceField, [&](TMolecule& model, TCommandOutput& out, std::string& why) {
    if (!job.Charges) WarnWithoutCharges(model, out);
    TDock dock(model, *table);
    dock.MaxCycles = cycles;
    if (along.first != 0) {
      if (!AtomsExist(model, {along.first, along.second}, why)) return ExitUsage;
      dock.Mode = TDock::dmAlongVector;
      dock.AtomA = along.first, dock.AtomB = along.second;
    }
    // Cycle 0 is not printed. The lines go through out and not straight to stderr, so that with
    // several workers they stay with their record.
    dock.OnProgress = [&out](const TDock& d) {
      if (d.Cycle > 0)
        out.Err("cycle {:3d}  vdw {:12.4f}  charge {:12.4f}  cohesion {:10.4f}  sum {:12.4f}\n", d.Cycle,
                d.Best.Vdw, d.Best.Charge, d.Best.Cohesion, d.Best.Sum);
      return false;
    };
    // Unlike superpose, docking treats a lone molecule as a failure: nothing is written, or the
    // record is left out.
    if (!dock.Run()) {
      out.Err("vexa-cli: docking needs at least two molecules\n");
      return ExitFileError;
    }
    // This is a remark and no error; the docked model is still kept. It reads FragmentOf after
    // Run, when the atoms have been assigned to molecules.
    if (along.first != 0 && dock.FragmentOf[static_cast<std::size_t>(along.first)] ==
                                dock.FragmentOf[static_cast<std::size_t>(along.second)])
      out.Err("vexa-cli: atoms {} and {} are in one molecule\n", along.first, along.second);
    out.Out(
        "Docked {} molecules in {} cycles: van der Waals {:.4f}, charge {:.4f}, cohesion {:.4f} kcal/mol\n",
        dock.FragmentCount, dock.Cycle, dock.Best.Vdw, dock.Best.Charge, dock.Best.Cohesion);
    ReportLeftOut(dock, "stay where they are and add nothing to the energy", out);
    if (dock.PairsCut) out.Err("vexa-cli: the pair list was full; the most distant pairs were left out\n");
    return ExitOK;
  });
}

int EnergyCommand(const std::vector<std::string>& args, const TFigData& fig, TForceFieldFile& forceField) {
  TRigidJob job;
  std::string error;
  TOptionReader reader("energy");
  // Read here and not through TRecordOptions::AddTo, with 1 as the least value, so the 0 that
  // selects the record loop cannot be given.
  reader.WholeNumber({"--record"}, 1, 1000000, job.Records.Record, RecordOptionText);
  reader.Flag({"--charges"}, job.Charges);
  std::vector<std::string> files;
  if (!reader.Read(args, files, error)) return Usage(error);
  if (files.size() != 1) return Usage("energy takes one FILE");
  job.Input = files[0];
  TConsoleHost host;
  TMolecule model(fig);
  const TForceField* table = nullptr;
  // The order matters: the table is looked up after a successful load, and whichever fails has
  // printed its own message.
  if (!Load(job, model, forceField, host) || !(table = VdwTable(forceField))) return ExitFileError;
  TCommandOutput out;
  if (!job.Charges) WarnWithoutCharges(model, out);
  TDock dock(model, *table);
  // Run is not called here, so the molecules must be set up explicitly before they are counted and
  // indexed from 1.
  dock.SetupFragments();
  for (int f = 1; f <= dock.FragmentCount; ++f) {
    TDockEnergy e;
    dock.Energy(f, &e);
    fmt::print("Molecule {} ({} atoms): {:.4f} kcal/mol (van der Waals {:.4f}, charge {:.4f})\n", f,
               dock.Fragments[static_cast<std::size_t>(f)].Count, e.Sum, e.Vdw, e.Charge);
  }
  ReportLeftOut(dock, "are not listed and add nothing to the energies", out);
  return ExitOK;
}
