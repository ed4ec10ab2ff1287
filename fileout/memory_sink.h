#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fileout/byte_sink.h"

namespace tessmo {

// Keeps every byte, for tests and for measuring the encoding alone.
class MemorySink final : public ByteSink {
 public:
  void Write(const std::uint8_t* bytes, std::size_t count) override { bytes_.insert(bytes_.end(), bytes, bytes + count); }

  // Places not yet written read as 0x5A, so a gap shows.
  bool BeginPlacedWrites(std::uint64_t end) override {
    if (takes_placed_writes_) bytes_.resize(static_cast<std::size_t>(end), kUnwrittenByte);
    return takes_placed_writes_;
  }
  void WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) override {
    std::memcpy(bytes_.data() + offset, bytes, count);
  }
  void RefusePlacedWrites() { takes_placed_writes_ = false; }

  static constexpr std::uint8_t kUnwrittenByte = 0x5A;

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  bool takes_placed_writes_ = true;
};

}  // namespace tessmo
