/*
 * Plans the whole run before any tile is made: each input gets an output name and a format, and
 * conflicts end in UsageError. PlanTileJobs builds the name, then checks it against the earlier
 * outputs by normalised path and against the inputs by file identity. The two tests differ because
 * an output may not exist yet and then has no identity. TileDepth settles the depth separately, as
 * it needs the source's.
 */
#include "batch/detail/tile_jobs.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>

#include "formats/format_error.h"

namespace tessmo {

namespace {

constexpr const char* kStemMark = "%s";
constexpr const char* kStandardInputStem = "stdin";

TileFormat NamedFormat(const CommandLine& line, const std::string& output) {
  // Standard output has no extension to go by, so --format decides, with BMP as the default.
  if (output == kStandardStream) return line.stream_format.value_or(TileFormat::Bmp);
  if (line.stream_format) throw UsageError{"--format is for a tile written to standard output ('-') only"};
  try {
    return TileFormatOfName(output);
  } catch (const EUnknownTileFormat& error) {
    throw UsageError{error.Message()};
  }
}

TileFormat FormatFor(const CommandLine& line, const std::string& output) {
  const TileFormat format = NamedFormat(line, output);
  if (line.options.depth == DepthChoice::kSixteen && !HoldsSixteenBits(format)) {
    throw UsageError{"--depth 16 is for PNG and TIFF, not for '" + output + "', written as " + TileFormatWord(format)};
  }
  return format;
}

// Names that reach the same file through "." or ".." compare equal.
std::string SameFileKey(const std::string& output) {
  if (output == kStandardStream) return output;
  // Works on the text of the path alone, so the file need not exist: "a/../b.png" and "b.png" give
  // the same key.
  return std::filesystem::absolute(output).lexically_normal().string();
}

// A file that exists, as the system knows it whatever the path to it.
struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& name) {
  struct stat info {};
  // Neither standard input nor a name that stat cannot resolve has an identity.
  if (name == kStandardStream || ::stat(name.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// An output that is one of the run's inputs, through any name or link, would
// be replaced before it is read, or be the picture its own tile replaces.
void CheckNotAnInput(const std::string& output, const std::string& input_of_output, const std::vector<std::string>& inputs,
                     const std::vector<std::optional<FileIdentity>>& identities) {
  const std::optional<FileIdentity> written = IdentityOf(output);
  // An output that does not exist yet cannot be an input. Without this return, two empty optionals
  // would compare equal and a missing input or "-" would count as a match.
  if (!written) return;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (identities[i] == written) {
      throw UsageError{"'" + output + "', the output of '" + input_of_output + "', is also the input '" + inputs[i] + "'"};
    }
  }
}

}  // namespace

std::string OutputFor(const std::string& pattern, const std::string& input) {
  const std::string stem = input == kStandardStream ? kStandardInputStem : NameStem(input);
  std::string output = pattern;
  // The search goes on behind the inserted stem, so a "%s" inside an input's own name is not
  // replaced again, which would never end.
  for (std::size_t at = output.find(kStemMark); at != std::string::npos; at = output.find(kStemMark, at + stem.size())) {
    output.replace(at, 2, stem);
  }
  return output;
}

int TileDepth(const TileOptions& options, TileFormat format, int source_depth) {
  switch (options.depth) {
    case DepthChoice::kEight: return 8;
    case DepthChoice::kSixteen: return 16;
    case DepthChoice::kSource: break;
  }
  // A 16-bit picture written to a format that holds only 8 bits gives 8.
  return KeepsSixteenBits(options.method.method) && HoldsSixteenBits(format) ? source_depth : 8;
}

std::vector<TileJob> PlanTileJobs(const CommandLine& line) {
  std::vector<TileJob> jobs;
  std::map<std::string, std::string> input_of;  // by output
  std::vector<std::optional<FileIdentity>> identities;
  // Looked up once for all inputs, since each output is compared with every one of them, including
  // those later in the list.
  for (const std::string& input : line.inputs) identities.push_back(IdentityOf(input));
  for (const std::string& input : line.inputs) {
    const std::string output = line.pattern ? OutputFor(*line.pattern, input) : line.output;
    if (output == kStandardStream && line.report != ReportStyle::None) {
      throw UsageError{"--report and a tile on standard output ('-') cannot share it"};
    }
    // emplace leaves an existing entry alone, so on a clash earlier still names the first input
    // for the message. Two tiles for "-" clash as well.
    const auto [earlier, fresh] = input_of.emplace(SameFileKey(output), input);
    if (!fresh) {
      throw UsageError{"'" + earlier->second + "' and '" + input + "' would both be written to '" + output + "'"};
    }
    CheckNotAnInput(output, input, line.inputs, identities);
    jobs.push_back({input, output, FormatFor(line, output)});
  }
  return jobs;
}

}  // namespace tessmo
