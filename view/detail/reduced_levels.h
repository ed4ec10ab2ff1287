#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include <QImage>

namespace tessmo {

// A picture reduced for views below 1/4 of its size: level L (from 2 up) of
// ceil(w / 2^L) x ceil(h / 2^L) pixels, each the area average of the picture
// repeated without end, so a level is itself one period of the reduced
// repeat. Premultiplied (Format_ARGB32_Premultiplied). Level 1 is left out:
// a quarter of the picture's memory, for views that read the picture itself
// at little cost. Together the levels take a twelfth of the picture.
class ReducedLevels {
 public:
  static constexpr int kFirstLevel = 2;

  // Null when the picture is too small to need any level, or `stop` was set
  // before the levels were made.
  static std::shared_ptr<const ReducedLevels> Make(const QImage& picture, const std::atomic<bool>* stop = nullptr);

  // The cacheKey() of the picture the levels were made from.
  qint64 Key() const { return key_; }
  // The smallest level whose width and height are each at least `scale`
  // times the picture's (so a view at that zoom reads each of its pixels at
  // most once per view pixel), or null when none is that small.
  const QImage* For(double scale) const;
  const std::vector<QImage>& Levels() const { return levels_; }

 private:
  ReducedLevels(qint64 key, std::vector<QImage> levels, QSize picture)
      : key_(key), levels_(std::move(levels)), picture_(picture) {}

  qint64 key_;
  std::vector<QImage> levels_;
  QSize picture_;
};

}  // namespace tessmo
