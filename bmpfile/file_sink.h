#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bmpfile/byte_sink.h"

namespace tessmo {

// A file created (or truncated) for writing, written through a buffer. The
// constructor, Write and Close raise EInOutError where the host call fails; a
// sink destroyed without Close (on an error path) closes its file unchecked.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(const std::string& fileName);
  ~FileSink() override;

  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void Write(const std::uint8_t* bytes, std::size_t count) override;

  // Stores what is buffered and closes the file; both are checked.
  void Close();

 private:
  void Flush();
  void Store(const std::uint8_t* bytes, std::size_t count);

  int fd_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace tessmo
