#include "view/detail/view_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "view/detail/area_taps.h"
#include "view/detail/periodic_resample.h"
#include "view/detail/reduced_levels.h"

namespace tessmo {

namespace {

// Below this zoom a view may read the reduced levels instead of the picture.
constexpr double kLevelsBelow = 1.0 / 4;
// A pixel taken from far across a large picture misses the caches: it costs
// as much as this many taps read in a row.
constexpr long long kScatteredReadTaps = 16;

struct Span {
  int first;
  int last;
};

// The target pixels of one axis whose centres lie on content [0, extent).
Span CentresInside(double origin, double zoom, double extent, int size) {
  const auto bound = [size](double at) { return static_cast<int>(std::clamp(at, 0.0, static_cast<double>(size))); };
  return {bound(std::ceil(-origin * zoom - 0.5)), bound(std::ceil((extent - origin) * zoom - 0.5))};
}

int OverBackground(float premultiplied, float alpha, int background) {
  const float shown = premultiplied + static_cast<float>(background) * (255.0f - alpha) / 255.0f;
  return static_cast<int>(std::lround(std::clamp(shown, 0.0f, 255.0f)));
}

// A picture pixel as shown: opaque as it is, straight alpha over the background.
QRgb Shown(QRgb pixel, bool opaque, QRgb background) {
  if (opaque) return pixel | 0xFF000000u;
  const int a = qAlpha(pixel);
  const auto mix = [a](int c, int b) { return (c * a + b * (255 - a) + 127) / 255; };
  return qRgb(mix(qRed(pixel), qRed(background)), mix(qGreen(pixel), qGreen(background)),
              mix(qBlue(pixel), qBlue(background)));
}

}  // namespace

void RenderView(const QImage& picture, const ReducedLevels* levels, const ViewMapping& mapping, QImage& target,
                QRgb background, double direct_reads) {
  target.fill(background);
  if (picture.isNull() || mapping.copies < 1) return;
  const int w = picture.width();
  const int h = picture.height();
  const double zoom = mapping.zoom;
  const Span columns = CentresInside(mapping.origin.x(), zoom, static_cast<double>(mapping.copies) * w, target.width());
  const Span rows = CentresInside(mapping.origin.y(), zoom, static_cast<double>(mapping.copies) * h, target.height());
  const int count_x = columns.last - columns.first;
  const int count_y = rows.last - rows.first;
  if (count_x <= 0 || count_y <= 0) return;

  // The picture coordinates of the first pixel's top-left corner, and a pixel's size there.
  const double step = 1.0 / zoom;
  const double start_x = mapping.origin.x() + mapping.roll.x() + columns.first * step;
  const double start_y = mapping.origin.y() + mapping.roll.y() + rows.first * step;
  std::uint8_t* bits = target.bits();
  const qsizetype line_bytes = target.bytesPerLine();
  const auto target_line = [&](int j) {
    return reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(rows.first + j) * line_bytes) + columns.first;
  };

  // A level where a view pixel covers two of its pixels or more shows little of the level's own grid.
  const bool cheap = static_cast<double>(count_x) * count_y * (step + 1) * (step + 1) <= direct_reads;
  const QImage* level = nullptr;
  if (zoom < kLevelsBelow && !cheap && levels != nullptr) {
    level = levels->For(2 * zoom);
    if (level == nullptr) level = levels->For(zoom);
  }
  if (zoom >= 1.0 || (zoom < kLevelsBelow && !cheap && level == nullptr)) {
    const AxisTaps xs = NearestTaps(start_x, step, count_x, w);
    const AxisTaps ys = NearestTaps(start_y, step, count_y, h);
    const bool opaque = !picture.hasAlphaChannel();
    ForEachRow(count_y, static_cast<long long>(count_x) * count_y * kScatteredReadTaps, [&](int j) {
      const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(ys.index[static_cast<std::size_t>(j)]));
      QRgb* out = target_line(j);
      for (int i = 0; i < count_x; ++i) out[i] = Shown(line[xs.index[static_cast<std::size_t>(i)]], opaque, background);
    });
    return;
  }

  const QImage& source = level != nullptr ? *level : picture;
  const double scale_x = static_cast<double>(source.width()) / w;
  const double scale_y = static_cast<double>(source.height()) / h;
  const AxisTaps xs = AreaTaps(start_x * scale_x, step * scale_x, count_x, source.width());
  const AxisTaps ys = AreaTaps(start_y * scale_y, step * scale_y, count_y, source.height());
  ResampleRows(source, xs, ys, [&](int j, const float* rgba) {
    QRgb* out = target_line(j);
    for (int i = 0; i < count_x; ++i, rgba += 4) {
      out[i] = qRgb(OverBackground(rgba[0], rgba[3], qRed(background)), OverBackground(rgba[1], rgba[3], qGreen(background)),
                    OverBackground(rgba[2], rgba[3], qBlue(background)));
    }
  });
}

}  // namespace tessmo
