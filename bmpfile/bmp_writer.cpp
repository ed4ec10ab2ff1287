#include "bmpfile/bmp_writer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bmpfile/bmp_layout.h"
#include "bmpfile/replace_file.h"

namespace tessmo {

namespace {

using Header = std::array<std::uint8_t, kHeaderSize>;

void put16(std::uint8_t*& at, std::uint16_t value) {
  *at++ = static_cast<std::uint8_t>(value);
  *at++ = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t*& at, std::uint32_t value) {
  put16(at, static_cast<std::uint16_t>(value));
  put16(at, static_cast<std::uint16_t>(value >> 16));
}

Header MakeHeader(std::uint32_t W, std::uint32_t H) {
  const std::uint32_t imageSize = RowLength(W) * H;
  Header header{};
  std::uint8_t* at = header.data();
  put16(at, kBmpSignature);           // bfType
  put32(at, kHeaderSize + imageSize);  // bfSize
  put16(at, 0);                        // bfReserved1
  put16(at, 0);                        // bfReserved2
  put32(at, kHeaderSize);              // bfOffBits
  put32(at, kInfoHeaderSize);          // biSize
  put32(at, W);                        // biWidth
  put32(at, H);                        // biHeight: positive, rows bottom-up
  put16(at, kPlanes);                  // biPlanes
  put16(at, kBitsPerPixel);            // biBitCount
  put32(at, kCompressionNone);         // biCompression
  put32(at, imageSize);                // biSizeImage
  put32(at, 0);                        // biXPelsPerMeter
  put32(at, 0);                        // biYPelsPerMeter
  put32(at, 0);                        // biClrUsed
  put32(at, 0);                        // biClrImportant
  return header;
}

// Bits 24-31 are dropped, so an outside read lands as white.
void PutPixel(std::uint8_t*& at, TColor color) {
  *at++ = static_cast<std::uint8_t>(BlueOf(color));
  *at++ = static_cast<std::uint8_t>(GreenOf(color));
  *at++ = static_cast<std::uint8_t>(RedOf(color));
}

}  // namespace

void WriteBmp24(ByteSink& sink, std::int16_t W, std::int16_t H, const PixelSurface& source) {
  const int width = std::max<int>(W, 0);
  const int height = std::max<int>(H, 0);
  const Header header = MakeHeader(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  sink.Write(header.data(), header.size());

  // One row at a time: the padding stays zero, only the pixels are refilled.
  // The row is read in one call, left to right, as Pixel() would give it.
  std::vector<std::uint8_t> row(RowLength(static_cast<std::uint32_t>(width)), 0);
  std::vector<TColor> pixels(static_cast<std::size_t>(width));
  for (int y = height - 1; y >= 0; --y) {
    std::uint8_t* at = row.data();
    source.ReadRow(0, y, width, pixels.data());
    for (const TColor color : pixels) PutPixel(at, color);
    sink.Write(row.data(), row.size());
  }
}

void WriteBmp24(const std::string& fileName, std::int16_t W, std::int16_t H, const PixelSurface& source) {
  ReplaceFile(fileName, [&](ByteSink& sink) { WriteBmp24(sink, W, H, source); });
}

}  // namespace tessmo
