#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessmo {

// A picture as plain interleaved samples: `channels` a pixel (1 grey, 2 grey
// and alpha, 3 red green blue, 4 with alpha; alpha straight), pixels left to
// right, rows top down, nothing between rows. A sample of depth 8 is one byte;
// of depth 16 a std::uint16_t in the machine's byte order, two bytes, at any
// alignment. `bytes` holds width * height * channels samples.
template <class Byte>
struct BasicSampleView {
  int width = 0;
  int height = 0;
  int channels = 0;
  int depth = 8;
  std::span<Byte> bytes;

  // Read-only from writable.
  operator BasicSampleView<const Byte>() const { return {width, height, channels, depth, bytes}; }

  std::size_t SampleCount() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels);
  }
  std::size_t ByteCount() const { return SampleCount() * static_cast<std::size_t>(depth / 8); }
};

using SampleView = BasicSampleView<std::byte>;
using ConstSampleView = BasicSampleView<const std::byte>;

}  // namespace tessmo
