/*
 * Runs the minimiser on a std::thread and passes its progress to the window thread. On the worker,
 * Report fills Last and Pending under Lock, then posts ProgressMade; TakeReports empties Pending
 * under the same lock. When Execute returns, WorkerDone is queued to join the thread before Finish
 * touches the minimiser.
 */
#include "ui/minimisejob.h"

TMinimiseJob::TMinimiseJob(std::unique_ptr<TMinimiser> minimiser, std::unique_ptr<TMinimiserReporter> log,
                           QObject* parent)
    : QObject(parent), Minimiser(std::move(minimiser)), Log(std::move(log)), Reporters({Log.get(), this}) {}

bool TMinimiseJob::Report(TMinimiser& m) {
  {
    std::lock_guard<std::mutex> guard(Lock);
    if (TermsChanged) {
      m.Settings.BondsCalc = NewTerms.Bond, m.Settings.AtomsCalc = NewTerms.Angle;
      m.Settings.TorsionCalc = NewTerms.Torsion, m.Settings.VdwCalc = NewTerms.Vdw;
      m.Settings.ChargeCalc = NewTerms.Charge;
      TermsChanged = false;
    }
    Last.Cycle = m.Cycle;
    Last.Bond = m.BondEnergy, Last.Angle = m.AngleEnergy, Last.Torsion = m.TorsionEnergy;
    Last.Vdw = m.VdwEnergy, Last.Charge = m.ChargeEnergy, Last.Total = m.CycleEnergy;
    Last.Positions.resize(m.System().Atoms.size());
    for (std::size_t i = 1; i < m.System().Atoms.size(); ++i)
      Last.Positions[i] = {m.System().Atoms[i].X, m.System().Atoms[i].Y, m.System().Atoms[i].Z};
    // The queued copy drops its coordinates, so a backlog of reports costs only a few numbers per
    // cycle.
    TMinimiseProgress energies = Last;
    energies.Positions.clear();
    Pending.push_back(std::move(energies));
  }
  QMetaObject::invokeMethod(this, &TMinimiseJob::ProgressMade, Qt::QueuedConnection);
  return false;
}

TMinimiseJob::~TMinimiseJob() {
  Minimiser->TerminateRequest = true;
  Minimiser->StopRequest = true;
  // Both requests are set before the join; destroying a std::thread that is still joinable would
  // end the program.
  if (Worker.joinable()) Worker.join();
}

void TMinimiseJob::Start() {
  Worker = std::thread([this] {
    const bool finish = Minimiser->Execute(Reporters);
    // Handled on the window thread; dropped if the job is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, finish] { WorkerDone(finish); }, Qt::QueuedConnection);
  });
}

std::vector<TMinimiseProgress> TMinimiseJob::TakeReports() {
  std::lock_guard<std::mutex> guard(Lock);
  std::vector<TMinimiseProgress> reports = std::move(Pending);
  Pending.clear();
  // Last and the newest queued entry were written under one lock, so these coordinates belong to
  // that entry's energies.
  if (!reports.empty()) reports.back().Positions = Last.Positions;
  return reports;
}

void TMinimiseJob::SetTerms(const TTerms& terms) {
  std::lock_guard<std::mutex> guard(Lock);
  NewTerms = terms;
  TermsChanged = true;
}

void TMinimiseJob::WorkerDone(bool finish) {
  if (Worker.joinable()) Worker.join();
  if (!finish) return;
  Minimiser->Finish(Reporters);
  emit Finished();
}
