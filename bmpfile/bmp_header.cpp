/*
 * Builds the header of a BMP file in memory by writing its fields one after another through a
 * single advancing pointer, so the order of the calls is the file layout.
 */
#include "bmpfile/bmp_header.h"

namespace tessmo {

namespace {

// Low byte first whatever the host's byte order; `at` is a reference, so the caller's pointer
// moves on two bytes.
void put16(std::uint8_t*& at, std::uint16_t value) {
  *at++ = static_cast<std::uint8_t>(value);
  *at++ = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t*& at, std::uint32_t value) {
  // Low half first: 0x01020304 is stored as 04 03 02 01.
  put16(at, static_cast<std::uint16_t>(value));
  put16(at, static_cast<std::uint16_t>(value >> 16));
}

}  // namespace

BmpHeader MakeBmpHeader(std::uint32_t W, std::uint32_t H) {
  // The size fields are four bytes wide, so both sizes keep only their low 32 bits.
  const auto image_size = static_cast<std::uint32_t>(BmpRowBytes(W, kBitsPerPixel) * H);
  const auto file_size = static_cast<std::uint32_t>(BmpFileSize(W, H));
  BmpHeader header{};
  std::uint8_t* at = header.data();
  // The writes from here to biClrImportant fill 14 + 40 = 54 bytes, which `header` must hold.
  put16(at, kBmpSignature);             // bfType
  put32(at, file_size);                 // bfSize
  put16(at, 0);                         // bfReserved1
  put16(at, 0);                         // bfReserved2
  put32(at, kHeaderSize);               // bfOffBits
  put32(at, kInfoHeaderSize);           // biSize
  put32(at, W);                         // biWidth
  put32(at, H);                         // biHeight: positive, rows bottom-up
  put16(at, kPlanes);                   // biPlanes
  put16(at, kBitsPerPixel);             // biBitCount
  put32(at, kCompressionNone);          // biCompression
  put32(at, image_size);                // biSizeImage
  put32(at, 0);                         // biXPelsPerMeter
  put32(at, 0);                         // biYPelsPerMeter
  put32(at, 0);                         // biClrUsed
  put32(at, 0);                         // biClrImportant
  return header;
}

}  // namespace tessmo
