/*
 * Has a thread of its own ask the kernel to start writing stored bytes to the device; Stored
 * reports how far the file reaches, and the destructor lets the thread finish the last range.
 */
#include "bmpfile/writeback_starter.h"

#include <fcntl.h>

namespace tessmo {

WritebackStarter::WritebackStarter(int fd) : fd_(fd), thread_([this] { Run(); }) {}

WritebackStarter::~WritebackStarter() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  more_.notify_one();
  thread_.join();
}

void WritebackStarter::Stored(std::uint64_t end) {
  {
    const std::lock_guard lock(mutex_);
    stored_ = end;
  }
  more_.notify_one();
}

void WritebackStarter::Run() {
  std::uint64_t started = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    more_.wait(lock, [&] { return stop_ || stored_ > started; });
    if (stored_ == started) return;  // stopped with nothing left
    // Reports made during a call merge: 100, then 300, give one range ending at 300.
    const std::uint64_t end = stored_;
    // Released so that Stored need not wait out the kernel call.
    lock.unlock();
#if defined(SYNC_FILE_RANGE_WRITE)
    (void)::sync_file_range(fd_, static_cast<off_t>(started), static_cast<off_t>(end - started), SYNC_FILE_RANGE_WRITE);
#endif
    started = end;
    lock.lock();
  }
}

}  // namespace tessmo
