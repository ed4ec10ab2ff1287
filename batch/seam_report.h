#pragma once

#include <string>

#include "batch/command_line.h"
#include "batch/tile_pipeline.h"

namespace tessmo {

// One line, newline included, for a tile made from job.input:
// "INPUT: seam x 3.41 -> 1.02, y 2.95 -> 0.98", or a JSON object.
std::string TileReportLine(const TileJob& job, const TileFigures& figures, ReportStyle style);

// One line for a picture measured alone: "FILE: seam x 3.41, y 2.95", or JSON.
std::string MeasureReportLine(const std::string& input, const PictureSeams& picture, ReportStyle style);

// `text` as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace tessmo
