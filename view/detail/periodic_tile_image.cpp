/*
 * Copies the picture's channels into one interleaved 8-bit buffer, has MakePeriodicTile read and
 * write that buffer, and packs the result into a new image of the same size and format.
 * Format_ARGB32 gets four samples a pixel; any other format gets three and comes out with alpha
 * 255.
 */
#include "view/detail/periodic_tile_image.h"

#include <memory>
#include <new>

#include "picture/out_of_memory.h"

namespace tessmo {

QImage PeriodicTileOfImage(const QImage& source, const PeriodicOptions& options) {
  const bool alpha = source.format() == QImage::Format_ARGB32;
  const int channels = alpha ? 4 : 3;
  const int width = source.width();
  const int height = source.height();
  // Widened before multiplying, since the product can exceed an int.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(channels);
  // Left unset: every sample is written before it is read.
  std::unique_ptr<std::byte[]> samples(new (std::nothrow) std::byte[count]);
  QImage tile(source.size(), source.format());
  // Both allocations are checked together, before any pixel is copied.
  if (!samples || tile.isNull()) RaiseOutOfMemory();

  std::byte* at = samples.get();
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      *at++ = static_cast<std::byte>(qRed(line[x]));
      *at++ = static_cast<std::byte>(qGreen(line[x]));
      *at++ = static_cast<std::byte>(qBlue(line[x]));
      if (alpha) *at++ = static_cast<std::byte>(qAlpha(line[x]));
    }
  }
  // Over the samples themselves: one picture's samples besides the tile.
  const SampleView view{width, height, channels, 8, {samples.get(), count}};
  // Only running out of memory is translated; anything else, such as a stop raised by
  // options.progress, passes through, and the buffer is freed on the way out.
  try {
    MakePeriodicTile(view, view, options);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }

  at = samples.get();
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
    for (int x = 0; x < width; ++x, at += channels) {
      const auto sample = [at](int c) { return std::to_integer<int>(at[c]); };
      line[x] = qRgba(sample(0), sample(1), sample(2), alpha ? sample(3) : 0xFF);
    }
  }
  return tile;
}

}  // namespace tessmo
