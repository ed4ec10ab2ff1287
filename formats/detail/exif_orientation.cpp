/*
 * Walks the first directory of a TIFF structure until it meets a usable orientation entry.
 * ReadHeader has to succeed before other numbers are read, because it settles the byte order. The
 * getters check no bounds, so Holds is asked before each read past the header, and whatever cannot
 * be read ends as upright instead of an error.
 */
#include "formats/detail/exif_orientation.h"

#include <cstddef>

namespace tessmo {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kHeaderBytes = 8;
// Tag (2 bytes), type (2), count (4) and value field (4).
constexpr std::size_t kEntryBytes = 12;

// Reads the structure's numbers in the byte order its header names.
class TiffBytes {
 public:
  explicit TiffBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool ReadHeader() {
    if (bytes_.size() < kHeaderBytes) return false;
    if (bytes_[0] == 'I' && bytes_[1] == 'I') {
      little_ = true;
    } else if (bytes_[0] != 'M' || bytes_[1] != 'M') {
      return false;
    }
    return Get16(2) == 42;
  }
  // Subtracts instead of adding `at` and `count`, so a huge offset from the file cannot wrap round
  // and pass.
  bool Holds(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  std::uint16_t Get16(std::size_t at) const {
    return little_ ? static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8)
                   : static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
  }
  std::uint32_t Get32(std::size_t at) const {
    return little_ ? static_cast<std::uint32_t>(Get16(at) | static_cast<std::uint32_t>(Get16(at + 2)) << 16)
                   : static_cast<std::uint32_t>(static_cast<std::uint32_t>(Get16(at)) << 16 | Get16(at + 2));
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool little_ = false;
};

}  // namespace

Orientation OrientationOfTag(unsigned value) {
  return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : Orientation::kUpright;
}

Orientation ExifOrientation(std::span<const std::uint8_t> tiff_structure) {
  TiffBytes tiff(tiff_structure);
  if (!tiff.ReadHeader()) return Orientation::kUpright;
  const std::size_t directory = tiff.Get32(4);
  if (!tiff.Holds(directory, 2)) return Orientation::kUpright;
  const std::size_t entries = tiff.Get16(directory);
  for (std::size_t i = 0; i < entries; ++i) {
    // The entry count takes two bytes: a directory at 8 has its entries at 10, 22, 34.
    const std::size_t entry = directory + 2 + i * kEntryBytes;
    if (!tiff.Holds(entry, kEntryBytes)) break;
    // A short's value lies in the first two bytes of the value field.
    if (tiff.Get16(entry) == kOrientationTag && tiff.Get16(entry + 2) == kShortType && tiff.Get32(entry + 4) >= 1) {
      // Read as 32 bits, a big-endian 6 (00 06 00 00) would give 393216.
      return OrientationOfTag(tiff.Get16(entry + 8));
    }
  }
  return Orientation::kUpright;
}

}  // namespace tessmo
