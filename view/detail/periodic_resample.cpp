/*
 * Filters a 32-bit image through separate taps for columns and rows, sharing the output rows among
 * threads. ResampleRows picks the pixel kind once and has ForEachRow run Row for each output row,
 * then passes the sums to the caller's callback. Threads take bands from one shared counter, so
 * rows can finish in any order and the callback can run on several threads at once.
 */
#include "view/detail/periodic_resample.h"

#include <algorithm>
#include <vector>

#include "tile/sweep_options.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// Rows are handed out in bands of this many; a thread more only for each
// this many taps read, below which starting it costs more than it saves.
constexpr int kBandRows = 8;
constexpr long long kTapsPerThread = 1 << 20;

struct Rgba {
  float r, g, b, a;
};

enum class Kind { kOpaque, kStraight, kPremultiplied };

template <Kind kind>
Rgba Channels(QRgb pixel) {
  // The top byte of an opaque format is ignored: whatever it holds, the pixel counts as 255.
  const float a = kind == Kind::kOpaque ? 255.0f : static_cast<float>(qAlpha(pixel));
  // Straight colours are scaled by alpha before they are summed, so clear pixels add no colour:
  // red 200 at alpha 51 counts as 40.
  const float scale = kind == Kind::kStraight ? a / 255.0f : 1.0f;
  return {static_cast<float>(qRed(pixel)) * scale, static_cast<float>(qGreen(pixel)) * scale,
          static_cast<float>(qBlue(pixel)) * scale, a};
}

template <Kind kind>
void Row(const QImage& source, const AxisTaps& columns, const AxisTaps& rows, int j, std::vector<float>& sums) {
  const int count = columns.Count();
  std::fill(sums.begin(), sums.end(), 0.0f);
  for (int t = rows.first[static_cast<std::size_t>(j)]; t < rows.first[static_cast<std::size_t>(j) + 1]; ++t) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(rows.index[static_cast<std::size_t>(t)]));
    const float wy = rows.weight[static_cast<std::size_t>(t)];
    for (int i = 0; i < count; ++i) {
      Rgba h{0, 0, 0, 0};
      for (int u = columns.first[static_cast<std::size_t>(i)]; u < columns.first[static_cast<std::size_t>(i) + 1]; ++u) {
        const Rgba c = Channels<kind>(line[columns.index[static_cast<std::size_t>(u)]]);
        const float wx = columns.weight[static_cast<std::size_t>(u)];
        h.r += wx * c.r, h.g += wx * c.g, h.b += wx * c.b, h.a += wx * c.a;
      }
      float* at = &sums[4 * static_cast<std::size_t>(i)];
      at[0] += wy * h.r, at[1] += wy * h.g, at[2] += wy * h.b, at[3] += wy * h.a;
    }
  }
}

Kind KindOf(const QImage& source) {
  if (source.format() == QImage::Format_ARGB32) return Kind::kStraight;
  if (source.format() == QImage::Format_ARGB32_Premultiplied) return Kind::kPremultiplied;
  return Kind::kOpaque;
}

}  // namespace

void ForEachRow(int count, long long cost, const std::function<void(int row)>& row, const std::atomic<bool>* stop) {
  if (count <= 0) return;
  std::atomic<int> next_band{0};
  const auto work = [&] {
    for (;;) {
      // Checked between bands, so each thread may still finish the up to eight rows it holds.
      if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
      // With 20 rows the bands start at 0, 8 and 16, and the last one ends at row 19; a thread
      // that draws 24 returns.
      const int first = kBandRows * next_band.fetch_add(1);
      if (first >= count) return;
      for (int j = first; j < std::min(count, first + kBandRows); ++j) row(j);
    }
  };
  const long long bands = (count + kBandRows - 1) / kBandRows;
  const long long useful = std::min<long long>(bands, DefaultThreadCount());
  // One thread for each full 1 << 20 of cost, at least one and no more than there are bands: a
  // cost of 5 << 20 over 20 rows asks for 3 threads if DefaultThreadCount() allows that many.
  RunOnThreads(static_cast<int>(std::clamp<long long>(cost / kTapsPerThread, 1, useful)), work);
}

void ResampleRows(const QImage& source, const AxisTaps& columns, const AxisTaps& rows, const ResampledRow& done,
                  const std::atomic<bool>* stop) {
  if (columns.Count() <= 0) return;
  const Kind kind = KindOf(source);
  const long long taps = static_cast<long long>(columns.index.size()) * static_cast<long long>(rows.index.size());
  ForEachRow(
      rows.Count(), taps,
      [&](int j) {
        // Local to the call, so threads share no sums; the pointer given to done is valid only
        // until done returns.
        std::vector<float> sums(4 * static_cast<std::size_t>(columns.Count()));
        switch (kind) {
          case Kind::kOpaque: Row<Kind::kOpaque>(source, columns, rows, j, sums); break;
          case Kind::kStraight: Row<Kind::kStraight>(source, columns, rows, j, sums); break;
          case Kind::kPremultiplied: Row<Kind::kPremultiplied>(source, columns, rows, j, sums); break;
        }
        done(j, sums.data());
      },
      stop);
}

}  // namespace tessmo
