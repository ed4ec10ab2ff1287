#pragma once

#include <string>
#include <vector>

#include "batch/detail/command_line.h"
#include "formats/tile_format.h"

namespace tessmo {

struct TileJob {
  std::string input;
  std::string output;
  TileFormat format;
};

// Every tile the command line asks for, in the order of its inputs, with the
// format each is written in. Raises UsageError, before any work, for an
// output whose extension names no format, for --depth 16 into a format of
// 8 bits, for two inputs that would write the same output, and for an
// output that is the same file as any input (by device and inode, so
// through any path or link).
std::vector<TileJob> PlanTileJobs(const CommandLine& line);

// The bits a channel of the tile `options` make of a picture of
// `source_depth` bits into `format`: as asked, or for `source` the
// picture's own where the method and the format keep 16 bits, else 8.
int TileDepth(const TileOptions& options, TileFormat format, int source_depth);

// PATTERN with every "%s" replaced by the input's name without its folder
// and extension; "stdin" stands for "-".
std::string OutputFor(const std::string& pattern, const std::string& input);

}  // namespace tessmo
