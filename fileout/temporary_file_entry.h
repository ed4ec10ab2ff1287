#pragma once

#include <string>

namespace tessmo {

// A temporary file being written, recorded for as long as the entry lives so
// that an interrupting signal's handler can remove it (RemoveRecordedFiles).
// Record the name before the file is made: a signal between the two then
// only removes a name that is not there yet. When every place of the record
// is taken the file is written all the same, unrecorded.
class TemporaryFileEntry {
 public:
  explicit TemporaryFileEntry(const std::string& path) noexcept;
  ~TemporaryFileEntry();

  TemporaryFileEntry(const TemporaryFileEntry&) = delete;
  TemporaryFileEntry& operator=(const TemporaryFileEntry&) = delete;

 private:
  int place_ = -1;
};

// Removes every file recorded now. Async-signal-safe.
void RemoveRecordedFiles() noexcept;

}  // namespace tessmo
