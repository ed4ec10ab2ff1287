#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scratch_files.h"

namespace tessmo::test {

// A BMP file described field by field; BuildBmp lays it out in file order with
// the pixel offset and sizes filled in.
struct BmpLayout {
  std::uint32_t info_size = 40;
  std::int32_t width = 2;
  std::int32_t height = 2;
  std::uint16_t planes = 1;
  std::uint16_t bit_count = 24;
  std::uint32_t compression = 0;
  std::uint32_t colors_used = 0;
  std::vector<std::uint32_t> palette = {};  // 0x00RRGGBB each
  std::vector<std::uint32_t> masks = {};    // red, green, blue (alpha) for bit fields
  std::string pixels = {};             // as stored, rows bottom-up unless height < 0
};

// Byte offsets of fields a test may patch.
inline constexpr std::size_t kBmpPixelOffsetAt = 10;
inline constexpr std::size_t kBmpInfoSizeAt = 14;
inline constexpr std::size_t kBmpWidthAt = 18;
inline constexpr std::size_t kBmpHeightAt = 22;
inline constexpr std::size_t kBmpPlanesAt = 26;
inline constexpr std::size_t kBmpBitCountAt = 28;
inline constexpr std::size_t kBmpCompressionAt = 30;
inline constexpr std::size_t kBmpColorsUsedAt = 46;

FileBytes BuildBmp(const BmpLayout& layout);

// Rows of 24-bit pixels of one colour, padded to four bytes.
std::string Rows24(int width, int height, std::uint32_t rgb);

}  // namespace tessmo::test
