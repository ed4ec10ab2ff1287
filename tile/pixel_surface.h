#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessmo {

// 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23.
using TColor = std::uint32_t;

// What a read outside a surface yields: all three channels read as 255.
inline constexpr TColor kOutsideColor = 0xFFFFFFFFu;

inline constexpr std::int32_t BlueOf(TColor c) { return static_cast<std::int32_t>((c & 0xFF0000u) >> 16); }
inline constexpr std::int32_t GreenOf(TColor c) { return static_cast<std::int32_t>((c & 0xFF00u) >> 8); }
inline constexpr std::int32_t RedOf(TColor c) { return static_cast<std::int32_t>(c & 0xFFu); }
inline constexpr TColor MakeColor(std::int32_t blue, std::int32_t green, std::int32_t red) {
  return static_cast<TColor>(blue * 65536 + green * 256 + red);
}

// A picture the engine and the writer work on. Pixel() outside 0 <= x < Width(),
// 0 <= y < Height() returns kOutsideColor by testing the coordinates; it never
// touches memory outside the picture.
//
// The parallel sweep reads a source from several threads at once while nothing
// writes it: Pixel() and ReadRow() must then be safe to call concurrently.
class PixelSurface {
 public:
  virtual ~PixelSurface() = default;

  virtual std::int16_t Width() const = 0;
  virtual std::int16_t Height() const = 0;
  virtual TColor Pixel(int x, int y) const = 0;
  virtual void SetPixel(int x, int y, TColor color) = 0;

  // `count` pixels of row y from column x0 rightwards, read left to right, as
  // Pixel() gives them. Overridden where one call per pixel costs.
  virtual void ReadRow(int x0, int y, int count, TColor* out) const {
    for (int i = 0; i < count; ++i) out[i] = Pixel(x0 + i, y);
  }
  // A hint that ReadRow(x0, y, count) comes soon: a surface may start
  // fetching those pixels. Never needed for a right answer.
  virtual void PrefetchRow(int x0, int y, int count) const { (void)x0, (void)y, (void)count; }
  // `count` pixels of column x from row y0 downwards, written top to bottom, as
  // SetPixel() writes them.
  virtual void WriteColumn(int x, int y0, int count, const TColor* colors) {
    for (int i = 0; i < count; ++i) SetPixel(x, y0 + i, colors[i]);
  }

  // `count` pixels of row y from column x0 rightwards, as SetPixel() writes
  // them (those outside the picture dropped).
  virtual void WriteRow(int x0, int y, int count, const TColor* colors) {
    for (int i = 0; i < count; ++i) SetPixel(x0 + i, y, colors[i]);
  }

  // Whether WriteColumn and WriteRow may be called for different pixels from
  // several threads at once, in any order. A sweep into such a surface writes
  // it from its workers, and after a fault it may hold pixels past the
  // faulting one.
  virtual bool AcceptsUnorderedColumnWrites() const { return false; }

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
};

// The columns [first, last) of a row read from x0, count pixels long, that lie
// inside a picture; empty (first == last) for a row outside it. With the axes
// swapped, the rows of a column.
struct InsideSpan {
  int first;
  int last;
};

inline InsideSpan SpanInside(int x0, int y, int count, int width, int height) {
  const int first = std::max(x0, 0);
  const int last = std::min(x0 + count, width);
  if (y < 0 || y >= height || last <= first) return {x0, x0};
  return {first, last};
}

// The pixels of a row read outside `span`, set to kOutsideColor.
inline void FillOutside(int x0, int count, InsideSpan span, TColor* out) {
  std::fill(out, out + (span.first - x0), kOutsideColor);
  std::fill(out + (span.last - x0), out + count, kOutsideColor);
}

// The rows `rows` of a column written from `colors` (row y0 first): the
// topmost at `top`, each next one `stride` pixels on.
inline void StoreColumn(TColor* top, std::size_t stride, InsideSpan rows, int y0, const TColor* colors) {
  for (int y = rows.first; y < rows.last; ++y, top += stride) *top = colors[y - y0];
}

// Every row of `from` into `to`, which is as large.
inline void CopyRows(const PixelSurface& from, PixelSurface& to) {
  std::vector<TColor> row(static_cast<std::size_t>(std::max<int>(from.Width(), 0)));
  for (int y = 0; y < from.Height(); ++y) {
    from.ReadRow(0, y, from.Width(), row.data());
    to.WriteRow(0, y, from.Width(), row.data());
  }
}

}  // namespace tessmo
