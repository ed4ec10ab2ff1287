#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tile/pixel_surface.h"

namespace tessmo {

// The processor's cache line, by which pictures lay out their memory.
inline constexpr std::size_t kCacheLine = 64;

struct PixelMemoryRelease {
  void operator()(void* block) const;
};
using PixelMemory = std::unique_ptr<TColor[], PixelMemoryRelease>;
using ByteMemory = std::unique_ptr<std::uint8_t[], PixelMemoryRelease>;

// Room for `count` pixels, left unset: a picture's first write touches each
// page anyway, and a fill before it would touch them twice. Large blocks are
// offered huge pages, whose first touch costs far less than that of small
// ones. Raises std::bad_alloc when there is no room.
PixelMemory AllocatePixels(std::size_t count);

// The same for `count` bytes.
ByteMemory AllocateBytes(std::size_t count);

// Asks for huge pages over the whole huge pages inside [begin, begin + bytes)
// of memory not yet touched; a hint that may go unheeded.
void AdviseHugePages(void* begin, std::size_t bytes);

}  // namespace tessmo
