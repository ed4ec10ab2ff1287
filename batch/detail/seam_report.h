#pragma once

#include <string>

#include "batch/detail/command_line.h"
#include "batch/detail/tile_pipeline.h"

namespace tessmo {

// One line, newline included, for a tile made from job.input with
// `options`: "INPUT: seam x 3.41 -> 1.02, y 2.95 -> 0.98, detail 0.99,
// edges 1.25 -> 0.97", or a JSON object that also gives the method, the
// axis, the depth and the coefficient (null where the method takes none).
std::string TileReportLine(const TileJob& job, const TileOptions& options, const MadeTile& tile, ReportStyle style);

// One line for a picture measured alone: "FILE: seam x 3.41, y 2.95,
// edges 1.25", or JSON.
std::string MeasureReportLine(const std::string& input, const MeasuredPicture& picture, ReportStyle style);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace tessmo
