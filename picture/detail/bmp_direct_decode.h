#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/detail/bmp_header.h"
#include "picture/picture_file.h"

namespace tessmo {

// Whether a BMP whose headers passed ReadBmpHeader holds plain pixels of one
// byte per channel (24 bits, or 32 bits whose fourth byte is unused), which
// DecodeBmpDirectly reads itself instead of handing the file to Qt.
bool DecodesDirectly(const ParsedBmpHeader& header);

// A 32-bit pixel read directly: blue, green, red and a byte left unused.
inline constexpr int kBgrxBytesPerPixel = 4;

// Where the decoded rows go. Several threads call PutRows at once, each with
// its own rows; every picture row is put exactly once.
class BmpRowTarget {
 public:
  virtual ~BmpRowTarget() = default;

  // `count` rows of the picture from row `first_y` downwards, as the file
  // holds them: blue, green, red (and an unused byte when `bytes_per_pixel`
  // is kBgrxBytesPerPixel) per pixel; row first_y + i starts at rows + i * row_step.
  virtual void PutRows(int first_y, int count, const std::uint8_t* rows, std::ptrdiff_t row_step,
                       int bytes_per_pixel) = 0;
};

// Reads the pixel rows of `file` in pieces of a few rows, on as many threads
// as the process may run on, into `target`. The whole pixel data must lie in
// the file (BmpBytesNeeded); a file that shrinks meanwhile raises EFOpenError.
void DecodeBmpDirectly(const PictureFile& file, const ParsedBmpHeader& header, BmpRowTarget& target);

}  // namespace tessmo
