// SIGINT, SIGTERM and SIGHUP during a write, in a child process: a new
// file's temporary is removed and the process ends by the signal; an old
// file rewritten in place is finished first.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "fileout/interrupt_hold.h"
#include "fileout/replace_file.h"
#include "tests/fileout/rewrite_in_child.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/refusing_folder.h"
#include "tests/support/temp_folder.h"
#include "workers/thread_group.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ChildEnd;
using test::NamesIn;
using test::ReadFileBytes;

const Bytes kOldContents(1000, 0x5A);
// Beyond the sink's buffer, so half of it is on the disk when the signal comes.
const Bytes kNewContents = test::PatternBytes(2 * 1024 * 1024);

// Half the bytes, the signal sent to the whole process, the other half.
void WriteWithSignalInTheMiddle(ByteSink& sink, int signal) {
  const std::size_t half = kNewContents.size() / 2;
  sink.Write(kNewContents.data(), half);
  ::kill(::getpid(), signal);
  sink.Write(kNewContents.data() + half, kNewContents.size() - half);
}

// How the child is set up before the write.
struct InterruptCase {
  std::string name;
  int signal;
  bool cleanup;    // the program's main installed the handlers
  bool ignored;    // the signal is ignored before
  bool bystander;  // another thread runs, to which the signal may go
  ChildEnd end;
};

std::ostream& operator<<(std::ostream& os, const InterruptCase& c) {
  return os << "signal " << c.signal << (c.cleanup ? ", cleanup installed" : "") << (c.ignored ? ", ignored" : "")
            << (c.bystander ? ", another thread running" : "");
}

// Runs `write` in a child set up as `c` says; a thread that only waits
// stands by where asked.
ChildEnd RunInterrupted(const InterruptCase& c, const std::function<int()>& write) {
  return test::RunInChild([&] {
    if (c.ignored) ::signal(c.signal, SIG_IGN);
    if (c.cleanup) RemoveTemporaryFilesOnInterrupt();
    std::atomic<bool> done{false};
    ThreadGroup bystander;
    if (c.bystander && bystander.Start(1, [&] {
          while (!done.load()) ::usleep(1000);
        }) != 1) {
      return test::kOtherFailure;
    }
    const int result = write();
    done.store(true);
    return result;
  });
}

using ReplaceFileInterrupted = testing::TestWithParam<InterruptCase>;

TEST_P(ReplaceFileInterrupted, RemovesTheTemporaryFileAndEndsByTheSignal) {
  const InterruptCase& c = GetParam();
  test::TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  test::WriteFileBytes(target, kOldContents);
  const ChildEnd end = RunInterrupted(c, [&] {
    ReplaceFile(target.string(), kNewContents.size(), [&](ByteSink& sink) { WriteWithSignalInTheMiddle(sink, c.signal); });
    return 0;
  });
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(ReadFileBytes(target), c.end == ChildEnd::Exit(0) ? kNewContents : kOldContents);
  EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"tile.bmp"}) << "a temporary file was left";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(NewFile, ReplaceFileInterrupted, testing::Values(
    InterruptCase{"Terminate",           SIGTERM, true,  false, false, ChildEnd::Killed(SIGTERM)},
    InterruptCase{"Interrupt",           SIGINT,  true,  false, false, ChildEnd::Killed(SIGINT)},
    InterruptCase{"HangUp",              SIGHUP,  true,  false, false, ChildEnd::Killed(SIGHUP)},
    InterruptCase{"OnAnotherThread",     SIGTERM, true,  false, true,  ChildEnd::Killed(SIGTERM)},
    InterruptCase{"IgnoredStaysIgnored", SIGHUP,  true,  true,  false, ChildEnd::Exit(0)}
), test::CaseName());
// clang-format on

using RewriteInPlaceInterrupted = testing::TestWithParam<InterruptCase>;

// The old file is rewritten whole before the signal ends the process, with
// or without the programs' handlers, wherever the signal is delivered.
TEST_P(RewriteInPlaceInterrupted, FinishesTheFileAndThenEndsByTheSignal) {
  const InterruptCase& c = GetParam();
  test::TempFolder folder;
  ::chmod(folder.Path().c_str(), 0755);
  const test::RefusingFolder locked(folder / "locked");
  const fs::path target = locked.Put("tile.bmp", kOldContents);
  locked.Lock();
  const ChildEnd end = RunInterrupted(c, [&] {
    return test::RewriteInPlace(target, kNewContents.size(), [&](ByteSink& sink) { WriteWithSignalInTheMiddle(sink, c.signal); });
  });
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
  EXPECT_EQ(NamesIn(locked.Path()), std::set<std::string>{"tile.bmp"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(InPlace, RewriteInPlaceInterrupted, testing::Values(
    InterruptCase{"Terminate",                 SIGTERM, true,  false, false, ChildEnd::Killed(SIGTERM)},
    InterruptCase{"InterruptWithoutCleanup",   SIGINT,  false, false, false, ChildEnd::Killed(SIGINT)},
    InterruptCase{"HangUpOnAnotherThread",     SIGHUP,  true,  false, true,  ChildEnd::Killed(SIGHUP)},
    InterruptCase{"AnotherThreadNoCleanup",    SIGTERM, false, false, true,  ChildEnd::Killed(SIGTERM)},
    InterruptCase{"IgnoredStaysIgnored",       SIGHUP,  false, true,  true,  ChildEnd::Exit(0)}
), test::CaseName());
// clang-format on

// Once the hold is over, the handlers it installed are gone: the process is
// as it was, and a signal then ends it at once.
TEST(InterruptHold, LeavesTheDefaultActionsAsItFoundThem) {
  const ChildEnd end = test::RunInChild([] {
    { const InterruptHold hold; }
    struct sigaction action {};
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return 1;
    }
    sigset_t blocked;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &blocked);
    if (sigismember(&blocked, SIGTERM)) return 2;
    return 0;
  });
  EXPECT_EQ(end, ChildEnd::Exit(0)) << "1: a handler stayed; 2: a signal stayed blocked";
}

}  // namespace
}  // namespace tessmo
