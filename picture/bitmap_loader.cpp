#include "picture/bitmap_loader.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "picture/bmp_header.h"
#include "picture/bmp_pixel_check.h"
#include "picture/graphic_error.h"
#include "picture/qt_image_decode.h"
#include "picture/rle_decode.h"

namespace tessmo {

namespace {

constexpr int kChannelBits = 8;
constexpr int kChannelMax = 255;

using ChannelTable = std::array<std::uint8_t, kChannelMax + 1>;

// Qt widens an n-bit channel by shifting it up, so a 5-bit full white comes
// out as 0xF8. Repeat its bits down to the lowest instead, as other readers
// do: 0 stays 0, the largest value becomes 0xFF.
ChannelTable FullRange(int bits) {
  ChannelTable table{};
  for (int shifted = 0; shifted <= kChannelMax; ++shifted) {
    const int value = shifted >> (kChannelBits - bits);
    int widened = 0;
    for (int at = kChannelBits - bits; at > -bits; at -= bits) widened |= at >= 0 ? value << at : value >> -at;
    table[shifted] = static_cast<std::uint8_t>(widened);
  }
  return table;
}

void WidenNarrowChannels(QImage& image, const BmpHeader& header) {
  if (header.Paletted() || header.bitCount == 24) return;
  const int red = std::popcount(header.masks[0]);
  const int green = std::popcount(header.masks[1]);
  const int blue = std::popcount(header.masks[2]);
  if (red == kChannelBits && green == kChannelBits && blue == kChannelBits) return;
  const ChannelTable redTable = FullRange(red);
  const ChannelTable greenTable = FullRange(green);
  const ChannelTable blueTable = FullRange(blue);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      line[x] = qRgb(redTable[qRed(line[x])], greenTable[qGreen(line[x])], blueTable[qBlue(line[x])]);
    }
  }
}

}  // namespace

Picture LoadBitmap(const PictureFile& file) {
  const BmpHeader header = ParseBmpHeader(file.ReadPrefix(bmp::kLongestHeader), file.Size());
  const QByteArray bytes = file.ReadPrefix(BmpBytesNeeded(header, file.Size()));
  CheckBmpPixels(header, bytes);
  QImage decoded = header.Rle() ? DecodeRle(header, bytes) : DecodeWithQt(bytes, "bmp");
  if (decoded.width() != header.width || decoded.height() != header.height) RaiseInvalidBitmap();
  // Moved, not shared: widening in place must not copy the whole image.
  Picture picture = Picture::FromBitmap(std::move(decoded));
  WidenNarrowChannels(picture.Bitmap(), header);
  return picture;
}

}  // namespace tessmo
