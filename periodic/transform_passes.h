#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

#include "workers/thread_group.h"

namespace tessmo {

// Called between whole transforms with the transforms done and the total;
// it stops the work by throwing, and the exception leaves the entry point.
using PeriodicProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The passes of one tile share out whole tasks (each a fixed set of whole
// transforms) among the threads; which thread takes which task changes no
// result. Progress is reported on the calling thread only, after each of its
// tasks and once the pass is over; a stop (the progress throwing, or any fault) ends every thread's
// loop before its next task.
class TransformPasses {
 public:
  TransformPasses(int threads, std::int64_t total, PeriodicProgress progress);

  int Threads() const { return threads_; }

  // task(local, i) for every i in [0, count), each thread with its own
  // `local` made by make_local() on it; a task returns the transforms it did.
  template <class MakeLocal, class Task>
  void Run(std::size_t count, const MakeLocal& make_local, const Task& task) {
    std::atomic<std::size_t> next{0};
    const std::thread::id caller = std::this_thread::get_id();
    const int threads = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads_), count));
    RunOnThreads(std::max(threads, 1), [&] {
      try {
        auto local = make_local();
        for (std::size_t i; !stop_.load(std::memory_order_relaxed) && (i = next++) < count;) {
          done_ += task(local, i);
          if (std::this_thread::get_id() == caller) Report();
        }
      } catch (...) {
        stop_ = true;
        throw;
      }
    });
    Report();  // what the other threads finished last
  }

  // Work done on the calling thread alone.
  void Count(std::int64_t transforms);

  // From here on nothing may stop the work (the tile is being written): no
  // more progress calls.
  void Commit() { progress_ = nullptr; }

 private:
  void Report();

  int threads_;
  std::int64_t total_;
  PeriodicProgress progress_;
  std::atomic<std::int64_t> done_{0};
  std::atomic<bool> stop_{false};
};

}  // namespace tessmo
