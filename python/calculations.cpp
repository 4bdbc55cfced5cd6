// The calculations of the Calculate menu and of vexa-cli, on Python's models.

#include <pybind11/stl.h>

#include <cmath>
#include <optional>

#include "bindings.h"
#include "document/smilesmodel.h"
#include "edit/peptide.h"
#include "edit/surface.h"
#include "energy/charges.h"
#include "energy/minimisedatoms.h"
#include "energy/minimiser.h"
#include "energy/rigidsearch.h"
#include "energy/typing.h"
#include "files/preferences.h"

namespace {

// A named tuple type of the collections module, made once as an attribute of the module.
void AddNamedTuple(py::module_& m, const char* name, std::initializer_list<const char*> fields) {
  py::list names;
  for (const char* f : fields) names.append(f);
  py::object type = py::module_::import("collections").attr("namedtuple")(name, names);
  // namedtuple is called from C++ here, so the module name is set by hand. pickle finds a class by
  // its module and name, and vexa plus this name is where the next line puts it.
  type.attr("__module__") = "vexa";
  m.attr(name) = type;
}

// One of those types, to make a result.
py::object Result(const char* name) { return py::module_::import("vexa").attr(name); }

// The match is exact and respects case, so 'LBFGS' raises. Minimise calls this before it takes the
// model's lock, so a wrong name costs no waiting.
TMinimiserMethod MethodNamed(const std::string& name) {
  if (name == "auto") return mmAutomatic;
  if (name == "search") return mmSearch;
  if (name == "lbfgs") return mmLbfgs;
  throw py::value_error("method takes 'auto', 'search' or 'lbfgs', not '" + name + "'");
}

// The minimiser set up over every atom of the model, typed first as vexa-cli types them;
// raises when there is nothing to minimise or no force field.
void SetUp(TMinimiser& m, TModel& model) {
  AssignAtomTypes(model);
  model.SetFlags(afMark);
  m.Setup(model, false, VexaData().ForceField);
  // The two kinds of failure reach Python as different exceptions: a model without usable bonds as
  // ValueError, an unreadable force field as OSError, through the translator that module.cpp
  // registers for TFileError.
  switch (m.SetupError) {
    case seNone:
      return;
    case seNoBonds:
    case seBondNotIncluded:
      throw py::value_error("nothing to minimise: the model has no bonds");
    case seEnergyFileOpen:
    case seEnergyFileRead:
      throw TFileError("cannot read the force field " + VexaData().ForceField.FileName);
  }
}

// Starts from default-made preferences, so a user's saved settings play no part in a script's
// result; the method and the cycle limit alone are replaced.
TMinimiserSettings Settings(TMinimiserMethod method, int cycles) {
  TMinimiserSettings s = MinimiserSettingsFrom(TAppPreferences{});
  s.Method = method;
  s.IterationLimit = cycles;
  return s;
}

// Stops a run when Ctrl-C is pressed.
struct TInterruptReporter : TMinimiserReporter {
  explicit TInterruptReporter(TInterruptPoll& poll) : Poll(poll) {}
  // Called while the run holds the model's lock without the GIL. Pending takes the GIL for a
  // moment, and once it has answered true it keeps doing so, so the later checks in Minimise agree
  // with this one.
  bool CycleEnded(TMinimiser&) override { return Poll.Pending(); }
  TInterruptPoll& Poll;
};

const char* const NotFinite = "the energy is not a finite number (overlapping atoms?)";

// Arguments are checked first, then the run goes on inside WithModel without the GIL.
// py::value_error is a plain C++ exception, so it can be thrown there; it becomes a Python
// exception after WithModel has given back the lock and taken the GIL again.
double Minimise(TPyModel& model, const std::string& method, std::optional<int> maxCycles) {
  const TMinimiserMethod how = MethodNamed(method);
  if (maxCycles && *maxCycles < 0) throw py::value_error("max_cycles takes a whole number from 0");
  TInterruptPoll interrupt;
  const double energy = WithModel(model, [&](TModel& atoms) {
    TPyHost host;
    // A missing max_cycles becomes the limit 0. Run can meet that 0 only when the caller set no
    // limit, because an explicit 0 returns two lines further down.
    TMinimiser m(Settings(how, maxCycles.value_or(0)), host);
    SetUp(m, atoms);
    // An empty optional does not equal 0, so None goes on to the full run and an explicit 0 alone
    // stops here, with the atoms typed but not moved.
    if (maxCycles == 0) return m.StartingEnergy();  // the energy alone
    TInterruptReporter reporter(interrupt);
    m.Run(reporter);
    // This comes before the test of m.End and before the coordinates are written back, so an
    // interrupted run changes no position. The 0.0 does not reach Python, since Raise throws
    // below.
    if (interrupt.Pending()) return 0.0;  // the model stays as it was
    if (m.End == meNonFinite) throw py::value_error(NotFinite);
    WriteMinimisedAtoms(atoms, m);
    return m.TotalEnergy;
  });
  // Must stay outside WithModel: PyErr_CheckSignals left the Python error set on this thread, and
  // error_already_set needs the GIL to fetch it.
  interrupt.Raise();
  return energy;
}

// The minimiser is declared outside the lambda so that its energy terms can still be read once the
// lock is free. Run is not called, so the method and the limit given to Settings have no effect.
py::object Energy(TPyModel& model) {
  TPyHost host;
  TMinimiser m(Settings(mmAutomatic, 0), host);
  WithModel(model, [&](TModel& atoms) {
    SetUp(m, atoms);
    if (!std::isfinite(m.StartingEnergy())) throw py::value_error(NotFinite);
  });
  // Made after WithModel has returned, as a Python object needs the GIL. The values go in by
  // position and must keep the order of the field names in BindCalculations.
  return Result("Energy")(m.BondEnergy, m.AngleEnergy, m.TorsionEnergy, m.VdwEnergy, m.ChargeEnergy,
                          m.TotalEnergy);
}

void AssignCharges(TPyModel& model) {
  WithModel(model, [](TModel& atoms) {
    TPyHost host;
    // The host gathers the messages shown during the call, and Explain puts them below this
    // sentence, one to a line.
    if (!TypeAndCharge(atoms, VexaData().ForceField, host))
      throw TFileError(host.Explain("cannot read the force field " + VexaData().ForceField.FileName));
  });
}

py::object Surface(TPyModel& model, int samples, std::optional<std::uint32_t> seed, double probe) {
  if (samples < 1) throw py::value_error("samples takes a number from 1");
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(probe >= 0 && probe <= 10)) throw py::value_error("probe takes a radius in angstroms from 0 to 10");
  TEstimateOptions options;
  options.Samples = samples;
  options.Seed = seed.value_or(ClockSeed());
  options.Probe = probe;
  const auto [area, volume] = WithModel(model, [&](TModel& atoms) {
    atoms.SetFlags(afMark);
    TEstimateOptions vdw = options;
    // The volume is that of the atoms without a probe, whatever the caller chose for the area.
    // With seed 7 and probe 1.4 the area samples with seed 7 and radius 1.4, the volume with seed
    // 8 and radius 0.
    vdw.Probe = 0;
    vdw.Seed = options.Seed + 1;  // as vexa-cli: the two estimates sample apart
    return std::make_pair(EstimateSurface(atoms, afMark, options), EstimateVolume(atoms, afMark, vdw));
  });
  // The error in the estimate's own unit; unknown (NaN) when no sample hit.
  auto error = [](const TEstimate& e) { return e.Hits ? e.Value * e.ErrorPercent / 100 : std::nan(""); };
  // ErrorPercent is relative to the value: an area of 200 with 1.5 percent gives an error of 200 *
  // 1.5 / 100 = 3. The order must match the field names of the tuple.
  return Result("Surface")(area.Value, error(area), volume.Value, error(volume));
}

// An atom of the model from Python's numbering (from 0) into Vexa's (from 1).
int AtomNumber(const TModel& model, int atom) {
  // Needs the model's lock, since AtomCount may change without it. Of 5 atoms Python's 0 to 4 pass
  // and become 1 to 5; -1 raises and does not count from the end as in a Python list.
  if (atom < 0 || atom >= model.AtomCount)
    throw py::index_error("there is no atom " + std::to_string(atom) + ": the model has " +
                          std::to_string(model.AtomCount) + " atoms");
  return atom + 1;
}

double Superpose(TPyModel& model, const std::vector<std::pair<int, int>>& pairs) {
  // The lower bound also keeps the division in the mean below from being one by zero.
  if (pairs.empty() || pairs.size() > TSuperposer::MaxPairs)
    throw py::value_error("superpose takes 1 to " + std::to_string(TSuperposer::MaxPairs) + " atom pairs");
  return WithModel(model, [&](TModel& atoms) {
    TSuperposer fit(atoms);
    // A bad index throws here, before Fit is called, so the molecules have not moved. The pairs
    // have to be complete before SetupFragments works on them.
    for (const auto& [a, b] : pairs) fit.Pairs.emplace_back(AtomNumber(atoms, a), AtomNumber(atoms, b));
    fit.SetupFragments();
    // With fewer than two fragments nothing moves, and the result is the distance of the pairs as
    // they stand.
    if (fit.FragmentCount >= 2) fit.Fit();
    // The mean is taken over the pairs before the root: a sum of 8 over 2 pairs gives sqrt(4) = 2.
    return std::sqrt(fit.PairDistanceSum() / static_cast<double>(fit.Pairs.size()));
  });
}

py::object Dock(TPyModel& model, std::optional<std::pair<int, int>> along, std::optional<int> cycles) {
  if (cycles && *cycles < 1) throw py::value_error("cycles takes a number from 1");
  // The table belongs to the data shared by the whole module, not to the model, so it is fetched
  // before the model's lock is taken.
  const TForceField* table = VexaData().ForceField.Parameters(esVdw);
  if (!table) throw TFileError("cannot read the van der Waals table of " + VexaData().ForceField.FileName);
  const auto [best, done] = WithModel(model, [&](TModel& atoms) {
    TDock dock(atoms, *table);
    // Without cycles the docker keeps its own default limit.
    if (cycles) dock.MaxCycles = *cycles;
    if (along) {
      dock.Mode = TDock::dmAlongVector;
      // The order matters: the second atom of the pair names the molecule that moves, the first
      // the one it moves towards.
      dock.AtomA = AtomNumber(atoms, along->first), dock.AtomB = AtomNumber(atoms, along->second);
    }
    if (!dock.Run()) throw py::value_error("docking needs at least two molecules");
    // make_pair copies both values, which is needed because dock ends with this lambda.
    return std::make_pair(dock.Best, dock.Cycle);
  });
  return Result("Docking")(best.Vdw, best.Charge, best.Cohesion, done);
}

std::unique_ptr<TPyModel> BuildPeptideModel(const std::string& sequence, const py::object& structure) {
  float phi = 0, psi = 0;
  if (py::isinstance<py::str>(structure)) {
    // StructureNamed gives an index into PredefinedStructures, or a negative number for an unknown
    // name; the check has to come before the cast to an unsigned type.
    const int k = StructureNamed(structure.cast<std::string>());
    if (k < 0) throw py::value_error(std::string("structure takes ") + StructureNameList + " or (phi, psi)");
    phi = PredefinedStructures()[static_cast<std::size_t>(k)].Phi;
    psi = PredefinedStructures()[static_cast<std::size_t>(k)].Psi;
  } else {
    const auto angles = structure.cast<std::pair<double, double>>();
    // The comparison is negated so that NaN is refused as well as angles outside the range.
    if (!(std::fabs(angles.first) <= 360 && std::fabs(angles.second) <= 360))
      throw py::value_error("phi and psi take degrees from -360 to 360");
    phi = float(angles.first), psi = float(angles.second);
  }
  TPeptideSegment segment{phi, psi, {}};
  char bad = 0;
  if (!SequenceCodes(sequence, segment.Codes, bad))
    throw py::value_error(std::string("'") + bad + "' is not the one-letter code of an amino acid");
  // A separate test, as a sequence can pass SequenceCodes without giving a single residue.
  if (segment.Codes.empty()) throw py::value_error("the sequence is empty");
  auto model = std::make_unique<TPyModel>();
  // No other thread knows this new model yet, so the lock is free at once; WithModel serves here
  // to let other Python threads run while the peptide is built.
  WithModel(*model, [&](TModel& atoms) {
    TPyHost host;
    if (!BuildPeptide(atoms, {segment}, VexaData().Home, host))
      throw TFileError(host.Explain("cannot build the peptide"));
    AssignAtomTypes(atoms);
  });
  return model;
}

std::unique_ptr<TPyModel> FromSmiles(const std::string& smiles) {
  auto model = std::make_unique<TPyModel>();
  // If building fails, the exception destroys the unique_ptr and the half-built model with it, so
  // Python gets either a whole molecule or an error.
  WithModel(*model, [&](TModel& atoms) {
    TPyHost host;
    std::string why;
    if (!BuildSmilesModel(atoms, smiles, VexaData().ForceField, MinimiserSettingsFrom(TAppPreferences{}),
                          host, why))
      throw py::value_error("cannot build the SMILES '" + smiles + "': " + why);
  });
  return model;
}

}  // namespace

// Result looks these tuple types up by name when a calculation ends, so the names here and there
// must agree. The functions are bound without a call guard because they release the GIL
// themselves, around the work on the model alone.
void BindCalculations(py::module_& m) {
  AddNamedTuple(m, "Energy", {"bond", "angle", "torsion", "vdw", "charge", "total"});
  AddNamedTuple(m, "Surface", {"area", "area_error", "volume", "volume_error"});
  AddNamedTuple(m, "Docking", {"vdw", "charge", "cohesion", "cycles"});
  m.def("minimise", &Minimise, py::arg("model"), py::arg("method") = "auto",
        py::arg("max_cycles") = py::none(),
        "Types the atoms and minimises the energy of the whole model with Vexa's force field; the "
        "coordinates change in place. method: 'auto' (L-BFGS from 300 atoms on), 'search' or 'lbfgs'; "
        "max_cycles=0 gives the energy alone. Returns the final energy in kcal/mol. Ctrl-C stops it "
        "after the cycle under way and leaves the model as it was.");
  m.def("energy", &Energy, py::arg("model"),
        "The force-field energy of the model as it stands, in kcal/mol: a named tuple (bond, angle, "
        "torsion, vdw, charge, total). Types the atoms.");
  m.def("assign_charges", &AssignCharges, py::arg("model"),
        "Types the atoms and gives them partial charges from the force field's bond charge increments.");
  m.def("surface", &Surface, py::arg("model"), py::arg("samples") = 10000, py::arg("seed") = py::none(),
        py::arg("probe") = 0.0,
        "Monte Carlo estimates of the surface area (square angstroms; probe grows every radius, 1.4 "
        "gives the solvent-accessible surface) and the van der Waals volume (cubic angstroms): a named "
        "tuple (area, area_error, volume, volume_error), the errors being one standard error in the "
        "same units (NaN when no sample hit). A seed makes the estimate repeatable.");
  m.def("superpose", &Superpose, py::arg("model"), py::arg("pairs"),
        "Moves the molecules of the model as rigid bodies until the paired atoms (i, j), from 0, come "
        "together. Returns the pairs' RMS distance in angstroms.");
  m.def("dock", &Dock, py::arg("model"), py::arg("along") = py::none(), py::arg("cycles") = py::none(),
        "Docks the molecules of the model into a low-energy arrangement by rigid moves; along=(a, b) "
        "moves b's molecule along the line from b to a. Returns a named tuple (vdw, charge, cohesion, "
        "cycles), energies in kcal/mol.");
  m.def("build_peptide", &BuildPeptideModel, py::arg("sequence"), py::arg("structure") = "alpha",
        "The peptide of a one-letter sequence built from the residue templates; structure: 'alpha', "
        "'3-10', 'antiparallel', 'parallel', 'pi' or (phi, psi) in degrees.");
  m.def("from_smiles", &FromSmiles, py::arg("smiles"),
        "The molecule of a SMILES string with its hydrogens and 3-D coordinates, typed, charged and "
        "minimised with Vexa's force field.");
}
