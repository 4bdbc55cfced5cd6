#pragma once
// Small models for the minimiser tests: hand-placed atoms and typed reference molecules.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "energy/forcefield.h"
#include "energy/minimiser.h"
#include "energy/typing.h"
#include "files/molfile.h"
#include "model/atoms.h"
#include "support/modeldata.h"
#include "support/scriptedhost.h"
#include "support/testdata.h"

// The hand-written force-field file of the minimiser tests.
inline std::string Fixture() { return TestDataFile("energy/ENERGY.FIG"); }

// That file and the shipped one, each read once per test program as a program reads its own.
inline TForceFieldFile& FixtureForceField() {
  static TForceFieldFile file(Fixture());
  return file;
}
inline TForceFieldFile& ShippedForceField() {
  static TForceFieldFile file(HomeDataFile("ENERGY.FIG"));
  return file;
}

// Hears the first energy and every cycle through Progress (true stops the run), and
// counts the ends.
struct TTestReporter : TMinimiserReporter {
  std::function<bool(TMinimiser&)> Progress;
  int Finished = 0;
  bool Started(TMinimiser& m) override { return Progress && Progress(m); }
  bool CycleEnded(TMinimiser& m) override { return Progress && Progress(m); }
  void Ended(TMinimiser&) override { ++Finished; }
};

// The search's energy of every term where the minimiser's atoms stand (single precision,
// over the pairs as listed).
inline TEnergyParts SearchParts(const TMinimiser& m) {
  const std::vector<TProbePoint> p = m.System().ProbePoints();
  return m.EnergyEvaluator().Energy(m.EnergyEvaluator().AllTerms(), p.data(), SwitchesOf(m.Settings));
}

// Appends a marked atom of the element and type at (x, y, z).
inline int Atom(TAtoms& a, double x, double y, double z, int element, int type) {
  const int i = AddTestAtom(a, x, y, z, element);
  a.Atoms[i].AtomType = static_cast<std::int8_t>(type);
  a.Atoms[i].Flags = afMark;
  return i;
}

// Loads a reference molecule, types it and marks every atom.
inline void LoadMolecule(TAtoms& a, const std::string& name) {
  TScriptedHost host;
  ASSERT_EQ(LoadModelFile(a, TestDataFile("mol/" + name), host), 0);
  AssignAtomTypes(a);
  a.SetFlags(afMark);
}
