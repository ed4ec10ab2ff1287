#pragma once

#include <atomic>
#include <functional>

#include <QImage>

#include "view/detail/area_taps.h"

namespace tessmo {

// The sums of one output row: red, green, blue and alpha per pixel, colours
// premultiplied by alpha, all on the 0-255 scale.
using ResampledRow = std::function<void(int row, const float* rgba)>;

// Rows of `source` (Format_RGB32, Format_ARGB32 with straight alpha or
// Format_ARGB32_Premultiplied) resampled through `columns` and `rows`: output
// row j of output_rows, handed to `done` on the thread that made it. Rows are
// shared among as many threads as the work pays for; each row is handed on
// once. Work stops early, rows left out, once `stop` is set.
void ResampleRows(const QImage& source, const AxisTaps& columns, const AxisTaps& rows, const ResampledRow& done,
                  const std::atomic<bool>* stop = nullptr);

// Runs `row` for rows 0 .. count - 1, each once, on as many threads as `cost`
// (the pixels read in all) pays for; stops handing out rows once `stop` is set.
void ForEachRow(int count, long long cost, const std::function<void(int row)>& row,
                const std::atomic<bool>* stop = nullptr);

}  // namespace tessmo
