#include "view/detail/image_planes.h"

#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "picture/graphic_error.h"

namespace tessmo {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// 0xAARRGGBB and 0x00BBGGRR hold red and blue the other way round.
inline std::uint32_t SwappedRedAndBlue(std::uint32_t c) { return (c & 0xFF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu); }

// `count` pixels swapped, on whole words, from and to rows that do not
// overlap, so that the loop compiles to vector code: the sweep reads every
// pixel through here.
void SwapRedAndBlue(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count) {
  for (int i = 0; i < count; ++i) to[i] = SwappedRedAndBlue(from[i]);
}

// The same made opaque, written past the caches: a tile is written once and
// read much later, and a store that first fetches the line it fills would
// read the whole tile from memory for nothing. Four pixels a store where the
// row allows; visible to other threads once this returns.
void StoreOpaque(const std::uint32_t* from, std::uint32_t* to, int count) {
#if defined(__SSE2__)
  constexpr std::uintptr_t kVectorAlign = 16;
  int i = 0;
  const auto one = [&](int at) {
    _mm_stream_si32(reinterpret_cast<int*>(to + at), static_cast<int>(kOpaque | SwappedRedAndBlue(from[at])));
  };
  for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % kVectorAlign != 0; ++i) one(i);
  const __m128i green = _mm_set1_epi32(0x0000FF00);
  const __m128i low = _mm_set1_epi32(0x000000FF);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
  for (; i + 4 <= count; i += 4) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i swapped = _mm_or_si128(_mm_or_si128(_mm_and_si128(c, green), opaque),
                                         _mm_or_si128(_mm_slli_epi32(_mm_and_si128(c, low), 16),
                                                      _mm_and_si128(_mm_srli_epi32(c, 16), low)));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), swapped);
  }
  for (; i < count; ++i) one(i);
  _mm_sfence();
#else
  for (int i = 0; i < count; ++i) to[i] = kOpaque | SwappedRedAndBlue(from[i]);
#endif
}

void AlphaOf(const std::uint32_t* __restrict from, std::uint32_t* __restrict to, int count) {
  for (int i = 0; i < count; ++i) to[i] = from[i] >> 24;
}

}  // namespace

ImagePlane::ImagePlane(const QImage& image, std::uint8_t* writable, Channel channel)
    : bits_(image.constBits()),
      writable_(writable),
      line_(image.bytesPerLine()),
      width_(static_cast<std::int16_t>(image.width())),
      height_(static_cast<std::int16_t>(image.height())),
      channel_(channel) {
  CheckPictureSides(image.width(), image.height());
  if (image.depth() != 32) throw std::invalid_argument("ImagePlane needs 32-bit pixels");
}

ImagePlane ImagePlane::Reading(const QImage& image, Channel channel) { return ImagePlane(image, nullptr, channel); }

ImagePlane ImagePlane::Writing(QImage& image, Channel channel) {
  std::uint8_t* bits = image.bits();
  return ImagePlane(image, bits, channel);
}

std::uint8_t* ImagePlane::WritableAt(int x, int y) const {
  if (writable_ == nullptr) throw std::logic_error("ImagePlane written through a plane that only reads");
  return writable_ + static_cast<qsizetype>(y) * line_ + static_cast<qsizetype>(x) * 4;
}

void ImagePlane::Write(int x, int y, TColor color) const {
  std::uint8_t* at = WritableAt(x, y);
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
  if (channel_ == Channel::kAlphaInRed) {
    AlphaOf(Line(y) + span.first, out + (span.first - x0), span.last - span.first);
  } else {
    SwapRedAndBlue(Line(y) + span.first, out + (span.first - x0), span.last - span.first);
  }
}

void ImagePlane::PrefetchRow(int x0, int y, int count) const {
  const InsideSpan span = SpanInside(x0, y, count, width_, height_);
  constexpr int kLinePixels = 16;  // 64 bytes
  for (int x = span.first; x < span.last; x += kLinePixels) __builtin_prefetch(Line(y) + x);
}

void ImagePlane::WriteColumn(int x, int y0, int count, const TColor* colors) {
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
  StoreOpaque(colors + (columns.first - x0), reinterpret_cast<QRgb*>(WritableAt(columns.first, y)),
              columns.last - columns.first);
}

}  // namespace tessmo
