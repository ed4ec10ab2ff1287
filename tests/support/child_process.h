#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>

namespace tessmo::test {

// How a child process ended.
struct ChildEnd {
  int code = -1;    // its exit status, when it exited
  int signal = 0;   // the signal that ended it, when one did

  bool operator==(const ChildEnd&) const = default;
  static ChildEnd Exit(int code) { return {code, 0}; }
  static ChildEnd Killed(int signal) { return {-1, signal}; }
};

inline std::ostream& operator<<(std::ostream& os, const ChildEnd& end) {
  if (end.signal != 0) return os << "killed by signal " << end.signal;
  return os << "exit " << end.code;
}

inline ChildEnd EndOf(int status) {
  if (WIFSIGNALED(status)) return ChildEnd::Killed(WTERMSIG(status));
  return ChildEnd::Exit(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// Runs `work` in a forked child, whose return value is its exit status: for
// what changes the whole process (signals, limits, the user). What it raises
// ends the child with kChildRaised, never the test runner's copy in it.
constexpr int kChildRaised = 254;

inline ChildEnd RunInChild(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = kChildRaised;
    try {
      code = work();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return {};
  return EndOf(status);
}

// The same in a child that may start no thread at all: a process limit of
// none, as the unused user where the tests run as root, which ignores it.
inline ChildEnd RunWithoutThreads(const std::function<int()>& work) {
  constexpr uid_t kUnusedUid = 65534;
  constexpr int kCannotLimit = 253;
  return RunInChild([&] {
    if (::geteuid() == 0 && ::setuid(kUnusedUid) != 0) return kCannotLimit;
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return kCannotLimit;
    return work();
  });
}

}  // namespace tessmo::test
