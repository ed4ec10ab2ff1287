/*
 * Copies runs of pixels between callers' buffers and the picture's row-by-row store, clipping each
 * run to the picture first.
 */
#include "tile/memory_surface.h"

#include <algorithm>

namespace tessmo {

// Negative sizes become 0 before the multiplication; converted to size_t they would ask for an
// enormous vector.
MemorySurface::MemorySurface(std::int16_t width, std::int16_t height, TColor fill)
    : width_(std::max<std::int16_t>(width, 0)),
      height_(std::max<std::int16_t>(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void MemorySurface::ReadRow(int x0, int y, int count, TColor* out) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  FillOutside(x0, count, span, out);
  if (span.last > span.first) {
    // The span is in picture coordinates: with x0 = -2 and a span from 0 to 3, three pixels go to
    // out + 2.
    std::copy_n(pixels_.data() + Index(span.first, y), span.last - span.first, out + (span.first - x0));
  }
}

void MemorySurface::WriteRow(int x0, int y, int count, const TColor* colors) {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  if (span.last > span.first) {
    std::copy_n(colors + (span.first - x0), span.last - span.first, pixels_.data() + Index(span.first, y));
  }
}

void MemorySurface::WriteColumn(int x, int y0, int count, const TColor* colors) {
  // The axes trade places: the run goes down y, so height_ bounds it and width_ bounds x.
  const InsideSpan rows = SpanInside(y0, x, count, height_, width_);
  if (rows.last > rows.first) StoreColumn(pixels_.data() + Index(x, rows.first), width_, rows, y0, colors);
}

}  // namespace tessmo
