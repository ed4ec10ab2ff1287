#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "fileout/memory_sink.h"
#include "tests/support/test_pictures.h"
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

}  // namespace tessmo::test
