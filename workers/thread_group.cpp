/*
 * Spreads one callable over the caller and whatever helper threads start, holding back exceptions
 * until the helpers are joined.
 */
#include "workers/thread_group.h"

#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace tessmo {

int ThreadGroup::Start(int count, const std::function<void()>& work) {
  int started = 0;
  for (; started < count; ++started) {
    try {
      threads_.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had
    } catch (const std::bad_alloc&) {
      break;  // nor the memory to keep one
    }
  }
  return started;
}

void ThreadGroup::JoinAll() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

int RunOnThreads(int threads, const std::function<void()>& work) {
  std::mutex mutex;
  std::exception_ptr first;
  // An exception leaving a thread's function would end the program, so it is kept here instead.
  const auto guarded = [&]() noexcept {
    try {
      work();
    } catch (...) {
      const std::lock_guard lock(mutex);
      if (!first) first = std::current_exception();
    }
  };
  ThreadGroup helpers;
  // The caller counts as one: 4 asks for 3 helpers, and if just 2 start, 3 is returned.
  const int started = threads > 1 ? helpers.Start(threads - 1, guarded) : 0;
  guarded();
  // Helpers use `mutex` and `first` by reference, so the join must precede the unlocked read
  // below.
  helpers.JoinAll();
  if (first) std::rethrow_exception(first);
  return started + 1;
}

std::thread StartThread(std::function<void()> work) {
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error&) {
    throw std::bad_alloc();
  }
}

}  // namespace tessmo
