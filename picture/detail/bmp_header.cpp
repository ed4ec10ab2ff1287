#include "picture/detail/bmp_header.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "picture/detail/little_endian.h"
#include "picture/graphic_error.h"

namespace tessmo {

namespace {

// Fields of the file header and of the info headers, as offsets from the file start.
constexpr std::uint64_t kSignatureAt = 0;
constexpr std::uint64_t kPixelOffsetAt = 10;
// The info header starts with its own size.
constexpr std::uint64_t kInfoSizeAt = kFileHeaderSize;
constexpr std::uint64_t kCoreWidthAt = 18;
constexpr std::uint64_t kCoreHeightAt = 20;
constexpr std::uint64_t kCorePlanesAt = 22;
constexpr std::uint64_t kCoreBitCountAt = 24;
constexpr std::uint64_t kWidthAt = kFileHeaderSize + kInfoWidthAt;
constexpr std::uint64_t kHeightAt = kFileHeaderSize + kInfoHeightAt;
constexpr std::uint64_t kPlanesAt = kFileHeaderSize + kInfoPlanesAt;
constexpr std::uint64_t kBitCountAt = kFileHeaderSize + kInfoBitCountAt;
constexpr std::uint64_t kCompressionAt = kFileHeaderSize + kInfoCompressionAt;
constexpr std::uint64_t kColorsUsedAt = kFileHeaderSize + kInfoColorsUsedAt;
// Bit-field masks follow a 40-byte header and sit inside the larger ones, so
// they are at the same offset in both.
constexpr std::uint64_t kMasksAt = kFileHeaderSize + kInfoHeaderSize;
constexpr std::uint64_t kMaskCount = 3;
constexpr std::uint64_t kAlphaMaskAt = kMasksAt + 12;
// Enough to hold the largest info header and the masks after a 40-byte one.
constexpr std::uint64_t kLongestHeader = kFileHeaderSize + kV5InfoHeaderSize;

constexpr std::uint32_t kMaskSize = 4;

// The 16-bit default is 5-5-5; 32 bits default to 8-8-8 with the top byte unused.
constexpr std::uint32_t kDefault16Masks[3] = {0x7C00, 0x03E0, 0x001F};
constexpr std::uint32_t kDefault32Masks[3] = {0xFF0000, 0x00FF00, 0x0000FF};

bool KnownInfoSize(std::uint32_t size) {
  return size == kCoreInfoHeaderSize || size == kInfoHeaderSize || size == kV4InfoHeaderSize ||
         size == kV5InfoHeaderSize;
}

BmpCompression CompressionOf(std::uint32_t code, int bit_count) {
  switch (code) {
    case kCompressionNone: return BmpCompression::None;
    case kCompressionRle8: RequireValidBitmap(bit_count == 8); return BmpCompression::Rle8;
    case kCompressionRle4: RequireValidBitmap(bit_count == 4); return BmpCompression::Rle4;
    case kCompressionBitFields: RequireValidBitmap(bit_count == 16 || bit_count == 32); return BmpCompression::BitFields;
    default: RaiseInvalidBitmap();  // JPEG, PNG, alpha bit fields, unknown
  }
}

bool Contiguous(std::uint32_t mask) {
  const std::uint32_t low = mask >> std::countr_zero(mask);
  return (low & (low + 1)) == 0;
}

// Every colour channel needs bits of its own; alpha may be absent. Qt's
// decoder turns channels wider than 8 bits into black, so those are refused
// rather than shown wrong.
void CheckMasks(const std::uint32_t (&masks)[4], int bit_count) {
  const std::uint64_t pixel_bits = (std::uint64_t{1} << bit_count) - 1;
  std::uint32_t seen = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t mask = masks[i];
    if (mask == 0) {
      RequireValidBitmap(i == 3);
      continue;
    }
    RequireValidBitmap(Contiguous(mask) && (mask & ~pixel_bits) == 0 && (mask & seen) == 0 &&
            std::popcount(mask) <= kChannelBits);
    seen |= mask;
  }
}

void ReadMasks(ParsedBmpHeader& header, const QByteArray& prefix, std::uint64_t file_size) {
  if (header.compression == BmpCompression::BitFields) {
    const std::uint64_t masks_end = kMasksAt + kMaskCount * kMaskSize;
    RequireValidBitmap(file_size >= masks_end && static_cast<std::uint64_t>(prefix.size()) >= masks_end);
    for (std::uint64_t i = 0; i < kMaskCount; ++i) header.masks[i] = Read32(prefix, kMasksAt + i * kMaskSize);
    if (header.info_size >= kV4InfoHeaderSize) header.masks[3] = Read32(prefix, kAlphaMaskAt);
    CheckMasks(header.masks, header.bit_count);
    return;
  }
  if (header.bit_count == 16) std::copy(std::begin(kDefault16Masks), std::end(kDefault16Masks), header.masks);
  if (header.bit_count == 32) std::copy(std::begin(kDefault32Masks), std::end(kDefault32Masks), header.masks);
}

void ReadDimensions(ParsedBmpHeader& header, const QByteArray& prefix) {
  long long width = 0;
  long long height = 0;
  int planes = 0;
  if (header.info_size == kCoreInfoHeaderSize) {
    width = Read16(prefix, kCoreWidthAt);
    height = Read16(prefix, kCoreHeightAt);
    planes = Read16(prefix, kCorePlanesAt);
    header.bit_count = Read16(prefix, kCoreBitCountAt);
  } else {
    width = ReadSigned32(prefix, kWidthAt);
    height = ReadSigned32(prefix, kHeightAt);
    planes = Read16(prefix, kPlanesAt);
    header.bit_count = Read16(prefix, kBitCountAt);
  }
  RequireValidBitmap(width > 0 && height != 0 && planes == kPlanes && BmpBitCountAllowed(header.bit_count));
  header.top_down = height < 0;
  height = std::llabs(height);
  CheckPictureSides(width, height);
  CheckDecodablePixels(width, height);
  header.width = static_cast<int>(width);
  header.height = static_cast<int>(height);
}

// The palette sits between the headers (and masks) and the pixels. A 40-byte
// header states its length, or means the full 2^bits.
void ReadPalette(ParsedBmpHeader& header, const QByteArray& prefix, std::uint64_t file_size) {
  header.palette_offset = kFileHeaderSize + header.info_size;
  if (header.compression == BmpCompression::BitFields && header.info_size == kInfoHeaderSize) {
    header.palette_offset += kMaskCount * kMaskSize;
  }
  RequireValidBitmap(header.pixel_offset >= header.palette_offset && header.pixel_offset <= file_size);
  if (!header.Paletted()) return;
  const bool core = header.info_size == kCoreInfoHeaderSize;
  header.palette_entry_size = static_cast<int>(core ? kCorePaletteEntrySize : kPaletteEntrySize);
  const std::uint64_t room = (header.pixel_offset - header.palette_offset) / header.palette_entry_size;
  const std::uint64_t full = std::uint64_t{1} << header.bit_count;
  // A 12-byte header has no length field: Qt reads all 2^bits entries, and
  // from a shorter palette it would take pixel bytes for colours.
  const std::uint64_t stated = core ? full : Read32(prefix, kColorsUsedAt);
  header.palette_entries = stated == 0 ? full : stated;
  RequireValidBitmap(header.palette_entries >= 1 && header.palette_entries <= room);
}

// From the file's first bytes: at least kLongestHeader of them, or the whole
// file when shorter.
ParsedBmpHeader ParseBmpHeader(const QByteArray& prefix, std::uint64_t file_size) {
  const auto have = static_cast<std::uint64_t>(prefix.size());
  RequireValidBitmap(have >= kFileHeaderSize + 4 && Read16(prefix, kSignatureAt) == kBmpSignature);
  ParsedBmpHeader header;
  header.info_size = Read32(prefix, kInfoSizeAt);
  RequireValidBitmap(KnownInfoSize(header.info_size) && have >= kFileHeaderSize + header.info_size);
  header.pixel_offset = Read32(prefix, kPixelOffsetAt);
  ReadDimensions(header, prefix);
  const bool core = header.info_size == kCoreInfoHeaderSize;
  header.compression = core ? BmpCompression::None : CompressionOf(Read32(prefix, kCompressionAt), header.bit_count);
  // Run-length rows can only be stored bottom-up.
  RequireValidBitmap(!(header.top_down && header.Rle()));
  ReadMasks(header, prefix, file_size);
  ReadPalette(header, prefix, file_size);
  header.row_bytes =
      BmpRowBytes(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.bit_count));
  return header;
}

}  // namespace

ParsedBmpHeader ReadBmpHeader(const PictureFile& file) {
  return ParseBmpHeader(file.ReadPrefix(kLongestHeader), file.Size());
}

std::uint64_t BmpBytesNeeded(const ParsedBmpHeader& header, std::uint64_t file_size) {
  if (!header.Rle()) {
    const std::uint64_t end = header.pixel_offset + header.row_bytes * static_cast<std::uint64_t>(header.height);
    RequireValidBitmap(end <= file_size);
    return end;
  }
  // No stream a common encoder writes is longer than a one-pixel run per
  // pixel of the padded row (encoders code the padding as pixels) plus an end
  // of line per row and the end mark; reading further would only read garbage.
  constexpr std::uint64_t kRunBytes = 2;
  const std::uint64_t padded_width = header.row_bytes * 8 / static_cast<std::uint64_t>(header.bit_count);
  const std::uint64_t longest = kRunBytes * (padded_width + 1) * header.height + kRunBytes;
  return std::min(file_size, header.pixel_offset + longest);
}

}  // namespace tessmo
