#pragma once

#include <climits>
#include <cstdint>

#include "tile/bgr_bytes.h"

namespace tessmo {

// The sizes of the BMP format's headers; the loaders read all four info headers.
inline constexpr std::uint32_t kFileHeaderSize = 14;
inline constexpr std::uint32_t kCoreInfoHeaderSize = 12;
inline constexpr std::uint32_t kInfoHeaderSize = 40;
inline constexpr std::uint32_t kV4InfoHeaderSize = 108;
inline constexpr std::uint32_t kV5InfoHeaderSize = 124;

// Fields of the 40-byte info header, which the larger ones begin with, as
// offsets from its start: the loaders read them in a BMP file and in the
// bitmaps of an icon.
inline constexpr std::uint32_t kInfoWidthAt = 4;
inline constexpr std::uint32_t kInfoHeightAt = 8;
inline constexpr std::uint32_t kInfoPlanesAt = 12;
inline constexpr std::uint32_t kInfoBitCountAt = 14;
inline constexpr std::uint32_t kInfoCompressionAt = 16;
inline constexpr std::uint32_t kInfoColorsUsedAt = 32;

// The compression field's codes.
inline constexpr std::uint32_t kCompressionNone = 0;  // BI_RGB
inline constexpr std::uint32_t kCompressionRle8 = 1;
inline constexpr std::uint32_t kCompressionRle4 = 2;
inline constexpr std::uint32_t kCompressionBitFields = 3;

// A palette entry: blue, green, red, and after a 12-byte info header nothing
// more, after the others a byte left unused.
inline constexpr std::uint32_t kCorePaletteEntrySize = 3;
inline constexpr std::uint32_t kPaletteEntrySize = 4;

// The depths a BMP's pixels may have.
constexpr bool BmpBitCountAllowed(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The shape of an uncompressed 24-bit BMP with a 40-byte info header.
inline constexpr std::uint32_t kHeaderSize = kFileHeaderSize + kInfoHeaderSize;
inline constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM" read little-endian
inline constexpr std::uint16_t kPlanes = 1;
inline constexpr std::uint16_t kBitsPerPixel = CHAR_BIT * kBytesPerPixel;
inline constexpr std::uint32_t kRowAlignment = 4;

// The bytes of one stored row of `width` pixels of `bits` bits each: every
// row of a BMP, whatever its depth, is padded with zero bytes to a multiple
// of kRowAlignment.
constexpr std::uint64_t BmpRowBytes(std::uint64_t width, std::uint64_t bits) {
  constexpr std::uint64_t kAlignmentBits = CHAR_BIT * kRowAlignment;
  return (width * bits + kAlignmentBits - 1) / kAlignmentBits * kRowAlignment;
}

// The whole file's bytes, header included, known before a pixel is written.
constexpr std::uint64_t BmpFileSize(std::uint32_t W, std::uint32_t H) {
  return kHeaderSize + BmpRowBytes(W, kBitsPerPixel) * H;
}

}  // namespace tessmo
