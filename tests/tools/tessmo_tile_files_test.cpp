// The user's files under tessmo-tile's failures: an output that is an input,
// a read-only folder with a writable target, a signal during the write,
// standard output that cannot be written, and inputs that are no pictures.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "bmpfile/bmp_header.h"
#include "bmpfile/bmp_layout.h"
#include "tests/formats/picture_files.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/limit_guard.h"
#include "tests/support/private_tmpfs.h"
#include "tests/support/refusing_folder.h"
#include "tests/tools/tool_runner.h"

namespace fs = std::filesystem;

namespace tessmo {
namespace {

using test::Outcome;
using test::ReadAll;
using test::TessmoTile;

const std::string kOldContents(1000, 'o');

// Whether `path` holds the old contents; a tile of hundreds of megabytes is
// never printed.
::testing::AssertionResult HoldsTheOldContents(const fs::path& path) {
  const std::string bytes = ReadAll(path);
  if (bytes == kOldContents) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " holds " << bytes.size() << " other bytes";
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// ---------------------------------------------------------------- an output that is an input

struct SameFileCase {
  const char* name;
  std::vector<std::string> args;      // relative names are files in the test's folder
  std::vector<std::string> links;     // "link=target": symbolic, "link:target": hard
  std::vector<std::string> named;     // what the message must name
};

std::ostream& operator<<(std::ostream& os, const SameFileCase& c) { return os << c.name; }

class OutputIsAnInput : public TessmoTile, public ::testing::WithParamInterface<SameFileCase> {};

// A usage error before any work, naming the output and the input it is:
// every file stays byte for byte and no other file appears.
TEST_P(OutputIsAnInput, IsAUsageErrorAndNothingIsWritten) {
  const SameFileCase& c = GetParam();
  WritePicture("a.bmp", 6, 4);
  WritePicture("xa.bmp", 5, 3);
  test::MakePicture("png", Path("p.png"));
  test::MakePicture("png-rgba", Path("q.png"));
  fs::create_directory(Path("sub"));
  for (const std::string& link : c.links) {
    const std::size_t at = link.find_first_of("=:");
    const fs::path name = Path(link.substr(0, at));
    if (link[at] == '=') fs::create_symlink(link.substr(at + 1), name);
    if (link[at] == ':') fs::create_hard_link(Path(link.substr(at + 1)), name);
  }
  // Each file's bytes, standard output and error aside, which the run makes.
  const auto contents = [&] {
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : Entries()) {
      if (name != "stdout" && name != "stderr" && !fs::is_directory(Path(name))) files.emplace_back(name, ReadAll(Path(name)));
    }
    return files;
  };
  const auto before = contents();

  const Outcome outcome = Run(InFolder(c.args));
  EXPECT_EQ(outcome.exit_code, 2) << outcome.err;
  EXPECT_NE(outcome.err.find("is also the input"), std::string::npos) << outcome.err;
  for (const std::string& name : c.named) EXPECT_NE(outcome.err.find("'" + Path(name).string() + "'"), std::string::npos) << outcome.err;
  EXPECT_EQ(contents(), before) << "a file changed or appeared";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, OutputIsAnInput, ::testing::Values(
    SameFileCase{"PatternNamesAnotherInput", {"-o", "x%s.bmp", "a.bmp", "xa.bmp"},  {},                 {"xa.bmp", "a.bmp"}},
    SameFileCase{"PatternOverEveryInput",    {"-o", "%s.png", "p.png", "q.png"},    {},                 {"p.png"}},
    SameFileCase{"OneFileTwice",             {"p.png", "p.png"},                    {},                 {"p.png"}},
    SameFileCase{"ThroughASymbolicLink",     {"p.png", "link.png"},                 {"link.png=p.png"}, {"link.png", "p.png"}},
    SameFileCase{"ThroughAHardLink",         {"a.bmp", "hard.bmp"},                 {"hard.bmp:a.bmp"}, {"hard.bmp", "a.bmp"}},
    SameFileCase{"ThroughAnotherPath",       {"a.bmp", "sub/../a.bmp"},             {},                 {"sub/../a.bmp", "a.bmp"}},
    SameFileCase{"LinkAsTheOutput",          {"-o", "%s.bmp", "ln.png", "a.bmp"},   {"ln.bmp=a.bmp", "ln.png=p.png"}, {"ln.bmp", "ln.png", "a.bmp"}}
), test::CaseName());
// clang-format on

// Standard input and output are no files of the run: "-" to "-" is a tile.
TEST_F(TessmoTile, StandardInputToStandardOutputIsNoSameFile) {
  const fs::path input = WritePicture("in.bmp", 6, 4);
  const Outcome outcome = Run({"-", "-"}, input);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.out, ExpectedTile(input, 20));
}

// ---------------------------------------------------------------- a folder that takes no new file

// The target is rewritten in place. A full disk or a file-size limit is
// foreseen from the new size and refused before a byte changes; what fits is
// the same tile as anywhere else.
struct InPlaceCase {
  const char* name;
  const char* output;  // its extension names the format
  bool full_disk;
  rlim_t size_limit;   // RLIM_INFINITY: none
  int exit_code;
};

std::ostream& operator<<(std::ostream& os, const InPlaceCase& c) { return os << c.name; }

class ReadOnlyFolder : public TessmoTile, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(ReadOnlyFolder, KeepsTheOldBytesUnlessTheTileFits) {
  const InPlaceCase& c = GetParam();
  const test::PrivateTmpfs disk(Path("disk"), "size=256k");
  if (c.full_disk && !disk.Ok()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path input = WritePicture("in.bmp", 128, 128);
  const fs::path elsewhere = Path(std::string("expected-") + c.output);
  ASSERT_EQ(Run({input.string(), elsewhere.string()}).exit_code, 0);
  // More than the old file's block and the limit, or nothing is foreseen.
  ASSERT_GT(fs::file_size(elsewhere), 2 * 4096u);
  const test::RefusingFolder locked((disk.Ok() ? disk.Path() : dir_) / "locked");
  const fs::path target = locked.Put(c.output, test::Bytes(kOldContents.begin(), kOldContents.end()));
  if (c.full_disk) disk.FillSpace();
  locked.Lock();

  const Outcome outcome = RunPiped({input.string(), target.string()}, [&] {
    if (c.size_limit != RLIM_INFINITY) test::SetSoftLimit(RLIMIT_FSIZE, c.size_limit);
    if (!test::BecomeUnprivileged()) _exit(99);
  });
  EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
  if (c.exit_code == 0) {
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadAll(target), ReadAll(elsewhere));
  } else {
    EXPECT_EQ(outcome.err, "tessmo-tile: ディスクがいっぱいです\n");
    EXPECT_TRUE(HoldsTheOldContents(target));
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(locked.Path())) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{c.output});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Refused, ReadOnlyFolder, ::testing::Values(
    InPlaceCase{"BmpOnAFullDisk",        "out.bmp", true,  RLIM_INFINITY, 1},
    InPlaceCase{"PngOnAFullDisk",        "out.png", true,  RLIM_INFINITY, 1},
    InPlaceCase{"BmpUnderASizeLimit",    "out.bmp", false, 8000,          1},
    InPlaceCase{"PngUnderASizeLimit",    "out.png", false, 8000,          1},
    InPlaceCase{"TiffUnderASizeLimit",   "out.tif", false, 8000,          1}
), test::CaseName());

INSTANTIATE_TEST_SUITE_P(Fits, ReadOnlyFolder, ::testing::Values(
    InPlaceCase{"Bmp",                   "out.bmp", false, RLIM_INFINITY, 0},
    InPlaceCase{"Png",                   "out.png", false, RLIM_INFINITY, 0}
), test::CaseName());
// clang-format on

// ---------------------------------------------------------------- a signal during the write

// The largest picture, so that the sweep and the write take a while: a
// sparse file of black pixels, which costs no disk.
class LargeTile : public TessmoTile {
 protected:
  static constexpr std::uint32_t kSide = 16384;

  fs::path SparseBlackPicture(std::uint32_t side = kSide) const {
    const fs::path input = Path("in.bmp");
    const BmpHeader header = MakeBmpHeader(side, side);
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(header.data()),
                                                 static_cast<std::streamsize>(header.size()));
    fs::resize_file(input, BmpFileSize(side, side));
    return input;
  }

  // Starts the tool with its standard error into a pipe, whose reading end
  // `errors` then holds; `prepare` runs in the child first.
  static pid_t Start(const std::vector<std::string>& args, const std::function<void()>& prepare, int& errors) {
    int ends[2];
    if (pipe(ends) != 0) return -1;
    const pid_t tool = fork();
    if (tool == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(ends[1], STDERR_FILENO);
      close(ends[0]);
      alarm(600);
      prepare();
      test::ExecTessmoTile(args);
    }
    close(ends[1]);
    errors = ends[0];
    return tool;
  }

  // Ends the tool with SIGTERM once `moment` says so, or lets it end.
  static test::ChildEnd TerminateWhen(pid_t tool, const std::function<bool()>& moment) {
    bool sent = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    const auto running = [tool] {
      siginfo_t info{};
      return waitid(P_PID, static_cast<id_t>(tool), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    while (!sent && std::chrono::steady_clock::now() < give_up && running()) {
      if (moment()) sent = kill(tool, SIGTERM) == 0;
    }
    int status = 0;
    waitpid(tool, &status, 0);
    return test::EndOf(status);
  }
};

// SIGTERM once the temporary file has bytes: the tool ends by the signal
// (so a shell loop stops too), its temporary file is gone and the old file
// is whole.
TEST_F(LargeTile, TerminatedDuringTheWriteLeavesNoTemporaryFile) {
  const fs::path input = SparseBlackPicture();
  const fs::path output = Path("out.bmp");
  WriteText(output, kOldContents);
  const std::vector<std::string> entries = Entries();
  int errors = -1;
  const pid_t tool = Start({input.string(), output.string()}, [] {}, errors);
  ASSERT_GT(tool, 0);
  const std::string mark = ".out.bmp.tessmo-unfinished-";
  const test::ChildEnd end = TerminateWhen(tool, [&] {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::error_code error;
      if (entry.path().filename().string().starts_with(mark) && fs::file_size(entry.path(), error) > 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return false;
  });
  close(errors);
  EXPECT_EQ(end, test::ChildEnd::Killed(SIGTERM)) << "the signal came before the end";
  EXPECT_EQ(Entries(), entries) << "a temporary file was left";
  EXPECT_TRUE(HoldsTheOldContents(output));
}

struct RewriteCase {
  const char* name;
  std::vector<std::string> options;
  std::uint32_t side;  // of a picture that takes seconds on one thread
  const char* stage;   // the time the tool prints once the tile is made
};

std::ostream& operator<<(std::ostream& os, const RewriteCase& c) { return os << c.name; }

class RewriteInPlace : public LargeTile, public ::testing::WithParamInterface<RewriteCase> {};

// Rewritten in place, the old file changes only once the tile is made: a
// signal while it is made (on one thread, which takes seconds) ends the tool
// with the old file as it was. Were the file being written while the sweep
// runs, the signal would wait for the write and the old bytes would be gone.
TEST_P(RewriteInPlace, TerminatedWhileTheTileIsMadeKeepsTheOldFile) {
  const RewriteCase& c = GetParam();
  const fs::path input = SparseBlackPicture(c.side);
  const test::RefusingFolder locked(Path("locked"));
  const fs::path output = locked.Put("out.bmp", test::Bytes(kOldContents.begin(), kOldContents.end()));
  locked.Lock();
  int errors = -1;
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"--threads", "1", input.string(), output.string()});
  const pid_t tool = Start(args, [] {
    setenv("TESSMO_STAGE_TIMES", "1", 1);
    if (!test::BecomeUnprivileged()) _exit(99);
  }, errors);
  ASSERT_GT(tool, 0);
  // The load's time is printed just before the file is opened and the sweep
  // starts; a moment later the sweep is well under way.
  std::string said;
  const test::ChildEnd end = TerminateWhen(tool, [&] {
    char buffer[256];
    const ssize_t got = read(errors, buffer, sizeof buffer);
    if (got > 0) said.append(buffer, static_cast<std::size_t>(got));
    if (said.find("tessmo-tile: load") == std::string::npos) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
  });
  close(errors);
  EXPECT_EQ(end, test::ChildEnd::Killed(SIGTERM)) << said;
  EXPECT_EQ(said.find(std::string("tessmo-tile: ") + c.stage), std::string::npos) << "the tile was made before the signal came";
  EXPECT_TRUE(HoldsTheOldContents(output));
  EXPECT_EQ(Entries().size(), 2u) << "only the input and the locked folder";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Methods, RewriteInPlace, ::testing::Values(
    RewriteCase{"Blend",    {},                         16384, "sweep"},
    RewriteCase{"Periodic", {"--method", "periodic"},   4096,  "periodic"}),
    test::CaseName());
// clang-format on

// ---------------------------------------------------------------- standard output

// Lines that cannot be written are a failure, with a word on standard error.
struct StdoutCase {
  const char* name;
  std::vector<std::string> args;  // relative names are files in the test's folder
  bool closed;                    // standard output closed, else /dev/full
  const char* reason;
};

std::ostream& operator<<(std::ostream& os, const StdoutCase& c) { return os << c.name; }

class UnwritableStandardOutput : public TessmoTile, public ::testing::WithParamInterface<StdoutCase> {};

TEST_P(UnwritableStandardOutput, ExitsOneWithAMessage) {
  const StdoutCase& c = GetParam();
  WritePicture("a.bmp", 6, 4);
  WritePicture("b.bmp", 5, 3);
  const Outcome outcome = RunPiped(InFolder(c.args), [&] {
    close(STDOUT_FILENO);
    if (!c.closed) open("/dev/full", O_WRONLY);  // takes descriptor 1
  });
  EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
  EXPECT_EQ(outcome.err, std::string("tessmo-tile: cannot write to standard output: ") + c.reason + "\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Reports, UnwritableStandardOutput, ::testing::Values(
    StdoutCase{"MeasureToAFullDisk",     {"--measure", "a.bmp", "b.bmp"},                 false, "No space left on device"},
    StdoutCase{"MeasureJsonToAFullDisk", {"--measure", "--report=json", "a.bmp"},         false, "No space left on device"},
    StdoutCase{"ReportToAFullDisk",      {"--report", "a.bmp", "out.bmp"},                false, "No space left on device"},
    StdoutCase{"ReportForManyInputs",    {"--report", "-o", "%s-t.bmp", "a.bmp", "b.bmp"}, false, "No space left on device"},
    StdoutCase{"MeasureToAClosedOutput", {"--measure", "a.bmp"},                          true,  "Bad file descriptor"},
    StdoutCase{"ReportToAClosedOutput",  {"--report", "a.bmp", "out.bmp"},                true,  "Bad file descriptor"}
), test::CaseName());
// clang-format on

// ---------------------------------------------------------------- inputs and outputs that are no pictures

// Each says what it is beside its name; a missing file keeps the plain message.
TEST_F(TessmoTile, InputsAndOutputsSayWhatTheyAre) {
  WritePicture("in.bmp", 6, 4);
  fs::create_directory(Path("folder.png"));
  fs::create_directory(Path("folder.bmp"));
  fs::create_directory(Path("tiles"));
  fs::create_directory(Path("in"));
  WritePicture("private.bmp", 6, 4);
  // Root's own file is private enough for the unused user the tool runs as.
  chmod(Path("private.bmp").c_str(), geteuid() == 0 ? 0600 : 0000);
  struct Row {
    std::vector<std::string> args;
    std::string said;
  };
  const std::string in = Path("in.bmp").string();
  for (const Row& row : {
           Row{{Path("folder.png").string(), Path("o.bmp").string()}, Path("folder.png").string() + ": Is a directory"},
           Row{{Path("folder.bmp").string(), Path("o.bmp").string()}, Path("folder.bmp").string() + ": Is a directory"},
           Row{{Path("private.bmp").string(), Path("o.bmp").string()}, Path("private.bmp").string() + ": Permission denied"},
           Row{{"/dev/zero", Path("o.bmp").string()}, "/dev/zero: is a character device, not a regular file"},
           Row{{Path("absent.png").string(), Path("o.bmp").string()}, "ファイル " + Path("absent.png").string() + " は開けません"},
           Row{{in, Path("tiles").string()}, Path("tiles").string() + ": Is a directory"},
           Row{{"-o", Path("%s").string(), in}, in + ": " + Path("in").string() + ": Is a directory"},
       }) {
    const Outcome outcome = RunPiped(row.args, [] {
      alarm(30);
      if (!test::BecomeUnprivileged()) _exit(99);
    });
    EXPECT_EQ(outcome.exit_code, 1) << row.said;
    EXPECT_EQ(outcome.err, "tessmo-tile: " + row.said + "\n");
    EXPECT_FALSE(fs::exists(Path("o.bmp"))) << row.said;
  }
  EXPECT_TRUE(fs::is_empty(Path("tiles")));
}

}  // namespace
}  // namespace tessmo
