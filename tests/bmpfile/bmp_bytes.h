/*
 * Reads little-endian numbers out of encoded bytes and encodes pictures in memory, for tests to
 * compare.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "bmpfile/bmp_writer.h"
#include "fileout/memory_sink.h"
#include "tests/support/file_bytes.h"
#include "tests/support/test_pictures.h"
#include "tile/memory_surface.h"

namespace tessmo::test {

inline std::uint32_t Get16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
// The low half comes first: bytes 36 04 00 00 give 0x0436.
inline std::uint32_t Get32(const Bytes& b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// The writer's bytes for a picture, without a file.
inline Bytes Encode(std::int16_t w, std::int16_t h, const PixelSurface& source) {
  MemorySink sink;
  WriteBmp24(sink, w, h, source);
  return sink.Bytes();
}

}  // namespace tessmo::test
