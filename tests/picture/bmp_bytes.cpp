/*
 * Builds BMP files in memory from a field-by-field description. BuildBmp works out the sizes
 * first, because the file header states the total size and pixel offset ahead of the parts they
 * depend on, then appends headers, masks, palette and pixels. Rows24 makes pixel strings that a
 * caller can put in the layout. Field values are not checked, so a layout may describe an invalid
 * file.
 */
#include "bmp_bytes.h"

namespace tessmo::test {

namespace {
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreInfoSize = 12;
constexpr std::uint32_t kInfoSize = 40;
}  // namespace

FileBytes BuildBmp(const BmpLayout& layout) {
  const bool core = layout.info_size == kCoreInfoSize;
  // Only a 40-byte header is followed by separate masks. With three masks and no palette the
  // pixels start at 14 + 40 + 12 = 66.
  const std::uint32_t masks_after = layout.info_size == kInfoSize ? 4 * static_cast<std::uint32_t>(layout.masks.size()) : 0;
  const std::uint32_t palette_bytes = static_cast<std::uint32_t>(layout.palette.size()) * (core ? 3 : 4);
  const std::uint32_t offset = kFileHeaderSize + layout.info_size + masks_after + palette_bytes;
  FileBytes f;
  f.PutText("BM").Put32(offset + static_cast<std::uint32_t>(layout.pixels.size())).Put16(0).Put16(0).Put32(offset);
  f.Put32(layout.info_size);
  if (core) {
    f.Put16(static_cast<std::uint16_t>(layout.width)).Put16(static_cast<std::uint16_t>(layout.height));
    f.Put16(layout.planes).Put16(layout.bit_count);
  } else {
    f.Put32(static_cast<std::uint32_t>(layout.width)).Put32(static_cast<std::uint32_t>(layout.height));
    f.Put16(layout.planes).Put16(layout.bit_count).Put32(layout.compression);
    f.Put32(static_cast<std::uint32_t>(layout.pixels.size())).Put32(2835).Put32(2835);
    f.Put32(layout.colors_used).Put32(0);
    if (layout.info_size == kInfoSize) {
      for (std::uint32_t mask : layout.masks) f.Put32(mask);
    } else {
      // Larger headers hold four masks, then colour-space fields left zero.
      for (std::size_t i = 0; i < 4; ++i) f.Put32(i < layout.masks.size() ? layout.masks[i] : 0);
      // A 124-byte header leaves 124 - 40 - 16 = 68 zero bytes. Sizes other than 12 and 40 must be
      // at least 56, or this unsigned subtraction wraps.
      f.PutZeros(layout.info_size - kInfoSize - 16);
    }
  }
  for (std::uint32_t rgb : layout.palette) {
    f.Put8(rgb & 0xFF).Put8((rgb >> 8) & 0xFF).Put8((rgb >> 16) & 0xFF);
    if (!core) f.Put8(0);
  }
  f.PutText(layout.pixels);
  return f;
}

std::string Rows24(int width, int height, std::uint32_t rgb) {
  std::string row;
  for (int x = 0; x < width; ++x) {
    row += static_cast<char>(rgb & 0xFF);
    row += static_cast<char>((rgb >> 8) & 0xFF);
    row += static_cast<char>((rgb >> 16) & 0xFF);
  }
  // The outer remainder turns a padding of 4 into 0: width 2 gives 6 bytes and 2 of padding, width
  // 4 gives 12 and none.
  row.append((4 - row.size() % 4) % 4, '\0');
  std::string rows;
  rows.reserve(row.size() * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows += row;
  return rows;
}

}  // namespace tessmo::test
