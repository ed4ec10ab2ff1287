/*
 * Formats the figures of a tile or a measured picture as one line, either plain text or a JSON
 * object put together from strings. File names pass through JsonString, so a quote or control
 * character in them keeps the object valid, and ratios pass through JsonRatio, which finds a JSON
 * form for those without a number. The line is returned, not printed.
 */
#include "batch/detail/seam_report.h"

#include <cstdio>

namespace tessmo {

namespace {

// A ratio as printed; "inf" is no JSON number, so it goes as a string.
std::string JsonRatio(const SeamRatio& ratio) {
  return ratio.Infinite() ? JsonString(ratio.Text()) : ratio.Text();
}

// A figure without a divisor is null.
std::string JsonRatio(const FigureRatio& ratio) { return ratio.Absent() ? "null" : ratio.Text(); }

// One template serves both kinds of ratio; overloading picks the JsonRatio that knows how each
// shows a missing number.
template <class Ratio>
std::string JsonPair(const Ratio& before, const Ratio& after) {
  return "[" + JsonRatio(before) + ", " + JsonRatio(after) + "]";
}

std::string JsonSize(int width, int height) {
  return "\"width\": " + std::to_string(width) + ", \"height\": " + std::to_string(height);
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
    // characters. As unsigned they are copied unchanged, which keeps UTF-8 names whole.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

std::string TileReportLine(const TileJob& job, const TileOptions& options, const MadeTile& tile, ReportStyle style) {
  const TileFigures& figures = tile.figures;
  if (style == ReportStyle::Json) {
    const SeamMeasure& before = figures.source.seams;
    // The options hold a coefficient even for a method that ignores it; null avoids reporting a
    // number that had no effect.
    const std::string coefficient =
        TakesCoefficient(options.method.method) ? std::to_string(options.coefficient) : std::string("null");
    return "{\"input\": " + JsonString(job.input) + ", \"output\": " + JsonString(job.output) + ", " +
           JsonSize(tile.width, tile.height) + ", \"seam_x\": " + JsonPair(before.x, figures.seams.x) +
           ", \"seam_y\": " + JsonPair(before.y, figures.seams.y) + ", \"detail\": " + JsonRatio(figures.detail) +
           ", \"edges\": " + JsonPair(figures.EdgesBefore(), figures.edges) + ", \"method\": " +
           JsonString(MethodWord(options.method.method)) + ", \"axis\": " + JsonString(AxisWord(options.method.axis)) +
           ", \"depth\": " + std::to_string(tile.depth) + ", \"coefficient\": " + coefficient + "}\n";
  }
  return job.input + ": " + FiguresText(figures) + "\n";
}

std::string MeasureReportLine(const std::string& input, const MeasuredPicture& picture, ReportStyle style) {
  const SourceFigures& figures = picture.figures;
  if (style == ReportStyle::Json) {
    return "{\"input\": " + JsonString(input) + ", " + JsonSize(picture.width, picture.height) +
           ", \"seam_x\": " + JsonRatio(figures.seams.x) + ", \"seam_y\": " + JsonRatio(figures.seams.y) +
           ", \"edges\": " + JsonRatio(figures.edges.Before()) + "}\n";
  }
  return input + ": " + FiguresText(figures) + "\n";
}

}  // namespace tessmo
