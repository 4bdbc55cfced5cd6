#pragma once
// Threads that stay with their owner and share out the bands of a picture. The caller
// takes a share too, and Run returns when every band is drawn.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TRenderWorkers {
 public:
  explicit TRenderWorkers(int threads);  // beside the caller's own
  ~TRenderWorkers();
  TRenderWorkers(const TRenderWorkers&) = delete;
  TRenderWorkers& operator=(const TRenderWorkers&) = delete;

  int Threads() const { return static_cast<int>(Pool.size()); }
  // Calls task(k) for k = 0 .. count - 1, on the workers and the calling thread.
  void Run(int count, const std::function<void(int)>& task);

 private:
  void Work();
  // Runs tasks of the present job until none is left; the lock is held on entry and exit.
  void TakeTasks(std::unique_lock<std::mutex>& held);

  std::mutex Lock;
  std::condition_variable Wake, AllDone;
  const std::function<void(int)>* Task = nullptr;
  int Count = 0, Next = 0;
  // Changed under the lock, and also read without it by threads that spin a little before
  // they sleep: a frame's jobs follow each other within microseconds, and waking a
  // sleeping thread can cost a good part of a small frame.
  std::atomic<int> Finished = 0;
  std::atomic<unsigned> Job = 0;
  bool Stopping = false;
  std::vector<std::thread> Pool;
};
