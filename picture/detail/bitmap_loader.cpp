#include "picture/detail/bitmap_loader.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "picture/bitmap_surface.h"
#include "picture/detail/bmp_direct_decode.h"
#include "picture/detail/bmp_header.h"
#include "picture/detail/bmp_pixel_check.h"
#include "picture/detail/qt_image_decode.h"
#include "picture/detail/rle_decode.h"
#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"
#include "tile/bgr_bytes.h"
#include "tile/pixel_memory.h"

namespace tessmo {

namespace {

constexpr int kChannelValues = 1 << kChannelBits;

using ChannelTable = std::array<std::uint8_t, kChannelValues>;

// Qt widens an n-bit channel by shifting it up, so a 5-bit full white comes
// out as 0xF8. Repeat its bits down to the lowest instead, as other readers
// do: 0 stays 0, the largest value becomes 0xFF.
ChannelTable FullRange(int bits) {
  ChannelTable table{};
  for (int shifted = 0; shifted < kChannelValues; ++shifted) {
    const int value = shifted >> (kChannelBits - bits);
    int widened = 0;
    for (int at = kChannelBits - bits; at > -bits; at -= bits) widened |= at >= 0 ? value << at : value >> -at;
    table[shifted] = static_cast<std::uint8_t>(widened);
  }
  return table;
}

void WidenNarrowChannels(QImage& image, const ParsedBmpHeader& header) {
  if (header.Paletted() || header.bit_count == 24) return;
  const int red = std::popcount(header.masks[0]);
  const int green = std::popcount(header.masks[1]);
  const int blue = std::popcount(header.masks[2]);
  if (red == kChannelBits && green == kChannelBits && blue == kChannelBits) return;
  const ChannelTable red_table = FullRange(red);
  const ChannelTable green_table = FullRange(green);
  const ChannelTable blue_table = FullRange(blue);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      line[x] = qRgb(red_table[qRed(line[x])], green_table[qGreen(line[x])], blue_table[qBlue(line[x])]);
    }
  }
}

// Rows straight into the scan lines of a Format_RGB32 image.
class ImageRows final : public BmpRowTarget {
 public:
  explicit ImageRows(QImage& image) : bits_(image.bits()), line_(image.bytesPerLine()), width_(image.width()) {}

  void PutRows(int first_y, int count, const std::uint8_t* rows, std::ptrdiff_t row_step,
               int bytes_per_pixel) override {
    for (int i = 0; i < count; ++i, rows += row_step) {
      auto* line = reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(first_y + i) * line_);
      // Two loops of fixed step, so each compiles to straight code.
      if (bytes_per_pixel == kBytesPerPixel) {
        for (int x = 0; x < width_; ++x) line[x] = RgbFromColor(UnpackBgr(rows + kBytesPerPixel * x));
      } else {
        for (int x = 0; x < width_; ++x) line[x] = RgbFromColor(UnpackBgr(rows + kBgrxBytesPerPixel * x));
      }
    }
  }

 private:
  std::uint8_t* bits_;
  qsizetype line_;
  int width_;
};

Picture DecodeDirectly(const PictureFile& file, const ParsedBmpHeader& header) {
  QImage image(header.width, header.height, QImage::Format_RGB32);
  if (image.isNull()) RaiseOutOfMemory();
  // bits() of an image nobody shares hands out its memory without a copy.
  AdviseHugePages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
  ImageRows rows(image);
  DecodeBmpDirectly(file, header, rows);
  return Picture::FromBitmap(std::move(image));
}

Picture DecodeThroughQt(const PictureFile& file, const ParsedBmpHeader& header) {
  const QByteArray bytes = file.ReadPrefix(BmpBytesNeeded(header, file.Size()));
  CheckBmpPixels(header, bytes);
  QImage decoded = header.Rle() ? DecodeRle(header, bytes) : DecodeWithQt(bytes, "bmp");
  if (decoded.width() != header.width || decoded.height() != header.height) RaiseInvalidBitmap();
  // Moved, not shared: widening in place must not copy the whole image.
  Picture picture = Picture::FromBitmap(std::move(decoded));
  WidenNarrowChannels(picture.Bitmap(), header);
  return picture;
}

}  // namespace

Picture LoadBitmap(const PictureFile& file) {
  const ParsedBmpHeader header = ReadBmpHeader(file);
  if (!DecodesDirectly(header)) return DecodeThroughQt(file, header);
  BmpBytesNeeded(header, file.Size());  // its checks, without the bytes
  return DecodeDirectly(file, header);
}

Picture LoadBitmapThroughQt(const PictureFile& file) { return DecodeThroughQt(file, ReadBmpHeader(file)); }

}  // namespace tessmo
