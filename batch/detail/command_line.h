#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/tile_format.h"
#include "methods/tile_method.h"
#include "tile/sweep_options.h"

namespace tessmo {

// "-" as an INPUT or OUTPUT: standard input or output.
inline constexpr const char* kStandardStream = "-";

// The samples' depth of a tile written: the source's where the method and
// the output keep it (else 8), or 8 or 16 whatever the source has.
enum class DepthChoice { kSource, kEight, kSixteen };

struct TileOptions {
  std::int32_t coefficient = 20;  // the window's initial value; the blends' only
  int threads = DefaultThreadCount();
  MethodChoice method;
  DepthChoice depth = DepthChoice::kSource;
};

enum class CommandAction { Run, Measure, Help, Version };
enum class ReportStyle { None, Text, Json };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  TileOptions options;
  std::vector<std::string> inputs;
  // `-o PATTERN`; without it the last operand is the one OUTPUT.
  std::optional<std::string> pattern;
  std::string output;
  std::optional<TileFormat> stream_format;  // --format, for "-" as OUTPUT
  ReportStyle report = ReportStyle::None;
};

// Raised for anything the command line does not allow; main() exits 2 with it.
struct UsageError {
  std::string message;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace tessmo
