#pragma once

#include <cstddef>
#include <cstdint>

#include "fileout/byte_sink.h"

namespace tessmo {

// Bytes written straight to an open descriptor (standard output), each write
// checked; failures raise EInOutError with the host's code.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}

  void Write(const std::uint8_t* bytes, std::size_t count) override;

 private:
  int fd_;
};

}  // namespace tessmo
