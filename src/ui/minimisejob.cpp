#include "ui/minimisejob.h"

TMinimiseJob::TMinimiseJob(std::unique_ptr<TMinimiser> minimiser, QObject* parent)
    : QObject(parent), Minimiser(std::move(minimiser)) {
  // On the worker, between cycles: keep a copy for the window thread and tell it.
  Minimiser->OnProgress = [this](TMinimiser& m, bool&) {
    {
      std::lock_guard<std::mutex> guard(Lock);
      Last.Cycle = m.Cycle;
      Last.Bond = m.BondEnergy, Last.Angle = m.AngleEnergy, Last.Torsion = m.TorsionEnergy;
      Last.Vdw = m.VdwEnergy, Last.Charge = m.ChargeEnergy, Last.Total = m.CycleEnergy;
      Last.Positions.resize(m.Atoms.size());
      for (std::size_t i = 1; i < m.Atoms.size(); ++i)
        Last.Positions[i] = {m.Atoms[i].X, m.Atoms[i].Y, m.Atoms[i].Z};
    }
    QMetaObject::invokeMethod(this, &TMinimiseJob::ProgressMade, Qt::QueuedConnection);
  };
}

TMinimiseJob::~TMinimiseJob() {
  Minimiser->TerminateRequest = true;
  Minimiser->StopRequest = true;
  if (Worker.joinable()) Worker.join();
}

void TMinimiseJob::Start() {
  Worker = std::thread([this] {
    const bool finish = Minimiser->Execute();
    // Handled on the window thread; dropped if the job is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, finish] { WorkerDone(finish); }, Qt::QueuedConnection);
  });
}

TMinimiseProgress TMinimiseJob::Progress() const {
  std::lock_guard<std::mutex> guard(Lock);
  return Last;
}

void TMinimiseJob::WorkerDone(bool finish) {
  if (Worker.joinable()) Worker.join();
  if (!finish) return;
  Minimiser->Finish();
  emit Finished();
}
