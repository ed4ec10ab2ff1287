/*
 * Moves pixels in and out of a picture cut into strips of 16 columns. The row methods clip the
 * request to the picture and then walk it strip by strip, because a row's pixels are consecutive
 * only within one strip; a column stays inside a single strip and is stored with a fixed stride.
 * Index does no range check, so each method clips before calling it.
 */
#include "tile/strip_surface.h"

#include <algorithm>
#include <cstring>

namespace tessmo {

namespace {
// One spare line after each strip keeps strips from starting in the same cache set.
constexpr std::size_t kStripPadding = 16;
}  // namespace

// Members are initialised in declaration order, so strip_size_ is ready when pixels_ needs it. A
// picture 20 wide and 100 high gets 2 strips of 100 * 16 + 16 = 1616 pixels; a negative side
// counts as 0.
StripSurface::StripSurface(std::int16_t width, std::int16_t height, UnsetTag)
    : width_(std::max<std::int16_t>(width, 0)),
      height_(std::max<std::int16_t>(height, 0)),
      strip_size_(static_cast<std::size_t>(height_) * kStripColumns + kStripPadding),
      pixels_(AllocatePixels(static_cast<std::size_t>((width_ + kStripColumns - 1) / kStripColumns) * strip_size_)) {}

StripSurface::StripSurface(std::int16_t width, std::int16_t height, TColor fill)
    : StripSurface(width, height, UnsetTag{}) {
  const std::size_t strips = static_cast<std::size_t>((width_ + kStripColumns - 1) / kStripColumns);
  std::fill_n(pixels_.get(), strips * strip_size_, fill);
}

void StripSurface::ReadRow(int x0, int y, int count, TColor* out) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  FillOutside(x0, count, span, out);
  for (int x = span.first; x < span.last;) {
    // Each piece ends at a strip boundary or at the span's end: columns 10 to 39 are read as 6, 16
    // and 8 pixels.
    const int piece = std::min(span.last - x, kStripColumns - x % kStripColumns);
    // A whole strip's row is one fixed-size copy, which needs no library call.
    if (piece == kStripColumns) {
      std::memcpy(out + (x - x0), pixels_.get() + Index(x, y), sizeof(TColor) * kStripColumns);
    } else {
      std::copy_n(pixels_.get() + Index(x, y), piece, out + (x - x0));
    }
    x += piece;
  }
}

void StripSurface::PrefetchRow(int x0, int y, int count) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  for (int x = span.first; x < span.last; x += kStripColumns - x % kStripColumns) {
    __builtin_prefetch(pixels_.get() + Index(x, y));
  }
}

void StripSurface::WriteRow(int x0, int y, int count, const TColor* colors) {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  for (int x = span.first; x < span.last;) {
    const int piece = std::min(span.last - x, kStripColumns - x % kStripColumns);
    std::copy_n(colors + (x - x0), piece, pixels_.get() + Index(x, y));
    x += piece;
  }
}

void StripSurface::WriteColumn(int x, int y0, int count, const TColor* colors) {
  // The axes trade places here: the span runs along y, and x is the coordinate checked against the
  // width.
  const InsideSpan rows = SpanInside(y0, x, count, height_, width_);
  if (rows.last > rows.first) StoreColumn(pixels_.get() + Index(x, rows.first), kStripColumns, rows, y0, colors);
}

}  // namespace tessmo
