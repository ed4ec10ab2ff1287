#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tile/memory_surface.h"

namespace tessmo {

// A picture's pixels column by column, for reading it in the sweep's order:
// a column of a row-major picture touches a new page at every row. One extra
// column and row of kOutsideColor stand for the reads just past the right and
// bottom edges, the only outside reads the sweep makes.
class ColumnMajorCopy {
 public:
  explicit ColumnMajorCopy(const MemorySurface& picture);

  TColor Pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(x) * column_length_ + static_cast<std::size_t>(y)];
  }

 private:
  std::size_t column_length_;
  std::vector<TColor> pixels_;
};

}  // namespace tessmo
