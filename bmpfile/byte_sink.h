#pragma once

#include <cstddef>
#include <cstdint>

namespace tessmo {

// Where the writer's bytes go. A file or a memory buffer; a failing Write
// raises and leaves behind what earlier Writes stored.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  virtual void Write(const std::uint8_t* bytes, std::size_t count) = 0;
};

}  // namespace tessmo
