/*
 * Pairs each input with an output name and a tile format, and throws UsageError at the first input
 * that breaks a rule. The list is returned only once every input has passed, so a refused command
 * line yields no jobs at all.
 */
#include "batch/tile_jobs.h"

#include <filesystem>
#include <map>

#include "formats/format_error.h"

namespace tessmo {

namespace {

constexpr const char* kStemMark = "%s";
constexpr const char* kStandardInputStem = "stdin";

TileFormat FormatFor(const CommandLine& line, const std::string& output) {
  if (output == kStandardStream) return line.stream_format.value_or(TileFormat::Bmp);
  if (line.stream_format) throw UsageError{"--format is for a tile written to standard output ('-') only"};
  try {
    return TileFormatOfName(output);
  } catch (const EUnknownTileFormat& error) {
    throw UsageError{error.Message()};
  }
}

// Names that reach the same file through "." or ".." compare equal.
std::string SameFileKey(const std::string& output) {
  if (output == kStandardStream) return output;
  // Worked out on the text of the path, so the output need not exist yet, and symbolic links are
  // not followed.
  return std::filesystem::absolute(output).lexically_normal().string();
}

}  // namespace

std::string OutputFor(const std::string& pattern, const std::string& input) {
  const std::string stem = input == kStandardStream ? kStandardInputStem : NameStem(input);
  std::string output = pattern;
  // The search resumes after the inserted stem, so a stem that itself holds the mark is not
  // expanded again: "%s_t.bmp" with stem "a%s" gives "a%s_t.bmp".
  for (std::size_t at = output.find(kStemMark); at != std::string::npos; at = output.find(kStemMark, at + stem.size())) {
    output.replace(at, 2, stem);
  }
  return output;
}

std::vector<TileJob> PlanTileJobs(const CommandLine& line) {
  std::vector<TileJob> jobs;
  std::map<std::string, std::string> input_of;  // by output
  for (const std::string& input : line.inputs) {
    const std::string output = line.pattern ? OutputFor(*line.pattern, input) : line.output;
    if (output == kStandardStream && line.report != ReportStyle::None) {
      throw UsageError{"--report and a tile on standard output ('-') cannot share it"};
    }
    // emplace keeps an entry already there, so on a clash `earlier` still holds the first input
    // for the message. Two tiles for standard output clash too, both under the key "-".
    const auto [earlier, fresh] = input_of.emplace(SameFileKey(output), input);
    if (!fresh) {
      throw UsageError{"'" + earlier->second + "' and '" + input + "' would both be written to '" + output + "'"};
    }
    jobs.push_back({input, output, FormatFor(line, output)});
  }
  return jobs;
}

}  // namespace tessmo
