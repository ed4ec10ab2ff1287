/*
 * Transposes a row-major picture into columns, block by block, over a buffer prefilled with
 * kOutsideColor so that the extra column and row keep that colour.
 */
#include "tile/column_major_copy.h"

#include <algorithm>

namespace tessmo {

namespace {
// Square blocks keep both the rows read and the columns written within a few pages.
constexpr int kBlock = 64;
}  // namespace

ColumnMajorCopy::ColumnMajorCopy(const MemorySurface& picture)
    : column_length_(static_cast<std::size_t>(picture.Height()) + 1),
      pixels_((static_cast<std::size_t>(picture.Width()) + 1) * column_length_, kOutsideColor) {
  const int width = picture.Width();
  const int height = picture.Height();
  const TColor* rows = picture.Pixels().data();
  for (int top = 0; top < height; top += kBlock) {
    for (int left = 0; left < width; left += kBlock) {
      // The last block may be partial: at width 100 the second one covers columns 64 to 99.
      const int bottom = std::min(top + kBlock, height);
      const int right = std::min(left + kBlock, width);
      for (int y = top; y < bottom; ++y) {
        const TColor* row = rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = left; x < right; ++x) {
          // In a 3 by 2 picture column_length_ is 3, so pixel (2, 1) moves from index 5 to 7.
          pixels_[static_cast<std::size_t>(x) * column_length_ + static_cast<std::size_t>(y)] = row[x];
        }
      }
    }
  }
}

}  // namespace tessmo
