#pragma once

#include <cstdint>

#include <QByteArray>

#include "bmpfile/bmp_layout.h"
#include "picture/picture_file.h"

namespace tessmo {

// The bits of a channel of a decoded pixel, as of a plain one in the file;
// no bit-field mask may be wider.
inline constexpr int kChannelBits = 8;

enum class BmpCompression { None, Rle8, Rle4, BitFields };

struct ParsedBmpHeader {
  std::uint32_t info_size = 0;
  std::uint32_t pixel_offset = 0;
  int width = 0;
  int height = 0;  // always positive; see top_down
  bool top_down = false;
  int bit_count = 0;
  BmpCompression compression = BmpCompression::None;
  std::uint64_t palette_offset = 0;
  int palette_entry_size = 0;
  std::uint64_t palette_entries = 0;  // entries pixels may index
  std::uint32_t masks[4] = {};       // red, green, blue, alpha; bit fields only
  std::uint64_t row_bytes = 0;        // uncompressed rows, padding included

  bool Paletted() const { return bit_count <= 8; }
  bool Rle() const { return compression == BmpCompression::Rle8 || compression == BmpCompression::Rle4; }
};

// Checks the headers of a BMP file from its first bytes and returns what the
// pixel data check and the decoder need. Raises "ビットマップイメージが不正です"
// for anything inconsistent and EPictureTooLarge for sides beyond 16 bits;
// nothing is allocated by the sizes it reads.
ParsedBmpHeader ReadBmpHeader(const PictureFile& file);

// How many bytes from the start of the file the decoder needs.
std::uint64_t BmpBytesNeeded(const ParsedBmpHeader& header, std::uint64_t file_size);

}  // namespace tessmo
