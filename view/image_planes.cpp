/*
 * Presents the 32-bit pixels of a QImage as a surface of TColor values: its colours, or its alpha
 * carried in red. Both factories share one constructor, and only Writing() passes a writable
 * pointer, without which writes raise. Row and column calls are clipped to the image first. The
 * plane holds pointers into the image, not a share of it, so the image must outlive it.
 */
#include "view/image_planes.h"

#include <stdexcept>

#include "picture/graphic_error.h"

namespace tessmo {

ImagePlane::ImagePlane(const QImage& image, std::uint8_t* writable, Channel channel)
    : bits_(image.constBits()),
      writable_(writable),
      line_(image.bytesPerLine()),
      width_(static_cast<std::int16_t>(image.width())),
      height_(static_cast<std::int16_t>(image.height())),
      channel_(channel) {
  // Checks the image's own sides, as the members above are already narrowed to 16 bits.
  CheckPictureSides(image.width(), image.height());
  if (image.depth() != 32) throw std::invalid_argument("ImagePlane needs 32-bit pixels");
}

ImagePlane ImagePlane::Reading(const QImage& image, Channel channel) { return ImagePlane(image, nullptr, channel); }

ImagePlane ImagePlane::Writing(QImage& image, Channel channel) {
  // Called first because bits() may detach a shared image and move its pixels; constBits() in the
  // constructor then gives the same memory.
  std::uint8_t* bits = image.bits();
  return ImagePlane(image, bits, channel);
}

std::uint8_t* ImagePlane::WritableAt(int x, int y) const {
  if (writable_ == nullptr) throw std::logic_error("ImagePlane written through a plane that only reads");
  return writable_ + static_cast<qsizetype>(y) * line_ + static_cast<qsizetype>(x) * 4;
}

void ImagePlane::Write(int x, int y, TColor color) const {
  std::uint8_t* at = WritableAt(x, y);
  // Alpha changes one byte and leaves the colours, but a colour replaces all four, so where both
  // are written to a pixel, alpha must come last.
  if (channel_ == Channel::kAlphaInRed) {
    at[kAlphaByte] = static_cast<std::uint8_t>(RedOf(color));
  } else {
    *reinterpret_cast<QRgb*>(at) = RgbFromColor(color);
  }
}

void ImagePlane::SetPixel(int x, int y, TColor color) {
  if (Contains(x, y)) Write(x, y, color);
}

void ImagePlane::ReadRow(int x0, int y, int count, TColor* out) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  FillOutside(x0, count, span, out);
  if (span.last == span.first) return;
  const QRgb* line = Line(y);
  // One loop per channel, each straight code.
  if (channel_ == Channel::kAlphaInRed) {
    for (int x = span.first; x < span.last; ++x) out[x - x0] = static_cast<TColor>(qAlpha(line[x]));
  } else {
    for (int x = span.first; x < span.last; ++x) out[x - x0] = ColorFromRgb(line[x]);
  }
}

void ImagePlane::PrefetchRow(int x0, int y, int count) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  constexpr int kLinePixels = 16;  // 64 bytes
  for (int x = span.first; x < span.last; x += kLinePixels) __builtin_prefetch(Line(y) + x);
}

void ImagePlane::WriteColumn(int x, int y0, int count, const TColor* colors) {
  // The axes are swapped: y runs along the span, so the height bounds it and the width bounds x.
  const InsideSpan rows = SpanInside(y0, x, count, height_, width_);
  for (int y = rows.first; y < rows.last; ++y) Write(x, y, colors[y - y0]);
}

void ImagePlane::WriteRow(int x0, int y, int count, const TColor* colors) {
  const InsideSpan columns = SpanInside(x0, y, count, width_, height_);
  if (columns.last == columns.first) return;
  if (channel_ == Channel::kAlphaInRed) {
    for (int x = columns.first; x < columns.last; ++x) Write(x, y, colors[x - x0]);
    return;
  }
  // One check and one row address serve the whole span.
  auto* line = reinterpret_cast<QRgb*>(WritableAt(0, y));
  for (int x = columns.first; x < columns.last; ++x) line[x] = RgbFromColor(colors[x - x0]);
}

}  // namespace tessmo
