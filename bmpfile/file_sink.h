#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmpfile/byte_sink.h"

namespace tessmo {

// An open file written through a buffer. Write and Close raise EInOutError
// where the host call fails; a sink destroyed without Close (on an error path)
// closes its file unchecked.
class FileSink final : public ByteSink {
 public:
  // Creates file_name or truncates it in place; raises when the open fails.
  explicit FileSink(const std::string& file_name);
  // Takes over a descriptor already open for writing.
  explicit FileSink(int fd);
  ~FileSink() override;

  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(const std::uint8_t* bytes, std::size_t count) override;

  // Stores what is buffered and, for sync, waits until the device holds it.
  void Flush(bool sync);

  // Stores what is buffered and closes the file; both are checked.
  void Close();

  int Descriptor() const noexcept { return fd_; }

 private:
  void Store(const std::uint8_t* bytes, std::size_t count);

  int fd_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace tessmo
