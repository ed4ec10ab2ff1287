#pragma once

#include <cstdint>

#include "tile/instruction_set.h"
#include "tile/pixel_surface.h"

namespace tessmo {

// Runs of pixels between colours and the three bytes a pixel of a 24-bit BMP
// file: blue, green, red.
struct PackedRunCode {
  // `count` pixels from `bytes` into `out`, reading the run's bytes only.
  void (*unpack)(const std::uint8_t* bytes, int count, TColor* out);
  // `count` colours into `bytes`, bits 24-31 dropped; writes exactly the
  // run's bytes, none beside them.
  void (*pack)(const TColor* colors, int count, std::uint8_t* bytes);
};

// The code for `set`; every set gives the same bytes.
const PackedRunCode& PackedRunCodeFor(InstructionSet set);

}  // namespace tessmo
