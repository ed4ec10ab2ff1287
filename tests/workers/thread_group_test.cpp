#include "workers/thread_group.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <functional>
#include <stdexcept>

namespace tessmo {
namespace {

constexpr uid_t kUnusedUid = 65534;  // nobody: a user with no other process

// Runs `body` in a child process that may start no thread at all (a process
// limit of one, as nobody when run as root, since root ignores it); the
// child's exit status.
int InChildWithoutThreads(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && ::setuid(kUnusedUid) != 0) ::_exit(90);
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(91);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Shares taken from a counter until none is left.
struct Shares {
  explicit Shares(int total) : total(total) {}
  void TakeAll() {
    while (next.fetch_add(1) < total) done.fetch_add(1);
  }
  int total;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
};

TEST(RunOnThreads, EveryShareIsDoneOnTheThreadsThatStart) {
  Shares shares(1000);
  EXPECT_EQ(RunOnThreads(4, [&] { shares.TakeAll(); }), 4);
  EXPECT_EQ(shares.done, 1000);
}

TEST(RunOnThreads, WithNoThreadToBeHadTheCallerDoesItAll) {
  EXPECT_EQ(InChildWithoutThreads([] {
              Shares shares(1000);
              const int ran = RunOnThreads(8, [&] { shares.TakeAll(); });
              return ran == 1 && shares.done == 1000 ? 0 : 1;
            }),
            0);
}

TEST(RunOnThreads, AFailureIsRaisedOnceEveryThreadHasReturned) {
  std::atomic<int> finished{0};
  std::atomic<int> calls{0};
  EXPECT_THROW(RunOnThreads(4,
                            [&] {
                              if (calls.fetch_add(1) == 1) throw std::runtime_error("share failed");
                              finished.fetch_add(1);
                            }),
               std::runtime_error);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(finished, 3);
}

TEST(ThreadGroup, StartsWhatItCanAndJoinsOnDestruction) {
  std::atomic<int> ran{0};
  {
    ThreadGroup group;
    EXPECT_EQ(group.Start(3, [&] { ran.fetch_add(1); }), 3);
    EXPECT_EQ(group.Size(), 3);
  }
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(InChildWithoutThreads([] {
              ThreadGroup group;
              return group.Start(3, [] {}) == 0 ? 0 : 1;
            }),
            0);
}

TEST(StartThread, ARefusedStartIsLackOfMemory) {
  EXPECT_EQ(InChildWithoutThreads([] {
              try {
                StartThread([] {}).join();
              } catch (const std::bad_alloc&) {
                return 0;
              }
              return 1;
            }),
            0);
}

}  // namespace
}  // namespace tessmo
