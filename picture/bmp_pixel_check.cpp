#include "picture/bmp_pixel_check.h"

#include <cstdint>

#include "picture/graphic_error.h"
#include "picture/little_endian.h"

namespace tessmo {

namespace {

// Second byte of a run-length escape (first byte 0).
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

constexpr int kNibbleBits = 4;
constexpr std::uint8_t kLowNibble = 0x0F;

void Require(bool condition) {
  if (!condition) RaiseInvalidBitmap();
}

// Index of the pixel `i` of a row packed at `bitCount` bits, most significant first.
unsigned PackedIndex(const QByteArray& file, std::uint64_t rowAt, int bitCount, int i) {
  const std::uint64_t bit = static_cast<std::uint64_t>(i) * bitCount;
  const std::uint8_t byte = ByteAt(file, rowAt + bit / 8);
  const int shift = 8 - bitCount - static_cast<int>(bit % 8);
  return (byte >> shift) & ((1u << bitCount) - 1);
}

void CheckPackedRows(const BmpHeader& header, const QByteArray& file) {
  // Every index fits a palette of full length: nothing to look at.
  if (header.paletteEntries >= (std::uint64_t{1} << header.bitCount)) return;
  for (int y = 0; y < header.height; ++y) {
    const std::uint64_t rowAt = header.pixelOffset + header.rowBytes * static_cast<std::uint64_t>(y);
    for (int x = 0; x < header.width; ++x) Require(PackedIndex(file, rowAt, header.bitCount, x) < header.paletteEntries);
  }
}

class RleWalk {
 public:
  RleWalk(const BmpHeader& header, const QByteArray& file)
      : header_(header), file_(file), at_(header.pixelOffset), end_(static_cast<std::uint64_t>(file.size())) {}

  void Run() {
    for (;;) {
      const std::uint8_t count = Next();
      const std::uint8_t value = Next();
      if (count > 0) {
        Encoded(count, value);
      } else if (value == kEndOfLine) {
        x_ = 0;
        Require(++y_ <= header_.height);
      } else if (value == kEndOfBitmap) {
        return;
      } else if (value == kDelta) {
        x_ += Next();
        y_ += Next();
        Require(x_ <= header_.width && y_ <= header_.height);
      } else {
        Absolute(value);
      }
    }
  }

 private:
  bool Rle4() const { return header_.compression == BmpCompression::Rle4; }

  std::uint8_t Next() {
    Require(at_ < end_);
    return ByteAt(file_, at_++);
  }

  void Place(int count) {
    Require(y_ < header_.height && x_ + count <= header_.width);
    x_ += count;
  }

  void Index(unsigned index) const { Require(index < header_.paletteEntries); }

  // RLE4 alternates the high and the low nibble of the value.
  void Encoded(int count, std::uint8_t value) {
    Place(count);
    if (!Rle4()) return Index(value);
    Index(value >> kNibbleBits);
    if (count > 1) Index(value & kLowNibble);
  }

  // Literal pixels, padded to an even number of bytes.
  void Absolute(int count) {
    Place(count);
    const int bytes = Rle4() ? (count + 1) / 2 : count;
    for (int i = 0; i < bytes; ++i) {
      const std::uint8_t byte = Next();
      if (!Rle4()) {
        Index(byte);
        continue;
      }
      Index(byte >> kNibbleBits);
      if (2 * i + 1 < count) Index(byte & kLowNibble);
    }
    if (bytes % 2 != 0) Next();
  }

  const BmpHeader& header_;
  const QByteArray& file_;
  std::uint64_t at_;
  std::uint64_t end_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

void CheckBmpPixels(const BmpHeader& header, const QByteArray& file) {
  if (header.Rle()) return RleWalk(header, file).Run();
  if (header.Paletted()) CheckPackedRows(header, file);
}

}  // namespace tessmo
