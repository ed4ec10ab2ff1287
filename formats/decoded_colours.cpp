/*
 * Presents a picture's samples as packed 8-bit colours, converting them each time they are asked
 * for. Pixel is a ReadRow of one, so both share a single conversion, while SetPixel throws.
 */
#include "formats/decoded_colours.h"

#include <stdexcept>

#include "formats/detail/pixel_rows.h"

namespace tessmo {

TColor DecodedColours::Pixel(int x, int y) const {
  if (!Contains(x, y)) return kOutsideColor;
  TColor color = 0;
  ReadRow(x, y, 1, &color);
  return color;
}

void DecodedColours::SetPixel(int, int, TColor) { throw std::logic_error("DecodedColours is never written"); }

void DecodedColours::ReadRow(int x0, int y, int count, TColor* out) const {
  const InsideSpan span = SpanInside(x0, y, count, Width(), Height());
  FillOutside(x0, count, span, out);
  if (span.first == span.last) return;
  // With x0 at -2 and a span starting at 0, this is out + 2.
  TColor* inside = out + (span.first - x0);
  const auto put = [inside](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t) { inside[x] = MakeColor(b, g, r); };
  // Counted in samples, not bytes, so it suits either row pointer.
  const std::size_t first = static_cast<std::size_t>(span.first) * static_cast<std::size_t>(picture_.Channels());
  if (picture_.Depth() == 16) {
    EachPixel8(picture_.Row16(y) + first, picture_.Layout(), span.last - span.first, put);
  } else {
    EachPixel8(picture_.Row(y) + first, picture_.Layout(), span.last - span.first, put);
  }
}

}  // namespace tessmo
