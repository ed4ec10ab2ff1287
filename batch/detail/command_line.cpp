/*
 * Reads the arguments from left to right into a CommandLine, then checks what only the complete
 * set can show. Long options that take a value sit in a table of names and setters, and "-k" and
 * "-o" borrow their setters from it, so both spellings behave alike. The setters write into the
 * result through references and throw UsageError on a bad value. After the loop CheckMethod
 * compares the coefficient and depth with the chosen method, and CheckForm divides the operands
 * into inputs and output. Both wait until then because options may come in any order.
 */
#include "batch/detail/command_line.h"

#include <algorithm>
#include <functional>
#include <utility>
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
  // An empty text would pass all_of, so it is refused first. The plain range test on each
  // character admits only '0' to '9', where stoi alone would skip leading spaces, accept a sign
  // and ignore trailing letters.
  const bool digits = !text.empty() && text.size() <= max_digits &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Safe from overflow as long as callers pass at most 9 for max_digits; ten digits could exceed
  // the int range and make stoi throw its own exception instead of UsageError.
  const std::int32_t value = digits ? std::stoi(text) : 0;
  if (!digits || value < low || value > high) throw UsageError{what + ", not '" + text + "'"};
  return value;
}

std::int32_t ParseCoefficient(const std::string& text) {
  // The limit of three digits accepts a padded "020" as 20 but turns away "0020". "100" gets
  // through it and is stopped by the upper bound.
  return ParseWholeNumber(text, 3, kMinCoefficient, kMaxCoefficient, "the coefficient must be a whole number from 1 to 99");
}

// Threads beyond the cores the command may run on only take turns on them and
// slow the sweep down, so a larger count is held to those cores.
int ParseThreads(const std::string& text) {
  // The range is checked on the number asked for, before the cores limit it. So "0" and "65536"
  // are errors on every machine, while "64" becomes 8 where DefaultThreadCount gives 8.
  const int asked = ParseWholeNumber(text, 9, 1, kMaxThreads, "the thread count must be a whole number from 1 to 65535");
  return std::min(asked, DefaultThreadCount());
}

// The value of `option` given in the same argument, as in "--threads=4".
std::optional<std::string> AttachedValue(const std::string& arg, std::string_view option) {
  // The character after the name must be '=', so "--depths=8" does not pass for "--depth". An
  // argument no longer than the name returns before that character is looked at.
  if (arg.size() <= option.size() || arg.compare(0, option.size(), option) != 0 || arg[option.size()] != '=') {
    return std::nullopt;
  }
  // May be empty, as for "--axis=". That differs from nullopt: the option was named, and its
  // setter decides about the empty value.
  return arg.substr(option.size() + 1);
}

// `arg` without the short option it starts with, as in "-k20".
std::optional<std::string> JoinedValue(const std::string& arg, std::string_view option) {
  // With a start position of 0, rfind tests the beginning of the argument alone.
  if (arg.rfind(option, 0) != 0) return std::nullopt;
  return arg.substr(option.size());
}

TileFormat ParseFormat(const std::string& text) {
  try {
    return TileFormatNamed(text);
  } catch (const EUnknownTileFormat& error) {
    // Callers then have one exception type to handle for wrong arguments, with the format code's
    // own wording kept.
    throw UsageError{error.Message()};
  }
}

TileMethod ParseMethod(const std::string& text) {
  // MethodNamed decides which words are accepted, while the message below and UsageText list them
  // by hand. A new method needs its word added in both.
  if (const auto method = MethodNamed(text)) return *method;
  throw UsageError{"the method must be 'blend', 'blend-wrap' or 'periodic', not '" + text + "'"};
}

TileAxis ParseAxis(const std::string& text) {
  if (const auto axis = AxisNamed(text)) return *axis;
  throw UsageError{"the axis must be 'both', 'x' or 'y', not '" + text + "'"};
}

DepthChoice ParseDepth(const std::string& text) {
  // Compared as words and not as numbers, so "08" is refused here although ParseCoefficient would
  // take it as 8.
  if (text == "source") return DepthChoice::kSource;
  if (text == "8") return DepthChoice::kEight;
  if (text == "16") return DepthChoice::kSixteen;
  throw UsageError{"the depth must be 8, 16 or 'source', not '" + text + "'"};
}

ReportStyle ParseReport(const std::string& text) {
  if (text == "text") return ReportStyle::Text;
  if (text == "json") return ReportStyle::Json;
  throw UsageError{"the report style must be 'text' or 'json', not '" + text + "'"};
}

// What the options ask of the method, once every option is read: nothing
// it does not do.
void CheckMethod(const CommandLine& line, bool coefficient_given) {
  const TileMethod method = line.options.method.method;
  // Needs the flag because the coefficient is 20 by default: "-k 20" and no option at all leave
  // the same value in the options, yet only the first is a mistake for a method without a
  // coefficient.
  if (coefficient_given && !TakesCoefficient(method)) {
    throw UsageError{std::string("the coefficient does not apply to --method ") + MethodWord(method)};
  }
  // Only an explicit 16 is refused. The default, kSource, is no demand and may end up as 8 bits.
  if (line.options.depth == DepthChoice::kSixteen && !KeepsSixteenBits(method)) {
    throw UsageError{std::string("--depth 16 does not apply to --method ") + MethodWord(method) +
                     ": its tiles have 8 bits a channel"};
  }
}

// The forms the operands may take, once every option is read.
void CheckForm(CommandLine& line, std::vector<std::string> operands) {
  // Handled before the other forms since here each operand is an input, with no output among them.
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
    // One INPUT and one OUTPUT, no more: converting several files takes a pattern, which is why a
    // third operand is an error and not another input.
    if (operands.size() != 2) {
      throw UsageError{operands.size() < 2 ? "an INPUT and an OUTPUT file are needed" : "too many operands"};
    }
    line.inputs = {operands[0]};
    line.output = operands[1];
  }
  // The first read drains standard input, leaving nothing for a second one. In the form without a
  // pattern inputs has one element, so this matters for "-o PATTERN - -".
  if (std::count(line.inputs.begin(), line.inputs.end(), kStandardStream) > 1) {
    throw UsageError{"standard input ('-') can be read only once"};
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Tells a coefficient that was typed from the default one; CheckMethod needs the difference.
  bool coefficient_given = false;
  // The long options that take a value, "--name VALUE" or "--name=VALUE".
  const std::pair<std::string_view, std::function<void(const std::string&)>> valued[] = {
      {"--coefficient",
       [&](const std::string& value) {
         // A repeated option overwrites the earlier value, here as in the other setters: "-k 20 -k
         // 30" leaves 30.
         line.options.coefficient = ParseCoefficient(value);
         coefficient_given = true;
       }},
      {"--threads", [&](const std::string& value) { line.options.threads = ParseThreads(value); }},
      {"--output", [&](const std::string& value) { line.pattern = value; }},
      {"--format", [&](const std::string& value) { line.stream_format = ParseFormat(value); }},
      {"--method", [&](const std::string& value) { line.options.method.method = ParseMethod(value); }},
      {"--axis", [&](const std::string& value) { line.options.method.axis = ParseAxis(value); }},
      {"--depth", [&](const std::string& value) { line.options.depth = ParseDepth(value); }},
  };
  // These two pick entries by position: 0 must stay "--coefficient" and 2 "--output". A row
  // inserted before them or a change of order would make "-k" or "-o" set something else.
  const auto& set_coefficient = valued[0].second;
  const auto& set_pattern = valued[2].second;
  std::vector<std::string> operands;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Steps i forward to the value, so the loop does not meet it again as an argument. arg still
    // refers to the option, since it was bound to that element before i moved.
    auto value_of = [&](const std::string& name) -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{"option '" + name + "' needs a value"};
      return args[++i];
    };
    // A long option with its value, in either form.
    const auto takes_value = [&] {
      // Tries both spellings for each name before going on to the next. When nothing matches, i
      // and the result are untouched and the caller can report the argument as unknown.
      for (const auto& [name, set] : valued) {
        if (arg == name) {
          set(value_of(arg));
          return true;
        }
        if (const auto value = AttachedValue(arg, name)) {
          set(*value);
          return true;
        }
      }
      return false;
    };
    // "-" and an empty argument count as operands, and the empty test has to precede arg[0]. After
    // "--" the first condition sends everything here.
    if (options_ended || arg == kStandardStream || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--help" || arg == "-h") {
      line.action = CommandAction::Help;
      // Leaves without CheckMethod and CheckForm, so help works with no operands. Arguments to the
      // left have been parsed already and may have thrown.
      return line;
    } else if (arg == "--version") {
      line.action = CommandAction::Version;
      return line;
    } else if (arg == kShortCoefficient) {
      set_coefficient(value_of(arg));
    } else if (arg == kShortOutput) {
      set_pattern(value_of(arg));
    } else if (arg == "--report") {
      // Kept out of the table because the bare option stands alone: in "--report json" the second
      // word is an operand, not the style.
      line.report = ReportStyle::Text;
    } else if (const auto value = AttachedValue(arg, "--report")) {
      line.report = ParseReport(*value);
    } else if (arg == "--measure") {
      line.action = CommandAction::Measure;
    } else if (const auto value = JoinedValue(arg, kShortCoefficient)) {
      // Has to follow the exact "-k" test, or a separate value as in "-k 20" would be missed and
      // an empty one parsed. "-k=20" hands over "=20", which the digit test refuses.
      set_coefficient(*value);
    } else if (const auto value = JoinedValue(arg, kShortOutput)) {
      set_pattern(*value);
    } else if (!takes_value()) {
      // Reached after the table found no match, for example for "-x" or "--measure=1". A known
      // option at the end of the line gets the message from value_of instead.
      throw UsageError{"unknown option '" + arg + "'"};
    }
  }
  // Runs before CheckForm, so a command with both kinds of mistake is told about the method first.
  CheckMethod(line, coefficient_given);
  CheckForm(line, std::move(operands));
  return line;
}

// Contains a literal "%s" and must therefore not be used as a printf format. The coefficient's
// limits and default are repeated by hand from the constants and TileOptions, and the words for
// method, axis and depth from the parsers, so they change together.
std::string UsageText() {
  return "Usage: tessmo-tile [-k N | --coefficient N] [--threads N] [--report[=json]] INPUT OUTPUT\n"
         "       tessmo-tile [--method NAME] [--axis both|x|y] [--depth 8|16|source] [options] INPUT OUTPUT\n"
         "       tessmo-tile [options] -o PATTERN INPUT...\n"
         "       tessmo-tile --measure [--report=json] FILE...\n"
         "Makes a seamless tile of each picture INPUT and writes it in the format its output's\n"
         "extension names. INPUT may be BMP, ICO or WMF (read as the window reads them) or any\n"
         "picture Qt reads by its content: PNG, JPEG, GIF (first frame), TIFF, WebP, TGA, PPM/PGM.\n"
         "Alpha is tiled as a fourth channel, and the colours independently of it: straight\n"
         "alpha, not premultiplied. For the blends, channels of more than 8 bits are reduced to 8.\n"
         "\n"
         "  -k, --coefficient N  mixing-curve coefficient of the blends, 1 to 99 (10 = linear;\n"
         "                       default 20); it does not apply to periodic\n"
         "      --method NAME    how the tile is made: blend (the default: the window's tile),\n"
         "                       blend-wrap (the same blend, but a partner past the picture is\n"
         "                       read across the wrap instead of as white: no bright centre lines)\n"
         "                       or periodic (the periodic part of the periodic-plus-smooth\n"
         "                       decomposition: every detail kept, the picture's large-scale\n"
         "                       ramp of light taken out)\n"
         "      --axis A         the wraps made to meet: both (default), x (left against right\n"
         "                       only) or y (top against bottom only)\n"
         "      --depth D        bits a channel of the tile: source (default: 16 for a 16-bit\n"
         "                       picture tiled by periodic into PNG or TIFF, else 8), 8, or 16\n"
         "                       (periodic into PNG or TIFF only; 8-bit samples times 257)\n"
         "      --threads N      threads that compute the tile, at least 1, at most one per core\n"
         "                       the command may run on (the default; 1 computes it on the main\n"
         "                       thread alone);\n"
         "                       the tile is the same whatever the number\n"
         "  -o, --output PATTERN write each INPUT's tile to PATTERN, with %s replaced by the\n"
         "                       input's name without folder and extension ('stdin' for '-')\n"
         "      --format NAME    the format of a tile written to standard output (default bmp)\n"
         "      --report[=text]  after each tile, print 'INPUT: seam x B -> A, y B -> A, detail D,\n"
         "                       edges B -> A': how the wrap-around step compares with the\n"
         "                       ordinary steps, before (B) and after (A), 1.00 looking like any\n"
         "                       other step; the fine detail the tile keeps of the picture's (1.00\n"
         "                       all of it); steps stronger than the picture's own, on the torus,\n"
         "                       over the picture's (above 1.00: new hard edges)\n"
         "      --report=json    the same as one JSON object per input, with the method, axis,\n"
         "                       depth and coefficient\n"
         "      --measure        make no tile: print 'FILE: seam x R, y R, edges E' for each FILE\n"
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
