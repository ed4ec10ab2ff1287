#include "platform/image_canvas.h"

#include <QMetaObject>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/detail/shared_copy.h"
#include "platform/image_control.h"
#include "tile/pixel_memory.h"

namespace tessmo {

namespace {

// 0xAARRGGBB to 0x00BBGGRR: red and blue change places, alpha goes.
void ColorsFromRgb(const QRgb* from, int count, TColor* to) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i green = _mm_set1_epi32(0xFF00);
  for (; i + 4 <= count; i += 4) {
    const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i blue = _mm_slli_epi32(_mm_and_si128(rgb, low), 16);
    const __m128i red = _mm_and_si128(_mm_srli_epi32(rgb, 16), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(_mm_or_si128(blue, red), _mm_and_si128(rgb, green)));
  }
#endif
  for (; i < count; ++i) to[i] = ColorFromRgb(from[i]);
}

}  // namespace

ImageCanvas::ImageCanvas(ImageControl& control) : control_(control) {}

std::int16_t ImageCanvas::Width() const { return static_cast<std::int16_t>(control_.CellSize().width()); }

std::int16_t ImageCanvas::Height() const { return static_cast<std::int16_t>(control_.CellSize().height()); }

TColor ImageCanvas::Pixel(int x, int y) const { return Surface().Pixel(x, y); }

void ImageCanvas::SetPixel(int x, int y, TColor color) {
  Surface().SetPixel(x, y, color);
  // An outside write changes nothing, and its rectangle could overflow.
  if (x >= 0 && y >= 0 && x < Width() && y < Height()) MarkChanged(QRect(x, y, 1, 1));
}

// The sweep reads its source in row pieces from all its threads: straight
// from the bitmap, four pixels at a time where the processor allows.
void ImageCanvas::ReadRow(int x0, int y, int count, TColor* out) const {
  const BitmapSurface& surface = Surface();
  const InsideSpan span = SpanInside(x0, y, count, surface.Width(), surface.Height());
  FillOutside(x0, count, span, out);
  if (span.last == span.first) return;
  const auto* line = reinterpret_cast<const QRgb*>(control_.CurrentPicture().Shown().constScanLine(y));
  ColorsFromRgb(line + span.first, span.last - span.first, out + (span.first - x0));
}

void ImageCanvas::PrefetchRow(int x0, int y, int count) const {
  const BitmapSurface& surface = Surface();
  const InsideSpan span = SpanInside(x0, y, count, surface.Width(), surface.Height());
  if (span.last == span.first) return;
  const auto* line = reinterpret_cast<const char*>(control_.CurrentPicture().Shown().constScanLine(y));
  constexpr int kLinePixels = kCacheLine / sizeof(QRgb);
  for (int x = span.first; x < span.last; x += kLinePixels) __builtin_prefetch(line + x * sizeof(QRgb));
  __builtin_prefetch(line + (span.last - 1) * sizeof(QRgb));
}

// The sweep hands over a column at a time: one changed area for all of it.
void ImageCanvas::WriteColumn(int x, int y0, int count, const TColor* colors) {
  BitmapSurface& surface = Surface();
  surface.WriteColumn(x, y0, count, colors);
  const InsideSpan rows = SpanInside(y0, x, count, surface.Height(), surface.Width());
  if (rows.last > rows.first) MarkChanged(QRect(x, rows.first, 1, rows.last - rows.first));
}

void ImageCanvas::CopyRect(const PixelRect& target, ImageCanvas& from, const PixelRect& source) {
  // The target's bitmap comes first, as it would for any copy onto a canvas:
  // a copy from a picture that is not a bitmap still leaves a white target.
  Surface();
  const QImage& source_image = from.Image();
  const PixelRect cell_target = control_.IntoCell(target);
  CopyImageRect(control_.CellBitmap(), cell_target, source_image, source);
  MarkChanged(QRect(QPoint(cell_target.left, cell_target.top), QPoint(cell_target.right - 1, cell_target.bottom - 1)));
}

const QImage& ImageCanvas::Image() {
  Surface();
  return control_.CurrentPicture().Bitmap();
}

BitmapSurface& ImageCanvas::Surface() const {
  if (!surface_) surface_.emplace(control_.CellBitmap());
  return *surface_;
}

void ImageCanvas::Forget() { surface_.reset(); }

void ImageCanvas::MarkChanged(const QRect& area) {
  changed_ |= area;
  if (handover_queued_) return;
  // Pixels written without an Update still show at the next repaint.
  handover_queued_ = true;
  QMetaObject::invokeMethod(
      &control_,
      [this] {
        handover_queued_ = false;
        HandOverChanges(Repaint::kLater);
      },
      Qt::QueuedConnection);
}

void ImageCanvas::HandOverChanges(Repaint when) {
  if (changed_.isEmpty()) return;
  control_.RepaintCellArea(changed_, when);
  changed_ = QRect();
}

}  // namespace tessmo
