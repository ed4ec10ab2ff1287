#include "formats/detail/alpha_plane.h"

#include <vector>

namespace tessmo {

StripSurface AlphaInRed(const QImage& image) {
  StripSurface alpha(static_cast<std::int16_t>(image.width()), static_cast<std::int16_t>(image.height()));
  std::vector<TColor> column(static_cast<std::size_t>(image.height()));
  // Strips take columns cheaply; Qt gives rows. Gather one column at a time.
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      column[static_cast<std::size_t>(y)] = MakeColor(0, 0, qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]));
    }
    alpha.WriteColumn(x, 0, image.height(), column.data());
  }
  return alpha;
}

}  // namespace tessmo
