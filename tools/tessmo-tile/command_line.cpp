/*
 * Turns the argument list into a CommandLine in one pass from left to right, collecting operands
 * as it goes and checking their number at the end, so options may stand before, between or after
 * the files. Numbers go through ParseWholeNumber, and whatever is refused leaves as a UsageError.
 * Help and version end the pass at once.
 */
#include "tools/tessmo-tile/command_line.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tessmo {
namespace {

// Its value may follow in the same argument: "-k20".
constexpr std::string_view kShortCoefficient = "-k";
// These bounds are also spelled out in ParseCoefficient's message and in UsageText, so a change
// here has to be made there too.
constexpr std::int32_t kMinCoefficient = 1;
constexpr std::int32_t kMaxCoefficient = 99;
// More threads than that would only wait: a sweep has at most 65534 columns.
constexpr std::int32_t kMaxThreads = 65535;

// At most `max_digits` decimal digits, no sign, within [low, high]; `what`
// names the rule broken.
std::int32_t ParseWholeNumber(const std::string& text, std::size_t max_digits, std::int32_t low, std::int32_t high,
                              const std::string& what) {
  // The digit and length checks come before std::stoi, which would throw its own exceptions on
  // empty or oversized text and would accept a sign, leading blanks or trailing letters.
  const bool digits = !text.empty() && text.size() <= max_digits &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const std::int32_t value = digits ? std::stoi(text) : 0;
  if (!digits || value < low || value > high) throw UsageError{what + ", not '" + text + "'"};
  return value;
}

std::int32_t ParseCoefficient(const std::string& text) {
  // Three digits let a leading zero through: "020" is 20, "100" fails on the range and "0020" on
  // its length.
  return ParseWholeNumber(text, 3, kMinCoefficient, kMaxCoefficient, "the coefficient must be a whole number from 1 to 99");
}

int ParseThreads(const std::string& text) {
  // Nine digits are the most that fit a 32-bit integer whatever they are: 999999999 is below
  // 2147483647.
  return ParseWholeNumber(text, 9, 1, kMaxThreads, "the thread count must be a whole number from 1 to 65535");
}

// The value of `option` given in the same argument, as in "--threads=4".
std::optional<std::string> AttachedValue(const std::string& arg, std::string_view option) {
  // The '=' must follow the name directly, so "--threads4" is no match. "--threads=" does match
  // and yields an empty text, which ParseWholeNumber then refuses.
  if (arg.size() <= option.size() || arg.compare(0, option.size(), option) != 0 || arg[option.size()] != '=') {
    return std::nullopt;
  }
  return arg.substr(option.size() + 1);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Steps i onto the value, so the loop does not read it again as an argument of its own. The
    // value is taken even if it starts with a dash: "-k --threads" complains about the
    // coefficient. The reference points into args and outlives the call.
    auto valueOf = [&](const std::string& name) -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{"option '" + name + "' needs a value"};
      return args[++i];
    };
    // A lone "-" and an empty argument count as operands; the empty test also guards arg[0].
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns before the operand count is checked, so help needs no files. Arguments after it
      // are not looked at, but a bad one before it has already thrown.
      line.action = CommandAction::Help;
      return line;
    } else if (arg == "--version") {
      line.action = CommandAction::Version;
      return line;
    } else if (arg == kShortCoefficient || arg == "--coefficient") {
      // A repeated option overwrites the earlier value, so the last one given counts.
      line.options.coefficient = ParseCoefficient(valueOf(arg));
    } else if (const auto value = AttachedValue(arg, "--coefficient")) {
      line.options.coefficient = ParseCoefficient(*value);
    } else if (arg == "--threads") {
      line.options.threads = ParseThreads(valueOf(arg));
    } else if (const auto value = AttachedValue(arg, "--threads")) {
      line.options.threads = ParseThreads(*value);
    } else if (arg.rfind(kShortCoefficient, 0) == 0) {
      // Tried after the exact "-k", so at least one character follows the prefix here. "-k20"
      // passes "20"; "-k=20" passes "=20" and is refused.
      line.options.coefficient = ParseCoefficient(arg.substr(kShortCoefficient.size()));
    } else {
      throw UsageError{"unknown option '" + arg + "'"};
    }
  }
  if (operands.size() != 2) {
    throw UsageError{operands.size() < 2 ? "an INPUT and an OUTPUT file are needed" : "too many operands"};
  }
  line.options.input = operands[0];
  line.options.output = operands[1];
  return line;
}

std::string UsageText() {
  return "Usage: tessmo-tile [-k N | --coefficient N] [--threads N] INPUT OUTPUT\n"
         "Makes a seamless tile of the picture INPUT (BMP) and writes it to OUTPUT as a 24-bit BMP.\n"
         "\n"
         "  -k, --coefficient N  mixing-curve coefficient, 1 to 99 (10 = linear; default 20)\n"
         "      --threads N      threads that compute the tile, at least 1 (default: one per core\n"
         "                       the command may run on; 1 computes it on the main thread alone);\n"
         "                       the tile is the same whatever the number\n"
         "  -h, --help           show this help and exit\n"
         "      --version        show the version and exit\n"
         "\n"
         "Exit status: 0 on success, 1 when the tile cannot be made or written, 2 on a usage error.\n";
}

}  // namespace tessmo
