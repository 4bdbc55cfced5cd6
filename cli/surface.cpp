/*
 * Estimates a molecule's surface area and volume by random sampling and prints both with their
 * statistical errors. The options fill one TEstimateOptions, which the area uses directly and the
 * volume uses as a changed copy. On request the atoms' spheres are also written to a file before
 * the sampling starts, so a failed write ends the command without estimates.
 */
#include "surface.h"

#include <fmt/core.h>

#include <chrono>

#include "base/ioerror.h"
#include "base/safewrite.h"
#include "consolehost.h"
#include "edit/surface.h"
#include "loadmodel.h"
#include "model/elemdata.h"
#include "model/molecule.h"
#include "options.h"
#include "outputs.h"

namespace {

constexpr int ExitOK = 0, ExitFileError = 1, ExitUsage = 2;

int Usage(const std::string& message) {
  fmt::print(stderr, "vexa-cli: {}\nTry 'vexa-cli --help'.\n", message);
  return ExitUsage;
}

// The spheres as PDB atom records, the radius in the occupancy column, for tools that
// take their radii from there (FreeSASA's --radius-from-occupancy).
std::string SpheresAsPdb(const TMolecule& m) {
  std::string text;
  // Counts the atoms written, not their index, so deleted atoms leave no gaps in the numbering.
  int serial = 0;
  for (int i = 1; i <= m.AtomCount; ++i) {
    const TAtomRec& a = m.Atoms[i];
    if (IsDeleted(a.Flags)) continue;
    const TElementRec& e = m.Fig().ElementTable[a.Element];
    ++serial;
    // PDB columns are fixed, so the numbers wrap to fit: atom 100000 gets serial 0, and atom 10001
    // gets residue number 1. A radius of 1.7 fills its six columns as "  1.70".
    text += fmt::format(
        "HETATM{:5d} {:<4} SPH A{:4d}    {:8.3f}{:8.3f}{:8.3f}{:6.2f}{:6.2f}          {:>2}\n",
        serial % 100000, e.Symbol.Str(), serial % 10000, a.X, a.Y, a.Z, e.Radius, 0.0, e.Symbol.Str());
  }
  return text + "END\n";
}

// An estimate's error, or why it is unknown: without a hit the estimate is 0 whatever the
// molecule, and 100 / sqrt(hits) has no value.
std::string ErrorText(const TEstimate& e, const char* target) {
  // target completes the message, as the area and the volume count hits on different things.
  if (e.Hits == 0)
    return fmt::format("statistical error unknown: no sample hit {}; increase --samples", target);
  return fmt::format("statistical error {:.2f}%", e.ErrorPercent);
}

}  // namespace

int SurfaceCommand(const std::vector<std::string>& args, const TFigData& fig) {
  TEstimateOptions estimate;
  estimate.Seed = ClockSeed();
  // Seed 0 is a valid choice, so -1 marks that none was given and the clock's seed stays.
  int record = 1, seed = -1;
  std::string spheres, error;
  bool timing = false;
  TOptionReader reader("surface");
  reader.WholeNumber({"--samples"}, 1, 1000000000, estimate.Samples,
                     "--samples takes a number of samples from 1 to 1000000000");
  reader.WholeNumber({"--seed"}, 0, 2147483647, seed, "--seed takes a whole number from 0 to 2147483647");
  reader.Value({"--probe"}, [&estimate](const std::string& v, std::string& why) {
    // The range is tested on the parsed value, and both ends are allowed: 0 gives the surface of
    // the bare atoms.
    if (ParseRealNumber(v, estimate.Probe) && estimate.Probe >= 0 && estimate.Probe <= 10) return true;
    why = "--probe takes a radius in angstroms from 0 to 10";
    return false;
  });
  reader.Text({"--spheres"}, spheres);
  reader.Flag({"--timing"}, timing);
  reader.WholeNumber({"--record"}, 1, 1000000, record, RecordOptionText);
  std::vector<std::string> files;
  if (!reader.Read(args, files, error)) return Usage(error);
  if (files.size() != 1) return Usage("surface takes one FILE");
  if (!OutputsAreNew({files[0]}, {spheres}, error)) return Usage(error);
  if (seed >= 0) estimate.Seed = static_cast<std::uint32_t>(seed);

  TConsoleHost host;
  TMolecule model(fig);
  TOpenOptions how;
  how.Place = false;  // the spheres keep the input's coordinates
  how.Record = record;
  how.FindBonds = false;  // the spheres need no bonds
  if (!LoadCommandModel(files[0], model, host, how)) return ExitFileError;
  if (!spheres.empty()) {
    if (int err = WriteFileSafely(spheres, SpheresAsPdb(model))) {
      fmt::print(stderr, "vexa-cli: cannot write {}: {}\n", spheres, IOErrorText(err));
      return ExitFileError;
    }
  }
  // Both estimates work on the atoms carrying this flag, so it has to be set before them.
  model.SetFlags(afMark);
  const auto start = std::chrono::steady_clock::now();
  const TEstimate area = EstimateSurface(model, afMark, estimate);
  // The volume is that of the atoms themselves, so the probe is 0 whatever --probe says; the probe
  // printed below belongs to the area. The next seed gives the second estimate random numbers of
  // its own while --seed still fixes both.
  TEstimateOptions vdw = estimate;
  vdw.Probe = 0;
  vdw.Seed = estimate.Seed + 1;
  const TEstimate volume = EstimateVolume(model, afMark, vdw);
  // Covers the two estimates together, without loading or writing the spheres.
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  fmt::print("{} atoms, {} samples, probe {:.2f} A\n", model.AtomCount, estimate.Samples, estimate.Probe);
  fmt::print("Surface area: {:.2f} square angstroms, {}\n", area.Value, ErrorText(area, "the surface"));
  fmt::print("Volume: {:.2f} cubic angstroms, {}\n", volume.Value, ErrorText(volume, "the atoms"));
  if (timing) fmt::print(stderr, "estimate_ms={:.1f}\n", ms);
  return ExitOK;
}
