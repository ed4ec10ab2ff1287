#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fileout/byte_sink.h"

namespace tessmo {

class WritebackStarter;

// Whether a file may grow to `end` bytes: a write that starts beyond the
// size limit raises SIGXFSZ instead of failing.
bool FitsSizeLimit(std::uint64_t end);

// An open file written through a buffer. Write and Close raise EInOutError
// where the host call fails; a sink destroyed without Close (on an error path)
// closes its file unchecked. A regular file's stored bytes go to the system's
// writeback every few megabytes (WritebackStarter).
class FileSink final : public ByteSink {
 public:
  // The permission bits a new file is made with, narrowed by the umask.
  static constexpr mode_t kCreatedMode = 0666;

  // Creates file_name or truncates it in place; raises when the open fails.
  explicit FileSink(const std::string& file_name);
  // Takes over a descriptor already open for writing.
  explicit FileSink(int fd);
  ~FileSink() override;

  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(const std::uint8_t* bytes, std::size_t count) override;
  bool BeginPlacedWrites(std::uint64_t end) override;
  void WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override;

  // Stores what is buffered and, for sync, waits until the device holds it.
  void Flush(bool sync);

  // Stores what is buffered and closes the file; both are checked.
  void Close();

  int Descriptor() const noexcept { return fd_; }

 private:
  void Store(const std::uint8_t* bytes, std::size_t count);
  void StoreAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
  void StartWriteback();
  // Starts the writeback's thread if it has none; false where none can be had.
  bool HasWriteback();

  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t stored_ = 0;
  std::uint64_t handed_ = 0;  // to the writeback
  std::uint64_t placed_ = 0;  // stored by WriteAt
  bool regular_ = false;
  std::unique_ptr<WritebackStarter> writeback_;
};

}  // namespace tessmo
