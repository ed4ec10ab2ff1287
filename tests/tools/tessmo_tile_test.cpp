// Drives the built tessmo-tile on real files: its tiles, exit codes and messages.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/tools/tool_runner.h"
#include "version/version.h"

namespace fs = std::filesystem;

namespace tessmo {
namespace {

using test::Outcome;
using test::ReadAll;
using test::TessmoTile;

// Each run's output file is compared byte for byte with ExpectedTile, which runs the loader, sweep
// and BMP writer inside the test process. A mismatch therefore points at what the tool adds:
// option parsing, threading or its way of writing the file.
TEST_F(TessmoTile, TileMatchesTheEngineAtTheDefaultAndAtGivenCoefficients) {
  const fs::path input = WritePicture("odd.bmp", 13, 9);
  // The options go before the two operands, and the coefficient is what ExpectedTile gets. The two
  // must be kept in step by hand: an empty option list stands for 20, so a changed default means
  // editing the rows that name no coefficient.
  struct Variant {
    std::vector<std::string> options;
    std::int32_t coefficient;
  };
  // The rows cover the short and long option, with the value separate, after an equals sign or
  // attached, and both ends of the range, 1 and 99. The thread rows expect the same bytes as a
  // plain run, so the thread count must not alter the tile, even at 64 threads for a picture of 13
  // by 9.
  for (const Variant& run : {Variant{{}, 20}, Variant{{"-k", "10"}, 10}, Variant{{"--coefficient", "1"}, 1},
                             Variant{{"--coefficient=99"}, 99}, Variant{{"-k37"}, 37},
                             Variant{{"--threads", "1"}, 20}, Variant{{"--threads=3", "-k", "10"}, 10},
                             Variant{{"--threads", "64"}, 20}}) {
    const fs::path output = Path("tile.bmp");
    std::vector<std::string> args = run.options;
    args.push_back(input.string());
    args.push_back(output.string());
    const Outcome outcome = Run(args);
    // All runs share one output path. Stopping here on a failure keeps the comparison below from
    // reading the tile of the run before.
    ASSERT_EQ(outcome.exit_code, 0) << "coefficient " << run.coefficient << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "") << "coefficient " << run.coefficient;
    EXPECT_EQ(outcome.err, "") << "no progress bar when standard error is not a terminal";
    EXPECT_EQ(ReadAll(output), ExpectedTile(input, run.coefficient)) << "coefficient " << run.coefficient;
  }
}

TEST_F(TessmoTile, ShippedSampleMakesASeamlessTileOfItsOwnSize) {
  const fs::path input = fs::path(TESSMO_SAMPLES_DIR) / "pebbles-96x72.bmp";
  const fs::path output = Path("pebbles-tile.bmp");
  const Outcome outcome = Run({input.string(), output.string()});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  const std::string tile = ReadAll(output);
  // The BMP headers take 54 bytes, and a row takes 96 * 3 = 288, already a multiple of 4, so no
  // padding is added. That gives 54 + 288 * 72 = 20790 bytes; a sample whose width is not a
  // multiple of 4 would need its padding counted here.
  EXPECT_EQ(tile.size(), 54u + 96u * 3u * 72u);
  EXPECT_EQ(tile, ExpectedTile(input, 20));
}

TEST_F(TessmoTile, ReplacesAnExistingOutputFile) {
  const fs::path input = WritePicture("in.bmp", 4, 4);
  const fs::path output = Path("out.bmp");
  // The old file must be longer than the new tile, which takes 54 + 4 * 12 = 102 bytes; if the
  // tool overwrote without truncating, leftover bytes would break the comparison. The temporary
  // stream closes at the end of this statement, so the bytes are on disk before the tool starts.
  std::ofstream(output) << std::string(5000, 'x');
  ASSERT_EQ(Run({input.string(), output.string()}).exit_code, 0);
  EXPECT_EQ(ReadAll(output), ExpectedTile(input, 20));
}

// One command line that must fail, and how. The error text is searched for as a substring, so a
// row can give just the part that matters and leave out paths that change with the scratch folder.
struct ToolCase {
  const char* name;
  std::vector<std::string> args;  // "OUT" is the output; relative picture names are fixture files
  int exit_code;
  std::string error_text;          // what standard error must hold
};

// GoogleTest prints a parameter through this operator when a case fails; without it, the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ToolCase& c) { return os << c.name; }

class TessmoTileFailure : public TessmoTile, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(TessmoTileFailure, ExitsWithItsCodeAndMessage) {
  const ToolCase& c = GetParam();
  // The same input files are made for every case, so a row can name any of them. A name not
  // written here, such as absent.bmp, is a missing file by design.
  WritePicture("in.bmp", 6, 4);
  WritePicture("wide1.bmp", 1, 5);
  WritePicture("high1.bmp", 5, 1);
  std::ofstream(Path("broken.bmp"), std::ios::binary) << "BMnot a bitmap at all";
  std::ofstream(Path("picture.png"), std::ios::binary) << "whatever";

  std::vector<std::string> args;
  for (const std::string& a : c.args) {
    // Names ending in .bmp or .png are placed in the scratch folder, while options, "-" and
    // absolute paths such as /dev/full pass unchanged. A name with another ending, such as t.jpg,
    // also passes as it stands and is relative to the working directory. An argument must not be
    // empty, because front() on an empty string is undefined.
    const bool fixture = a.front() != '/' && (a.ends_with(".bmp") || a.ends_with(".png"));
    args.push_back(a == "OUT" ? Path("out.bmp").string() : fixture ? Path(a).string() : a);
  }
  const Outcome outcome = Run(args);
  EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
  EXPECT_NE(outcome.err.find(c.error_text), std::string::npos) << "standard error was: " << outcome.err;
  EXPECT_EQ(outcome.out, "");
  if (c.exit_code != 0) {
    EXPECT_FALSE(fs::exists(Path("out.bmp"))) << "no tile is left behind";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Usage, TessmoTileFailure, ::testing::Values(
    ToolCase{"NoOperands",          {},                                  2, "tessmo-tile: an INPUT and an OUTPUT file are needed\nTry 'tessmo-tile --help'"},
    ToolCase{"OneOperand",          {"in.bmp"},                          2, "tessmo-tile: an INPUT and an OUTPUT"},
    ToolCase{"ThreeOperands",       {"in.bmp", "OUT", "x.bmp"},          2, "tessmo-tile: too many operands"},
    ToolCase{"CoefficientZero",     {"-k", "0", "in.bmp", "OUT"},        2, "from 1 to 99, not '0'"},
    ToolCase{"CoefficientHundred",  {"-k", "100", "in.bmp", "OUT"},      2, "from 1 to 99, not '100'"},
    ToolCase{"CoefficientNegative", {"--coefficient=-5", "in.bmp", "OUT"}, 2, "not '-5'"},
    ToolCase{"CoefficientDecimal",  {"-k", "1.5", "in.bmp", "OUT"},      2, "not '1.5'"},
    ToolCase{"CoefficientMissing",  {"in.bmp", "OUT", "-k"},             2, "option '-k' needs a value"},
    ToolCase{"UnknownOption",       {"--fast", "in.bmp", "OUT"},         2, "unknown option '--fast'"},
    ToolCase{"ThreadsZero",         {"--threads", "0", "in.bmp", "OUT"}, 2, "the thread count must be a whole number from 1 to 65535, not '0'"},
    ToolCase{"ThreadsNegative",     {"--threads=-2", "in.bmp", "OUT"},   2, "not '-2'"},
    ToolCase{"ThreadsNotANumber",   {"--threads", "all", "in.bmp", "OUT"}, 2, "not 'all'"},
    ToolCase{"ThreadsEmpty",        {"--threads=", "in.bmp", "OUT"},     2, "not ''"},
    ToolCase{"ThreadsTooMany",      {"--threads", "65536", "in.bmp", "OUT"}, 2, "not '65536'"},
    ToolCase{"ThreadsMissing",      {"in.bmp", "OUT", "--threads"},      2, "option '--threads' needs a value"}),
    test::CaseName());

// What a method does not do is refused before any work, whatever the input.
INSTANTIATE_TEST_SUITE_P(Methods, TessmoTileFailure, ::testing::Values(
    ToolCase{"UnknownMethod",       {"--method", "smooth", "in.bmp", "OUT"},  2, "the method must be 'blend', 'blend-wrap' or 'periodic', not 'smooth'"},
    ToolCase{"MethodMissing",       {"in.bmp", "OUT", "--method"},            2, "option '--method' needs a value"},
    ToolCase{"UnknownAxis",         {"--axis=z", "in.bmp", "OUT"},            2, "the axis must be 'both', 'x' or 'y', not 'z'"},
    ToolCase{"AxisInCapitals",      {"--axis", "X", "in.bmp", "OUT"},         2, "not 'X'"},
    ToolCase{"UnknownDepth",        {"--depth", "12", "in.bmp", "OUT"},       2, "the depth must be 8, 16 or 'source', not '12'"},
    ToolCase{"CoefficientPeriodic", {"-k", "20", "--method", "periodic", "in.bmp", "OUT"}, 2, "the coefficient does not apply to --method periodic"},
    ToolCase{"PeriodicCoefficient", {"--method=periodic", "--coefficient=5", "absent.bmp", "OUT"}, 2, "the coefficient does not apply to --method periodic"},
    ToolCase{"SixteenBitBlend",     {"--depth", "16", "in.bmp", "t.png"},     2, "--depth 16 does not apply to --method blend: its tiles have 8 bits a channel"},
    ToolCase{"SixteenBitBlendWrap", {"--method", "blend-wrap", "--depth=16", "in.bmp", "t.tif"}, 2, "--depth 16 does not apply to --method blend-wrap"},
    ToolCase{"SixteenBitBmp",       {"--method", "periodic", "--depth", "16", "in.bmp", "OUT"}, 2, "--depth 16 is for PNG and TIFF, not for '"},
    ToolCase{"SixteenBitJpeg",      {"--method", "periodic", "--depth", "16", "absent.bmp", "t.jpg"}, 2, "t.jpg', written as jpeg"},
    ToolCase{"SixteenBitWebp",      {"--method", "periodic", "--depth", "16", "in.bmp", "t.webp"}, 2, "t.webp', written as webp"},
    ToolCase{"SixteenBitStream",    {"--method", "periodic", "--depth", "16", "in.bmp", "-"}, 2, "not for '-', written as bmp"},
    ToolCase{"SixteenBitPattern",   {"--method", "periodic", "--depth", "16", "-o", "%s.jpg", "in.bmp"}, 2, "written as jpeg"}),
    test::CaseName());

// These command lines are well formed, so they fail with 1 during the work, where the usage and
// method cases give 2. /dev/full accepts being opened but refuses each write for lack of space,
// which gives a full disk without filling one. The one-pixel pictures have a message each, so
// width and height need separate rows.
INSTANTIATE_TEST_SUITE_P(Failures, TessmoTileFailure, ::testing::Values(
    ToolCase{"MissingInput",        {"absent.bmp", "OUT"},               1, "は開けません"},
    ToolCase{"NoReaderKnowsIt",     {"picture.png", "OUT"},              1, "picture.png の画像形式は認識できません\n"},
    ToolCase{"BrokenBitmap",        {"broken.bmp", "OUT"},               1, "tessmo-tile: ビットマップイメージが不正です\n"},
    ToolCase{"OnePixelWide",        {"wide1.bmp", "OUT"},                1, "tessmo-tile: 0 による浮動小数点数除算\n"},
    ToolCase{"OnePixelHigh",        {"high1.bmp", "OUT"},                1, "tessmo-tile: 不正な浮動小数点数演算命令\n"},
    ToolCase{"DiskFull",            {"in.bmp", "/dev/full"},             1, "tessmo-tile: ディスクがいっぱいです\n"},
    ToolCase{"OutputUnderNoFolder", {"in.bmp", "/nonexistent-folder/out.bmp"}, 1, "tessmo-tile: 不正なファイル名です\n"}),
    test::CaseName());
// clang-format on

void SetLimit(int resource, rlim_t value) {
  // Reading the current limits first keeps the hard limit as it is, and just the soft one changes.
  // The limit survives execv, so it must be set in the child, through the prepare step of
  // RunPiped; set in the test process, it would bind the later tests too.
  rlimit limit{};
  getrlimit(resource, &limit);
  limit.rlim_cur = value;
  setrlimit(resource, &limit);
}

// A reader that never comes must not hold the tool: each fails at once (the
// alarm only ends a tool that hangs, so the test reports it).
TEST_F(TessmoTile, InputsThatAreNoRegularFilesFailAtOnce) {
  // No process ever opens this FIFO for writing, so a plain blocking open for reading would wait
  // forever.
  const fs::path fifo = Path("fifo.bmp");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const fs::path socket_path = Path("socket.bmp");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path has to fit in sun_path. One byte is held back, and the struct starts zeroed, so the
  // copy stays terminated even when strncpy fills the rest.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socket_path;
  ASSERT_EQ(listen(listener, 1), 0);
  // The link leads to /dev/zero, which never reaches an end. The expected message names the link's
  // own path but the kind of its target, so the tool has to follow the link when it checks the
  // type.
  const fs::path device = Path("device.bmp");  // the name decides the loader
  fs::create_symlink("/dev/zero", device);
  struct Row {
    fs::path input;
    std::string kind;
  };
  for (const Row& row : {Row{fifo, "a FIFO"}, Row{socket_path, "a socket"}, Row{device, "a character device"}}) {
    // A pending alarm is kept across execv, so it goes on counting in the tool. If it fires, the
    // exit code stays -1 and RunPiped adds the signal to the error text, failing both checks
    // below.
    const Outcome outcome = RunPiped({row.input.string(), Path("out.bmp").string()}, [] { alarm(30); });
    EXPECT_EQ(outcome.exit_code, 1) << row.input << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "tessmo-tile: " + row.input.string() + ": is " + row.kind + ", not a regular file\n") << row.input;
    EXPECT_FALSE(fs::exists(Path("out.bmp"))) << row.input;
  }
  close(listener);
}

// A file-size limit is a full disk: exit 1 with its message, never a kill;
// the file that was there stays byte for byte.
TEST_F(TessmoTile, FileSizeLimitFailsAsAFullDiskAndKeepsTheOldFile) {
  const fs::path input = WritePicture("in.bmp", 64, 64);  // 12342 bytes
  const fs::path output = Path("out.bmp");
  std::ofstream(output, std::ios::binary) << std::string(5000, 'x');
  struct Row {
    const char* name;
    rlim_t limit;  // 0: the first write already starts at the limit
    fs::path target;
  };
  // The tile needs 54 + 64 * 192 = 12342 bytes, so both limits stop it: 0 before any byte, 4096
  // part of the way through. A picture small enough to fit in 4096 bytes would make the second row
  // succeed.
  for (const Row& row : {Row{"AtTheFirstWrite", 0, output}, Row{"InsideTheFirstWrite", 4096, output}}) {
    const std::string before = ReadAll(row.target);
    // The folder listing can be compared before and after because RunPiped collects output through
    // a pipe. Run would create its stdout and stderr files in the same folder and change the list.
    const std::vector<std::string> entries = Entries();
    const Outcome outcome =
        RunPiped({input.string(), row.target.string()}, [&] { SetLimit(RLIMIT_FSIZE, row.limit); });
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. An exit code
    // of 1 thus shows that the tool lived through it and reported the failed write itself.
    EXPECT_EQ(outcome.exit_code, 1) << row.name << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "tessmo-tile: ディスクがいっぱいです\n") << row.name;
    EXPECT_EQ(ReadAll(row.target), before) << row.name;
    EXPECT_EQ(Entries(), entries) << row.name << ": a temporary file was left";
  }
}

TEST_F(TessmoTile, HelpAndVersionThatCannotBeWrittenExitOne) {
  for (const char* option : {"--help", "--version"}) {
    // This runs after RunPiped has pointed both streams at its pipe, so it redirects standard
    // output alone and the error message still reaches the test.
    const Outcome outcome = RunPiped({option}, [] {
      const int full = open("/dev/full", O_WRONLY);
      dup2(full, STDOUT_FILENO);
    });
    EXPECT_EQ(outcome.exit_code, 1) << option;
    EXPECT_EQ(outcome.err, "tessmo-tile: cannot write to standard output: No space left on device\n") << option;
  }
}

// Under a small open-file limit the image reader cannot load its plugins;
// a run that succeeds all the same says nothing about them.
TEST_F(TessmoTile, SuccessfulRunUnderFewFileDescriptorsPrintsNothing) {
  const fs::path input = WritePicture("in.bmp", 8, 8);
  int succeeded = 0;
  // A limit of 5 allows descriptors 0 to 4, two beyond the standard three, and each step adds one
  // more.
  for (rlim_t files : {5, 6, 7, 8}) {
    // Without this, a tile from an earlier round could pass for the output of the present one.
    fs::remove(Path("out.bmp"));
    const Outcome outcome = RunPiped({"--threads", "1", input.string(), Path("out.bmp").string()},
                                     [&] { SetLimit(RLIMIT_NOFILE, files); });
    // Failing under so tight a limit is acceptable and is not examined. The count of successes
    // makes sure that the loop does not pass by skipping every round.
    if (outcome.exit_code != 0) continue;
    ++succeeded;
    EXPECT_EQ(outcome.err, "") << files << " descriptors";
    EXPECT_EQ(ReadAll(Path("out.bmp")), ExpectedTile(input, 20)) << files << " descriptors";
  }
  EXPECT_GT(succeeded, 0) << "no run had descriptors enough";
}

TEST_F(TessmoTile, HelpListsEveryOptionAndVersionGoesToStandardOutput) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  for (const char* text : {"Usage: tessmo-tile [-k N | --coefficient N] [--threads N] [--report[=json]] INPUT OUTPUT",
                           "tessmo-tile [options] -o PATTERN INPUT...", "tessmo-tile --measure [--report=json] FILE...",
                           "-k, --coefficient N", "--threads N      threads that compute the tile",
                           "-o, --output PATTERN", "--format NAME", "--report[=text]", "--report=json", "--measure",
                           "-h, --help", "--version", "straight\nalpha, not premultiplied",
                           "reduced to 8", "Exit status: 0"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_NE(version.out.find("√0.01j"), std::string::npos);
  // Searching backwards from position 0 can match at the very start alone, so this is a prefix
  // test. The space after the version keeps a longer number that begins with the same digits from
  // matching.
  EXPECT_EQ(version.out.rfind(std::string("tessmo-tile ") + tessmo::kReleaseVersion + " ", 0), 0u) << version.out;
}

TEST_F(TessmoTile, ShowsAProgressBarOnlyOnATerminal) {
  const fs::path input = WritePicture("bar.bmp", 8, 8);
  const fs::path output = Path("bar-tile.bmp");
  // The pseudo-terminal takes both standard output and error, and the captured text holds
  // everything sent, including bar states that were later drawn over.
  const auto [screen, code] = test::RunOnTerminal({input.string(), output.string()});
  EXPECT_EQ(code, 0) << screen;
  EXPECT_NE(screen.find("100%"), std::string::npos) << screen;
  // An intermediate value shows that the bar moves during the work and does not just appear once
  // finished.
  EXPECT_NE(screen.find(" 25%"), std::string::npos) << screen;
  EXPECT_EQ(ReadAll(output), ExpectedTile(input, 20));
}

}  // namespace
}  // namespace tessmo
