#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "bmpfile/memory_sink.h"
#include "tile/memory_surface.h"

namespace tessmo::test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t Get16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
inline std::uint32_t Get32(const Bytes& b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// The writer's bytes for a picture, without a file.
inline Bytes Encode(std::int16_t w, std::int16_t h, const PixelSurface& source) {
  MemorySink sink;
  WriteBmp24(sink, w, h, source);
  return sink.Bytes();
}

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every pixel differs from its neighbours in each channel, so a swapped
// channel, a flipped row or a shifted column shows.
inline TColor PatternColor(int x, int y) {
  return MakeColor((x * 7 + y * 3 + 1) & 0xFF, (x * 13 + y * 29 + 2) & 0xFF, (x * 31 + y * 11 + 3) & 0xFF);
}

inline MemorySurface PatternSurface(std::int16_t w, std::int16_t h) {
  MemorySurface surface(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) surface.SetPixel(x, y, PatternColor(x, y));
  return surface;
}

}  // namespace tessmo::test
