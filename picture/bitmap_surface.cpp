/*
 * Reads and writes a QImage's pixels as TColor values, singly, along a row or down a column.
 * Positions outside the image are allowed: reads there get a filler colour and writes are dropped.
 */
#include "picture/bitmap_surface.h"

#include <cstdint>

#include "picture/graphic_error.h"

namespace tessmo {

BitmapSurface::BitmapSurface(QImage& image)
    : image_(image),
      width_(static_cast<std::int16_t>(image.width())),
      height_(static_cast<std::int16_t>(image.height())) {
  CheckPictureSides(image.width(), image.height());
  // The accessors cast scan lines to QRgb, which needs 32 bits a pixel.
  if (image_.format() != QImage::Format_RGB32) image_ = image_.convertToFormat(QImage::Format_RGB32);
}

TColor BitmapSurface::Pixel(int x, int y) const {
  if (!Contains(x, y)) return kOutsideColor;
  const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
  return ColorFromRgb(line[x]);
}

void BitmapSurface::SetPixel(int x, int y, TColor color) {
  if (!Contains(x, y)) return;
  auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
  line[x] = RgbFromColor(color);
}

void BitmapSurface::ReadRow(int x0, int y, int count, TColor* out) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  FillOutside(x0, count, span, out);
  // Nothing lies inside, so no scan line is asked for; y itself may be outside.
  if (span.last == span.first) return;
  const auto* line = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
  // `out` starts at x0, not at the edge: with x0 = -2, pixel 0 goes to out[2].
  for (int x = span.first; x < span.last; ++x) out[x - x0] = ColorFromRgb(line[x]);
}

void BitmapSurface::WriteColumn(int x, int y0, int count, const TColor* colors) {
  // A column is a row with the axes swapped, hence y0 before x and height before width.
  const InsideSpan rows = SpanInside(y0, x, count, height_, width_);
  if (rows.last == rows.first) return;
  // One detach check for the column, then a step of a line per pixel.
  const qsizetype line = image_.bytesPerLine();
  std::uint8_t* at = image_.scanLine(rows.first) + static_cast<qsizetype>(x) * sizeof(QRgb);
  for (int y = rows.first; y < rows.last; ++y, at += line) {
    *reinterpret_cast<QRgb*>(at) = RgbFromColor(colors[y - y0]);
  }
}

}  // namespace tessmo
