#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmpfile/byte_sink.h"

namespace tessmo {

// Keeps every byte, for tests and for measuring the encoding alone.
class MemorySink final : public ByteSink {
 public:
  void Write(const std::uint8_t* bytes, std::size_t count) override { bytes_.insert(bytes_.end(), bytes, bytes + count); }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tessmo
