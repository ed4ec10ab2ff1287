/*
 * Asks the kernel to begin writing out file ranges on one background thread while the caller
 * stores more. Stored and StoredRange only record work under the mutex and wake Run, which takes
 * everything pending and makes the system calls unlocked.
 */
#include "fileout/detail/writeback_starter.h"

#include <fcntl.h>

namespace tessmo {

WritebackStarter::WritebackStarter(int fd) : fd_(fd) { thread_.Start(1, [this] { Run(); }); }

WritebackStarter::~WritebackStarter() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  more_.notify_one();
  thread_.JoinAll();
}

void WritebackStarter::Stored(std::uint64_t end) {
  {
    const std::lock_guard lock(mutex_);
    stored_ = end;
  }
  more_.notify_one();
}

void WritebackStarter::StoredRange(std::uint64_t offset, std::uint64_t count) {
  {
    const std::lock_guard lock(mutex_);
    ranges_.emplace_back(offset, count);
  }
  more_.notify_one();
}

void WritebackStarter::Run() {
  std::uint64_t started = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::unique_lock lock(mutex_);
  for (;;) {
    // Once stop_ is set the wait no longer blocks, so work still pending gets a last pass before
    // the return.
    more_.wait(lock, [&] { return stop_ || stored_ > started || !ranges_.empty(); });
    if (stored_ == started && ranges_.empty()) return;  // stopped with nothing left
    // Calls to Stored merge: with started at 4 MiB and stored_ at 12 MiB, one 8 MiB range is
    // added.
    if (stored_ > started) ranges.emplace_back(started, stored_ - started);
    started = stored_;
    ranges.insert(ranges.end(), ranges_.begin(), ranges_.end());
    ranges_.clear();
    lock.unlock();
    for (const auto& [offset, count] : ranges) Start(offset, count);
    ranges.clear();
    lock.lock();
  }
}

void WritebackStarter::Start(std::uint64_t offset, std::uint64_t count) const {
#if defined(SYNC_FILE_RANGE_WRITE)
  (void)::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
#else
  (void)offset, (void)count;
#endif
}

}  // namespace tessmo
