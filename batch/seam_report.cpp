/*
 * Builds the one-line seam reports, as plain text or as a JSON object, and returns them as strings
 * for the caller to print. Both report functions take a ratio's digits from its own Text(), and in
 * JSON pass file names through JsonString, so a quote or newline in a name cannot break the line.
 */
#include "batch/seam_report.h"

#include <cstdio>

namespace tessmo {

namespace {

// A ratio as printed; "inf" is no JSON number, so it goes as a string.
std::string JsonRatio(const SeamRatio& ratio) {
  return ratio.Infinite() ? JsonString(ratio.Text()) : ratio.Text();
}

std::string JsonSize(const PictureSeams& picture) {
  return "\"width\": " + std::to_string(picture.width) + ", \"height\": " + std::to_string(picture.height);
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the control-character
    // test below; as unsigned it is 195 and is copied unchanged.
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

std::string TileReportLine(const TileJob& job, const TileFigures& figures, ReportStyle style) {
  const SeamMeasure& before = figures.before.seams;
  const SeamMeasure& after = figures.after;
  if (style == ReportStyle::Json) {
    // In each seam pair the picture read comes first, its tile second.
    return "{\"input\": " + JsonString(job.input) + ", \"output\": " + JsonString(job.output) + ", " +
           JsonSize(figures.before) + ", \"seam_x\": [" + JsonRatio(before.x) + ", " + JsonRatio(after.x) +
           "], \"seam_y\": [" + JsonRatio(before.y) + ", " + JsonRatio(after.y) + "]}\n";
  }
  return job.input + ": seam x " + before.x.Text() + " -> " + after.x.Text() + ", y " + before.y.Text() + " -> " +
         after.y.Text() + "\n";
}

std::string MeasureReportLine(const std::string& input, const PictureSeams& picture, ReportStyle style) {
  if (style == ReportStyle::Json) {
    return "{\"input\": " + JsonString(input) + ", " + JsonSize(picture) + ", \"seam_x\": " + JsonRatio(picture.seams.x) +
           ", \"seam_y\": " + JsonRatio(picture.seams.y) + "}\n";
  }
  return input + ": seam x " + picture.seams.x.Text() + ", y " + picture.seams.y.Text() + "\n";
}

}  // namespace tessmo
