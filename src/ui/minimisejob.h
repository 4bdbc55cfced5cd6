#pragma once
// One minimisation running on a worker thread for a model window. The minimiser works on
// its own copy of the atoms; the job is its reporter: after each cycle the worker leaves a
// copy of the coordinates and energies under a lock and the window thread is told. The end of the run
// (Finish, the result) is handled on the window thread. Destroying the job ends the run and waits for the
// worker, so that nothing of the job is touched after it is gone.

#include <QObject>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "energy/minimiser.h"

// The state of the run after its last completed cycle.
struct TMinimiseProgress {
  int Cycle = 0;
  double Bond = 0, Angle = 0, Torsion = 0, Vdw = 0, Charge = 0, Total = 0;
  std::vector<TVec3> Positions;  // of the minimiser's atoms, from 1 (slot 0 unused)
};

class TMinimiseJob : public QObject, private TMinimiserReporter {
  Q_OBJECT
 public:
  // Takes a minimiser that has been set up without error, and the log that follows the
  // run, if any.
  TMinimiseJob(std::unique_ptr<TMinimiser> minimiser, std::unique_ptr<TMinimiserReporter> log,
               QObject* parent);
  ~TMinimiseJob() override;

  void Start();
  // Ends the run after its current cycle; the normal end follows.
  void Stop() { Minimiser->StopRequest = true; }

  // The five term switches, taken up by the worker at the end of the cycle under way.
  struct TTerms {
    bool Bond, Angle, Torsion, Vdw, Charge;
  };
  void SetTerms(const TTerms& terms);

  // The minimiser, for its results once Finished has come (not while the worker runs).
  TMinimiser& Engine() { return *Minimiser; }
  // The reports since the last call, oldest first: one per completed cycle (and one for
  // the start), each with its energies; the newest also with the coordinates.
  std::vector<TMinimiseProgress> TakeReports();

 signals:
  void ProgressMade();
  // The run ended and the minimiser has finished (its results are ready).
  void Finished();

 private:
  // On the worker, between cycles: takes up new term switches, keeps a copy for the
  // window thread and tells it.
  bool Started(TMinimiser& m) override { return Report(m); }
  bool CycleEnded(TMinimiser& m) override { return Report(m); }
  bool Report(TMinimiser& m);
  void WorkerDone(bool finish);
  std::unique_ptr<TMinimiser> Minimiser;
  std::unique_ptr<TMinimiserReporter> Log;
  TMinimiserReporters Reporters;  // the log, then the job
  std::thread Worker;
  mutable std::mutex Lock;
  TMinimiseProgress Last;
  std::vector<TMinimiseProgress> Pending;  // energies only
  TTerms NewTerms{};
  bool TermsChanged = false;
};
