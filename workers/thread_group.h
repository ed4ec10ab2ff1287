#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace tessmo {

// Threads started for one piece of work and joined on every path. A start
// the system refuses (no thread, no memory for its stack) is not a failure:
// the work goes on with the threads that did start, the caller's among them.
// Every pool of workers in the project starts through here.
class ThreadGroup {
 public:
  ThreadGroup() = default;
  // Joins every thread still running: whoever owns the group tells them to
  // stop first.
  ~ThreadGroup() { JoinAll(); }

  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // Starts up to `count` more threads, each running `work`, and says how
  // many started. `work` must not let an exception out.
  int Start(int count, const std::function<void()>& work);

  void JoinAll();

  int Size() const { return static_cast<int>(threads_.size()); }

 private:
  std::vector<std::thread> threads_;
};

// Runs `work` on the calling thread and on as many as `threads - 1` more as
// the system starts, and returns when every one of them has returned. The
// first exception any of them raised is raised again once all are joined.
// `work` takes its share from whatever the callers share (a counter), since
// the number of threads is not known in advance. Returns how many ran it.
int RunOnThreads(int threads, const std::function<void()>& work);

// The one thread a piece of work cannot go without: a start the system
// refuses raises std::bad_alloc, which the programs report as lack of memory.
std::thread StartThread(std::function<void()> work);

}  // namespace tessmo
