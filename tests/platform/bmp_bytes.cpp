/*
 * Assembles a bitmap file from a description, so tests can vary one header field at a time.
 * BuildBmp works out the offset of the pixels first, because the file header states it before the
 * parts it depends on, then writes headers, masks, palette and pixels in that order. The pixels
 * are copied as given, so rows must arrive already padded, as Rows24 makes them.
 */
#include "bmp_bytes.h"

namespace tessmo::test {

namespace {
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreInfoSize = 12;
constexpr std::uint32_t kInfoSize = 40;
}  // namespace

FileBytes BuildBmp(const BmpSpec& spec) {
  const bool core = spec.infoSize == kCoreInfoSize;
  // Masks add to the offset only after a 40-byte header; larger headers count them in their own
  // size. With no masks and two palette entries the offset is 14 + 40 + 0 + 8 = 62.
  const std::uint32_t masksAfter = spec.infoSize == kInfoSize ? 4 * static_cast<std::uint32_t>(spec.masks.size()) : 0;
  const std::uint32_t paletteBytes = static_cast<std::uint32_t>(spec.palette.size()) * (core ? 3 : 4);
  const std::uint32_t offset = kFileHeaderSize + spec.infoSize + masksAfter + paletteBytes;
  FileBytes f;
  f.PutText("BM").Put32(offset + static_cast<std::uint32_t>(spec.pixels.size())).Put16(0).Put16(0).Put32(offset);
  f.Put32(spec.infoSize);
  if (core) {
    f.Put16(static_cast<std::uint16_t>(spec.width)).Put16(static_cast<std::uint16_t>(spec.height));
    f.Put16(spec.planes).Put16(spec.bitCount);
  } else {
    f.Put32(static_cast<std::uint32_t>(spec.width)).Put32(static_cast<std::uint32_t>(spec.height));
    f.Put16(spec.planes).Put16(spec.bitCount).Put32(spec.compression);
    f.Put32(static_cast<std::uint32_t>(spec.pixels.size())).Put32(2835).Put32(2835);
    f.Put32(spec.colorsUsed).Put32(0);
    if (spec.infoSize == kInfoSize) {
      for (std::uint32_t mask : spec.masks) f.Put32(mask);
    } else {
      // Larger headers hold four masks, then colour-space fields left zero.
      for (std::size_t i = 0; i < 4; ++i) f.Put32(i < spec.masks.size() ? spec.masks[i] : 0);
      // The 16 bytes taken off are the four masks just written: a 108-byte header gets 52 zeros. A
      // size under 56 would wrap round.
      f.PutZeros(spec.infoSize - kInfoSize - 16);
    }
  }
  // Entries are 0xRRGGBB values stored blue first, with a fourth zero byte except after the
  // 12-byte header.
  for (std::uint32_t rgb : spec.palette) {
    f.Put8(rgb & 0xFF).Put8((rgb >> 8) & 0xFF).Put8((rgb >> 16) & 0xFF);
    if (!core) f.Put8(0);
  }
  f.PutText(spec.pixels);
  return f;
}

std::string Rows24(int width, int height, std::uint32_t rgb) {
  std::string row;
  for (int x = 0; x < width; ++x) {
    row += static_cast<char>(rgb & 0xFF);
    row += static_cast<char>((rgb >> 8) & 0xFF);
    row += static_cast<char>((rgb >> 16) & 0xFF);
  }
  // Rows are padded to a multiple of four bytes: width 2 gives 6 bytes and 2 of padding. The outer
  // remainder keeps width 4, already 12 bytes, from gaining 4 more.
  row.append((4 - row.size() % 4) % 4, '\0');
  std::string rows;
  rows.reserve(row.size() * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows += row;
  return rows;
}

}  // namespace tessmo::test
