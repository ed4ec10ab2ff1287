#pragma once

#include <cstdint>
#include <span>

namespace tessmo {

// The orientation tag's values, as EXIF and TIFF number them: how the rows
// as stored map to the picture as it is meant to be seen.
enum class Orientation : std::uint8_t {
  kUpright = 1,
  kMirrored = 2,          // left and right swapped
  kTurned180 = 3,
  kFlipped = 4,           // top and bottom swapped
  kTransposed = 5,        // the first row is the left column
  kTurnedRight = 6,       // the first row is the right column: turn 90 degrees clockwise
  kTransverse = 7,        // the first row is the right column, read bottom to top
  kTurnedLeft = 8,        // the first row is the left column, read bottom to top
};

// Orientation from a tag's value; anything outside 1 to 8 counts as upright,
// as readers take a tag they cannot use.
Orientation OrientationOfTag(unsigned value);

// The orientation an EXIF block states: the TIFF structure after "Exif\0\0"
// (byte order, first directory, tag 0x0112). Upright when the block holds
// no such tag or cannot be read.
Orientation ExifOrientation(std::span<const std::uint8_t> tiff_structure);

}  // namespace tessmo
