/*
 * Builds a chain of ever smaller copies of a picture, each resampled from the one before it, and
 * picks one of them for a zoom. The chain ends once both sides are down to one pixel, and a stop
 * set on the way discards all of it. The result remembers the picture's key and size, by which
 * callers match it and scales are reckoned.
 */
#include "view/detail/reduced_levels.h"

#include <cmath>
#include <cstdint>

#include "picture/out_of_memory.h"
#include "view/detail/periodic_resample.h"

namespace tessmo {

namespace {

// Rounds up, so no side falls below 1: a side of 5 at level 2 gives (5 + 3) >> 2 = 2.
int Reduced(int side, int level) { return (side + (1 << level) - 1) >> level; }

// `from` resampled to `size`, one period onto one period.
QImage ReducedTo(const QImage& from, QSize size, const std::atomic<bool>* stop) {
  QImage level(size, QImage::Format_ARGB32_Premultiplied);
  if (level.isNull()) RaiseOutOfMemory();
  // Taken once: every thread writes rows of its own.
  std::uint8_t* bits = level.bits();
  const qsizetype line_bytes = level.bytesPerLine();
  ResampleRows(
      from, PeriodTaps(from.width(), size.width()), PeriodTaps(from.height(), size.height()),
      [&](int row, const float* rgba) {
        auto* line = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(row) * line_bytes);
        for (int x = 0; x < size.width(); ++x, rgba += 4) {
          line[x] = qRgba(static_cast<int>(std::lround(rgba[0])), static_cast<int>(std::lround(rgba[1])),
                          static_cast<int>(std::lround(rgba[2])), static_cast<int>(std::lround(rgba[3])));
        }
      },
      stop);
  return level;
}

}  // namespace

std::shared_ptr<const ReducedLevels> ReducedLevels::Make(const QImage& picture, const std::atomic<bool>* stop) {
  std::vector<QImage> levels;
  for (int level = kFirstLevel; Reduced(picture.width(), level - 1) > 1 || Reduced(picture.height(), level - 1) > 1;
       ++level) {
    const QSize size(Reduced(picture.width(), level), Reduced(picture.height(), level));
    QImage reduced = ReducedTo(levels.empty() ? picture : levels.back(), size, stop);
    // Looked at before the level is kept, as its rows may be unfinished.
    if (stop != nullptr && stop->load()) return nullptr;
    levels.push_back(std::move(reduced));
  }
  if (levels.empty()) return nullptr;
  return std::shared_ptr<const ReducedLevels>(new ReducedLevels(picture.cacheKey(), std::move(levels), picture.size()));
}

const QImage* ReducedLevels::For(double scale) const {
  const QImage* chosen = nullptr;
  for (const QImage& level : levels_) {
    // Sizes only shrink along the list, so the first level too small ends the search: 1000 pixels
    // at scale 0.1 need 100, which 125 meets and 63 does not.
    if (level.width() < scale * picture_.width() || level.height() < scale * picture_.height()) break;
    chosen = &level;
  }
  return chosen;
}

}  // namespace tessmo
