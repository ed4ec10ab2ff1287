#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>

namespace tessmo {

// Where the writer's bytes go. A file or a memory buffer; a failing Write
// raises and leaves behind what earlier Writes stored.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  virtual void Write(const std::uint8_t* bytes, std::size_t count) = 0;

  // For a sink that can store bytes at any place before `end` (a regular
  // file the size limit lets reach it): stores what Write has given and says
  // yes. WriteAt may then fill [stored, end) in any order, from one thread
  // at a time, and Write is not called again.
  virtual bool BeginPlacedWrites(std::uint64_t end) {
    (void)end;
    return false;
  }
  // Raises as Write does.
  virtual void WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
    (void)offset, (void)bytes, (void)count;
    std::terminate();  // only after BeginPlacedWrites said yes
  }
};

}  // namespace tessmo
