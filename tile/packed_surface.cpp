/*
 * Moves colours or raw bytes between a caller's flat arrays and a picture kept in strips of 64
 * columns. Row calls are clipped to the picture and then cut at strip borders, the packing left to
 * the run code picked at construction; a column lies within one strip and is packed pixel by
 * pixel. PutRows and GetRows neither clip rows nor convert pixels, so their callers must keep to
 * rows inside the picture.
 */
#include "tile/packed_surface.h"

#include <algorithm>
#include <vector>

#include "tile/detail/packed_runs.h"

namespace tessmo {

namespace {
// One spare line after each strip keeps strips from starting in the same
// cache set, and gives the reads of a strip's last pixels the bytes past them
// that they may read.
constexpr std::size_t kStripPadding = kCacheLine;
}  // namespace

// Negative sizes become 0, and the strip count is rounded up: 100 by 50 takes 2 strips of 50 * 192
// + 64 = 9664 bytes. Members are initialised in declared order, so bytes_ must stay declared after
// the width and strip size it is computed from.
PackedSurface::PackedSurface(std::int16_t width, std::int16_t height, UnsetTag)
    : width_(std::max<std::int16_t>(width, 0)),
      height_(std::max<std::int16_t>(height, 0)),
      strip_bytes_(static_cast<std::size_t>(height_) * kStripRowBytes + kStripPadding),
      code_(&PackedRunCodeFor(DefaultInstructionSet())),
      bytes_(AllocateBytes(static_cast<std::size_t>((width_ + kStripColumns - 1) / kStripColumns) * strip_bytes_)) {}

PackedSurface::PackedSurface(std::int16_t width, std::int16_t height, TColor fill)
    : PackedSurface(width, height, UnsetTag{}) {
  const std::vector<TColor> row(static_cast<std::size_t>(width_), fill);
  for (int y = 0; y < height_; ++y) WriteRow(0, y, width_, row.data());
}

void PackedSurface::ReadRow(int x0, int y, int count, TColor* out) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  FillOutside(x0, count, span, out);
  for (int x = span.first; x < span.last;) {
    // Strips do not join up in memory, so no piece may cross a border: 10 pixels from column 60 go
    // as 4, then 6.
    const int piece = std::min(span.last - x, kStripColumns - x % kStripColumns);
    code_->unpack(At(x, y), piece, out + (x - x0));
    x += piece;
  }
}

void PackedSurface::PrefetchRow(int x0, int y, int count) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  for (int x = span.first; x < span.last;) {
    const int piece = std::min(span.last - x, kStripColumns - x % kStripColumns);
    const std::uint8_t* at = At(x, y);
    for (std::size_t line = 0; line < static_cast<std::size_t>(piece) * kBytesPerPixel; line += kCacheLine) {
      __builtin_prefetch(at + line);
    }
    x += piece;
  }
}

void PackedSurface::WriteRow(int x0, int y, int count, const TColor* colors) {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  for (int x = span.first; x < span.last;) {
    const int piece = std::min(span.last - x, kStripColumns - x % kStripColumns);
    code_->pack(colors + (x - x0), piece, At(x, y));
    x += piece;
  }
}

void PackedSurface::WriteColumn(int x, int y0, int count, const TColor* colors) {
  const InsideSpan rows = SpanInside(y0, x, count, height_, width_);
  // Leaves before an address is formed, as an x outside the picture or an empty range has none in
  // it.
  if (rows.last == rows.first) return;
  std::uint8_t* at = At(x, rows.first);
  for (int y = rows.first; y < rows.last; ++y, at += kStripRowBytes) PackBgr(at, colors[y - y0]);
}

// At width 100, strip 1 holds 36 columns and gives 108 bytes; copying a full 192 would run past
// the caller's row.
std::size_t PackedSurface::StripSpan(int strip) const {
  return static_cast<std::size_t>(std::min(kStripColumns, width_ - strip * kStripColumns)) * kBytesPerPixel;
}

// Strip by strip, so that each strip's rows are met one after another.
void PackedSurface::PutRows(int first_y, int count, const std::uint8_t* bytes, std::ptrdiff_t step) {
  for (int strip = 0; strip * kStripColumns < width_; ++strip) {
    const std::size_t span = StripSpan(strip);
    std::uint8_t* to = At(strip * kStripColumns, first_y);
    // The caller's rows have no gaps between strips, so strip 1 starts 192 bytes in; a negative
    // step walks rows stored bottom up.
    const std::uint8_t* from = bytes + static_cast<std::size_t>(strip) * kStripRowBytes;
    for (int i = 0; i < count; ++i, to += kStripRowBytes, from += step) std::memcpy(to, from, span);
  }
}

void PackedSurface::GetRows(int first_y, int count, std::uint8_t* bytes, std::ptrdiff_t step) const {
  for (int strip = 0; strip * kStripColumns < width_; ++strip) {
    const std::size_t span = StripSpan(strip);
    const std::uint8_t* from = At(strip * kStripColumns, first_y);
    std::uint8_t* to = bytes + static_cast<std::size_t>(strip) * kStripRowBytes;
    for (int i = 0; i < count; ++i, from += kStripRowBytes, to += step) std::memcpy(to, from, span);
  }
}

}  // namespace tessmo
