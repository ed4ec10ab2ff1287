/*
 * Copies a decoded picture into a QImage of 32-bit pixels, choosing the format by whether the
 * picture is opaque, and frees source rows as it goes.
 */
#include "formats/detail/shown_image.h"

#include <algorithm>

#include "formats/detail/pixel_rows.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {
constexpr int kBandRows = 64;
}

QImage ToShownImage(DecodedPicture picture) {
  const bool opaque = picture.Opaque();
  QImage image(picture.Width(), picture.Height(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
  if (image.isNull()) RaiseOutOfMemory();
  for (int first = 0; first < picture.Height(); first += kBandRows) {
    const int count = std::min(kBandRows, picture.Height() - first);
    for (int y = first; y < first + count; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      EachPixel8(picture, y, [line](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { line[x] = qRgba(r, g, b, a); });
    }
    // These rows are not read again, so source and image are never both held whole.
    picture.ReleaseRows(first, count);
  }
  return image;
}

}  // namespace tessmo
