/*
 * Turns the argument list into a CommandLine in one pass from left to right, then checks the
 * operands as a whole. ParseCommandLine recognises each option, and values with a range or a fixed
 * set of words go through small parsers that return a usable value or throw UsageError with the
 * sentence to show. Operands are only collected during the pass, because whether the last one is
 * an output depends on options that may come after it; CheckForm sorts them out at the end.
 * UsageText describes the same options for the user.
 */
#include "batch/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "formats/format_error.h"
#include "tile/sweep_options.h"

namespace tessmo {
namespace {

// Their values may follow in the same argument: "-k20", "-otiles/%s.png".
constexpr std::string_view kShortCoefficient = "-k";
constexpr std::string_view kShortOutput = "-o";
constexpr std::int32_t kMinCoefficient = 1;
constexpr std::int32_t kMaxCoefficient = 99;
// More threads than that would only wait: a sweep has at most 65534 columns.
constexpr std::int32_t kMaxThreads = 65535;

// At most `max_digits` decimal digits, no sign, within [low, high]; `what`
// names the rule broken.
std::int32_t ParseWholeNumber(const std::string& text, std::size_t max_digits, std::int32_t low, std::int32_t high,
                              const std::string& what) {
  // The empty test is needed because all_of is true for an empty range. Checking each character
  // first also shuts out what stoi would let through, such as a leading space, a "+" or the tail
  // of "5x".
  const bool digits = !text.empty() && text.size() <= max_digits &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  // The digit limit keeps stoi from throwing out_of_range: the callers allow 9 digits at most, and
  // 999999999 fits in 32 bits. The 0 only fills in for text that is rejected on the next line.
  const std::int32_t value = digits ? std::stoi(text) : 0;
  if (!digits || value < low || value > high) throw UsageError{what + ", not '" + text + "'"};
  return value;
}

std::int32_t ParseCoefficient(const std::string& text) {
  // Three digits let "020" through as 20. "100" passes the digit test too, but then fails the
  // range test; both failures give the same message.
  return ParseWholeNumber(text, 3, kMinCoefficient, kMaxCoefficient, "the coefficient must be a whole number from 1 to 99");
}

// Threads beyond the cores the command may run on only take turns on them and
// slow the sweep down, so a larger count is held to those cores.
int ParseThreads(const std::string& text) {
  // A count outside 1 to 65535 is an error, while one inside it but above the core count is
  // quietly lowered: with 8 cores "64" gives 8 and "70000" throws.
  const int asked = ParseWholeNumber(text, 9, 1, kMaxThreads, "the thread count must be a whole number from 1 to 65535");
  return std::min(asked, DefaultThreadCount());
}

// The value of `option` given in the same argument, as in "--threads=4".
std::optional<std::string> AttachedValue(const std::string& arg, std::string_view option) {
  // The size test comes first so that arg[option.size()] is a real character. For "--threads=4"
  // and the 9 characters of "--threads", index 9 holds the '=' and the value starts at 10.
  if (arg.size() <= option.size() || arg.compare(0, option.size(), option) != 0 || arg[option.size()] != '=') {
    return std::nullopt;
  }
  // "--threads=" gives an empty string rather than nullopt, so the option still counts as
  // recognised and the number parser reports the empty value.
  return arg.substr(option.size() + 1);
}

// `arg` without the short option it starts with, as in "-k20".
std::optional<std::string> JoinedValue(const std::string& arg, std::string_view option) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (arg.rfind(option, 0) != 0) return std::nullopt;
  return arg.substr(option.size());
}

TileFormat ParseFormat(const std::string& text) {
  try {
    return TileFormatNamed(text);
  } catch (const EUnknownTileFormat& error) {
    // Rethrown as UsageError, so that a wrong name on the command line reaches the caller as the
    // same type as the other mistakes there.
    throw UsageError{error.Message()};
  }
}

ReportStyle ParseReport(const std::string& text) {
  if (text == "text") return ReportStyle::Text;
  if (text == "json") return ReportStyle::Json;
  throw UsageError{"the report style must be 'text' or 'json', not '" + text + "'"};
}

// The forms the operands may take, once every option is read.
void CheckForm(CommandLine& line, std::vector<std::string> operands) {
  // Measuring is settled first because all its operands are inputs; the code below would take the
  // last of two as an output.
  if (line.action == CommandAction::Measure) {
    if (line.pattern || line.stream_format) throw UsageError{"--measure makes no tile: no '-o' or '--format'"};
    if (operands.empty()) throw UsageError{"--measure needs at least one FILE"};
    line.inputs = std::move(operands);
    return;
  }
  if (line.pattern) {
    if (operands.empty()) throw UsageError{"'-o PATTERN' needs at least one INPUT"};
    line.inputs = std::move(operands);
  } else {
    // Without a pattern exactly one input and one output are accepted. None or one operand gets
    // the first message, three or more the second.
    if (operands.size() != 2) {
      throw UsageError{operands.size() < 2 ? "an INPUT and an OUTPUT file are needed" : "too many operands"};
    }
    line.inputs = {operands[0]};
    line.output = operands[1];
  }
  // Standard input is used up by the first read, so a second "-" would have nothing left. Only the
  // pattern form can bring more than one input to this test.
  if (std::count(line.inputs.begin(), line.inputs.end(), kStandardStream) > 1) {
    throw UsageError{"standard input ('-') can be read only once"};
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> operands;
  // Set by "--"; from then on even "-k" or "--help" is an operand, which lets a file name start
  // with a dash.
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i onto the value, so the loop's own increment then steps past it. The value is taken
    // as it stands, even if it looks like an option: "-o --measure" makes "--measure" the pattern.
    auto value_of = [&](const std::string& name) -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{"option '" + name + "' needs a value"};
      return args[++i];
    };
    // A lone "-" starts with a dash but names a standard stream, so it is an operand. The empty
    // test guards arg[0].
    if (options_ended || arg == kStandardStream || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      line.action = CommandAction::Help;
      // Returns at once, so later arguments are not read and the missing operands are no error. A
      // bad option before this one has already thrown.
      return line;
    } else if (arg == "--version") {
      line.action = CommandAction::Version;
      return line;
    } else if (arg == kShortCoefficient || arg == "--coefficient") {
      line.options.coefficient = ParseCoefficient(value_of(arg));
    } else if (const auto value = AttachedValue(arg, "--coefficient")) {
      line.options.coefficient = ParseCoefficient(*value);
    } else if (arg == "--threads") {
      line.options.threads = ParseThreads(value_of(arg));
    } else if (const auto value = AttachedValue(arg, "--threads")) {
      line.options.threads = ParseThreads(*value);
    } else if (arg == kShortOutput || arg == "--output") {
      line.pattern = value_of(arg);
    } else if (const auto value = AttachedValue(arg, "--output")) {
      line.pattern = *value;
    } else if (arg == "--format") {
      line.stream_format = ParseFormat(value_of(arg));
    } else if (const auto value = AttachedValue(arg, "--format")) {
      line.stream_format = ParseFormat(*value);
    } else if (arg == "--report") {
      // The bare form never takes the next argument: in "--report json" the word "json" becomes an
      // operand. A style needs the '='.
      line.report = ReportStyle::Text;
    } else if (const auto value = AttachedValue(arg, "--report")) {
      line.report = ParseReport(*value);
    } else if (arg == "--measure") {
      line.action = CommandAction::Measure;
    } else if (const auto value = JoinedValue(arg, kShortCoefficient)) {
      // The joined forms come after the exact ones, since "-k" alone would match here with an
      // empty value. Long options cannot match, as their second character is a dash.
      line.options.coefficient = ParseCoefficient(*value);
    } else if (const auto value = JoinedValue(arg, kShortOutput)) {
      line.pattern = *value;
    } else {
      // Also reached by a value given to an option that takes none, such as "--measure=x".
      throw UsageError{"unknown option '" + arg + "'"};
    }
  }
  CheckForm(line, std::move(operands));
  return line;
}

// The text holds a literal "%s", so it has to be printed as data and not as a printf format. The
// limits in it are written by hand: a change to kMinCoefficient, kMaxCoefficient or kMaxThreads
// has to be repeated here and in the parsers' messages.
std::string UsageText() {
  return "Usage: tessmo-tile [-k N | --coefficient N] [--threads N] [--report[=json]] INPUT OUTPUT\n"
         "       tessmo-tile [options] -o PATTERN INPUT...\n"
         "       tessmo-tile --measure [--report=json] FILE...\n"
         "Makes a seamless tile of each picture INPUT and writes it in the format its output's\n"
         "extension names. INPUT may be BMP, ICO or WMF (read as the window reads them) or any\n"
         "picture Qt reads by its content: PNG, JPEG, GIF (first frame), TIFF, WebP, TGA, PPM/PGM.\n"
         "Alpha is blended as a fourth channel, and the colours independently of it: straight\n"
         "alpha, not premultiplied. Channels of more than 8 bits are reduced to 8.\n"
         "\n"
         "  -k, --coefficient N  mixing-curve coefficient, 1 to 99 (10 = linear; default 20)\n"
         "      --threads N      threads that compute the tile, at least 1, at most one per core\n"
         "                       the command may run on (the default; 1 computes it on the main\n"
         "                       thread alone);\n"
         "                       the tile is the same whatever the number\n"
         "  -o, --output PATTERN write each INPUT's tile to PATTERN, with %s replaced by the\n"
         "                       input's name without folder and extension ('stdin' for '-')\n"
         "      --format NAME    the format of a tile written to standard output (default bmp)\n"
         "      --report[=text]  after each tile, print 'INPUT: seam x B -> A, y B -> A': how the\n"
         "                       wrap-around step compares with the ordinary steps, before (B)\n"
         "                       and after (A); 1.00 looks like any other step\n"
         "      --report=json    the same as one JSON object per input\n"
         "      --measure        make no tile: print 'FILE: seam x R, y R' for each FILE\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "Output formats by extension, case-insensitive: .bmp or none (24-bit BMP), .png (RGB, or\n"
         "RGBA when the picture has transparency), .tif/.tiff, .webp (lossless), .jpg/.jpeg\n"
         "(quality 95); NAME is one of bmp, png, tif, tiff, webp, jpg, jpeg. '-' as INPUT reads\n"
         "standard input, '-' as OUTPUT writes standard output (never a terminal).\n"
         "\n"
         "Exit status: 0 on success, 1 when any tile cannot be made or written (the others are\n"
         "still made), 2 on a usage error (nothing is made).\n";
}

}  // namespace tessmo
