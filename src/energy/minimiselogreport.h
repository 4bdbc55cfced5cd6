#pragma once
// The minimisation log as a reporter of the run: the head with the atom types and the
// set-up report once the minimiser is set up, the process table while it runs (the
// starting energy and one row per cycle), and at the end the summary of the larger terms
// of the final geometry. A bond optimisation reports no cycles, so its log holds the
// head, the set-up report and the end only. Energies are shown in the settings' unit.

#include <string>

#include "energy/minimiselog.h"
#include "energy/minimiser.h"

class TMinimiserLogReport : public TMinimiserReporter {
 public:
  // Prepares the log at path; an old file there is replaced once the head is written.
  explicit TMinimiserLogReport(const std::string& path) { Created = Log.Create(path); }

  // The head and the set-up report of a minimiser set up without error; false when the
  // log could not be created or written.
  bool WriteSetup(const TMinimiser& m);
  // True when the log could not be written whole (a full disk): it ends early.
  bool Failed() const { return !Created || Log.Failed(); }

  bool Started(TMinimiser& m) override;
  bool CycleEnded(TMinimiser& m) override;
  void Ended(TMinimiser& m) override;

 private:
  void WriteSummary(const TMinimiser& m);
  TMinimiserLog Log;
  bool Created = false;
  bool ProcessTableOpen = false;
};
