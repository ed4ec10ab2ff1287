#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "workers/thread_group.h"

namespace tessmo {

// Hands the bytes a file has stored so far to the system's writeback, on a
// thread of its own, while more are written. ext4 starts the writeback of a
// whole file that replaces another at the rename (or at the close after a
// truncation), on the writing thread: started early, most of that work is
// done beside the writes. Only a hint: it waits for no device, and its
// failures change nothing.
class WritebackStarter {
 public:
  explicit WritebackStarter(int fd);
  // Waits for the writeback asked for so far to have started.
  ~WritebackStarter();

  // False where the system gave no thread: nothing is handed on then.
  bool Running() const { return thread_.Size() > 0; }

  WritebackStarter(const WritebackStarter&) = delete;
  WritebackStarter& operator=(const WritebackStarter&) = delete;

  // The file's bytes [0, end) are stored.
  void Stored(std::uint64_t end);
  // The file's bytes [offset, offset + count) are stored.
  void StoredRange(std::uint64_t offset, std::uint64_t count);

 private:
  void Run();
  void Start(std::uint64_t offset, std::uint64_t count) const;

  int fd_;
  std::mutex mutex_;
  std::condition_variable more_;
  std::uint64_t stored_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;  // offset, count
  bool stop_ = false;
  ThreadGroup thread_;  // of one
};

}  // namespace tessmo
