#pragma once

#include <cstddef>
#include <cstdint>

#include "tile/blend_variant.h"
#include "tile/instruction_set.h"

namespace tessmo {

// The cores this process may run on (taskset narrows them), at least one.
int DefaultThreadCount();

struct SweepOptions {
  // Threads that compute pixels, the calling thread among them; 1 computes
  // them on the calling thread alone.
  int threads = DefaultThreadCount();
  // The source read pixel by pixel in the literal sweep's order, on the
  // calling thread (as a sweep of a picture into itself always is); else it
  // is read ahead in row pieces.
  bool reads_in_sweep_order = false;
  InstructionSet instructions = DefaultInstructionSet();  // must be supported
  // A thread more only for each this many pixels: below that, starting it
  // costs more than it saves.
  long pixels_per_thread = 1L << 16;
  // The blend to make. Unlike the options above, it changes the pixels.
  BlendVariant variant{};
};

// The threads worth running on `work_items` pieces of a width x height
// sweep: no more than asked, than pieces, or than the pixels pay for; at
// least the calling thread.
int UsefulThreads(const SweepOptions& options, std::size_t work_items, std::int16_t width, std::int16_t height);

}  // namespace tessmo
