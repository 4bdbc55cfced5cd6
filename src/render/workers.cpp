/*
 * Hands numbered tasks to a pool of threads that live as long as their owner. Run posts a job
 * under Lock, takes tasks itself through TakeTasks and returns once Finished equals Count; a
 * worker in Work notices a job by the change in Job. Waiting spins for a while, then sleeps on a
 * condition variable. The fields hold a single job, so calls of Run must not overlap.
 */
#include "render/workers.h"

#include <chrono>

namespace {

// How long a thread that has run out of work keeps looking for more before it sleeps.
constexpr auto SpinTime = std::chrono::microseconds(300);

// Spins until done() or SpinTime has passed, without a system call.
template <typename Done>
void SpinUntil(Done done) {
  const auto until = std::chrono::steady_clock::now() + SpinTime;
  while (!done()) {
    for (int k = 0; k < 64; ++k) {
      if (done()) return;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() > until) return;
  }
}

}  // namespace

TRenderWorkers::TRenderWorkers(int threads) {
  for (int k = 0; k < threads; ++k) Pool.emplace_back([this] { Work(); });
}

TRenderWorkers::~TRenderWorkers() {
  {
    std::lock_guard<std::mutex> held(Lock);
    Stopping = true;
  }
  Wake.notify_all();
  for (std::thread& t : Pool) t.join();
}

void TRenderWorkers::TakeTasks(std::unique_lock<std::mutex>& held) {
  while (Next < Count) {
    const int k = Next++;
    // Unlocked while the task runs, or the threads would draw one after another.
    held.unlock();
    (*Task)(k);
    held.lock();
    if (++Finished == Count) AllDone.notify_all();
  }
}

void TRenderWorkers::Run(int count, const std::function<void(int)>& task) {
  if (count <= 0) return;
  std::unique_lock<std::mutex> held(Lock);
  Task = &task;
  Count = count;
  Next = 0;
  Finished = 0;
  ++Job;
  Wake.notify_all();
  TakeTasks(held);
  if (Finished != Count) {
    held.unlock();
    SpinUntil([this, count] { return Finished.load() == count; });
    held.lock();
  }
  AllDone.wait(held, [this] { return Finished == Count; });
  Task = nullptr;
  Count = 0;
}

void TRenderWorkers::Work() {
  std::unique_lock<std::mutex> held(Lock);
  // A thread that first gets here after a job was posted skips that job; the caller takes whatever
  // tasks are left, so Run still completes.
  unsigned seen = Job;
  while (true) {
    if (Job == seen && !Stopping) {
      held.unlock();
      SpinUntil([&] { return Job.load() != seen; });
      held.lock();
    }
    Wake.wait(held, [&] { return Stopping || Job != seen; });
    if (Stopping) return;
    seen = Job;
    TakeTasks(held);
  }
}
