#include "picture/detail/rle_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "picture/bitmap_surface.h"
#include "picture/detail/little_endian.h"
#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"
#include "tile/bgr_bytes.h"

namespace tessmo {

namespace {

// Second byte of a run-length escape (first byte 0).
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

constexpr int kNibbleBits = 4;
constexpr std::uint8_t kLowNibble = 0x0F;

QList<QRgb> PaletteOf(const ParsedBmpHeader& header, const QByteArray& file) {
  QList<QRgb> colours;
  colours.reserve(static_cast<qsizetype>(header.palette_entries));
  for (std::uint64_t i = 0; i < header.palette_entries; ++i) {
    const std::uint64_t at = header.palette_offset + i * static_cast<std::uint64_t>(header.palette_entry_size);
    colours.push_back(RgbFromColor(UnpackBgr(reinterpret_cast<const std::uint8_t*>(file.constData()) + at)));
  }
  return colours;
}

class RleDecoder {
 public:
  RleDecoder(const ParsedBmpHeader& header, const QByteArray& file, QImage& image)
      : header_(header), file_(file), image_(image), at_(header.pixel_offset),
        end_(static_cast<std::uint64_t>(file.size())) {}

  void Run() {
    for (;;) {
      const std::uint8_t count = Next();
      const std::uint8_t value = Next();
      if (count > 0) {
        Encoded(count, value);
      } else if (value == kEndOfLine) {
        x_ = 0;
        ++y_;
      } else if (value == kEndOfBitmap) {
        return;
      } else if (value == kDelta) {
        x_ += Next();
        y_ += Next();
      } else {
        Absolute(value);
      }
    }
  }

 private:
  bool Rle4() const { return header_.compression == BmpCompression::Rle4; }

  std::uint8_t Next() {
    RequireValidBitmap(at_ < end_);
    return ByteAt(file_, at_++);
  }

  // Pixels of the current row from x_ on that lie inside the picture; the
  // count and the position grow past the picture without limit, but by at
  // most 255 a code, so 64 bits never overflow.
  std::int64_t Visible(int count) const {
    if (y_ >= header_.height || x_ >= header_.width) return 0;
    return std::min<std::int64_t>(count, header_.width - x_);
  }

  std::uint8_t* Row() const { return image_.scanLine(static_cast<int>(header_.height - 1 - y_)) + x_; }

  std::uint8_t Index(unsigned index) const {
    RequireValidBitmap(index < header_.palette_entries);
    return static_cast<std::uint8_t>(index);
  }

  // RLE4 alternates the high and the low nibble of the value.
  void Encoded(int count, std::uint8_t value) {
    const std::int64_t shown = Visible(count);
    if (shown > 0 && !Rle4()) {
      std::memset(Row(), Index(value), static_cast<std::size_t>(shown));
    } else if (shown > 0) {
      const std::uint8_t pair[2] = {Index(value >> kNibbleBits), shown > 1 ? Index(value & kLowNibble) : std::uint8_t{0}};
      std::uint8_t* row = Row();
      for (std::int64_t i = 0; i < shown; ++i) row[i] = pair[i % 2];
    }
    x_ += count;
  }

  // Literal pixels, padded to an even number of bytes; every byte is read,
  // whether its pixels are shown or not, so the next code is found.
  void Absolute(int count) {
    const std::int64_t shown = Visible(count);
    std::uint8_t* row = shown > 0 ? Row() : nullptr;
    const int bytes = Rle4() ? (count + 1) / 2 : count;
    for (int i = 0; i < bytes; ++i) {
      const std::uint8_t byte = Next();
      if (!Rle4()) {
        if (i < shown) row[i] = Index(byte);
        continue;
      }
      if (2 * i < shown) row[2 * i] = Index(byte >> kNibbleBits);
      if (2 * i + 1 < shown) row[2 * i + 1] = Index(byte & kLowNibble);
    }
    if (bytes % 2 != 0) Next();
    x_ += count;
  }

  const ParsedBmpHeader& header_;
  const QByteArray& file_;
  QImage& image_;
  std::uint64_t at_;
  std::uint64_t end_;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;  // rows from the bottom, as the stream counts them
};

}  // namespace

QImage DecodeRle(const ParsedBmpHeader& header, const QByteArray& file) {
  QImage image(header.width, header.height, QImage::Format_Indexed8);
  if (image.isNull()) RaiseOutOfMemory();
  image.fill(0);
  image.setColorTable(PaletteOf(header, file));
  RleDecoder(header, file, image).Run();
  return image;
}

}  // namespace tessmo
