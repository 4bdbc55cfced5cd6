#include "render/workers.h"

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
  Next = Finished = 0;
  ++Job;
  Wake.notify_all();
  TakeTasks(held);
  AllDone.wait(held, [this] { return Finished == Count; });
  Task = nullptr;
  Count = 0;
}

void TRenderWorkers::Work() {
  std::unique_lock<std::mutex> held(Lock);
  unsigned seen = Job;
  while (true) {
    Wake.wait(held, [&] { return Stopping || Job != seen; });
    if (Stopping) return;
    seen = Job;
    TakeTasks(held);
  }
}
