#pragma once

#include <algorithm>

#include "tile/pixel_surface.h"

namespace tessmo {

// The columns of `span` cut at the edges of strips `strip_columns` wide:
// piece(x, count) for each part that lies in one strip, left to right.
template <typename Piece>
inline void ForEachStripPiece(InsideSpan span, int strip_columns, const Piece& piece) {
  for (int x = span.first; x < span.last;) {
    const int count = std::min(span.last - x, strip_columns - x % strip_columns);
    piece(x, count);
    x += count;
  }
}

}  // namespace tessmo
