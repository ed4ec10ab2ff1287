#pragma once

#include <sys/resource.h>

namespace tessmo::test {

// Lowers one resource limit for good: for a child process before its work.
inline bool SetSoftLimit(int resource, rlim_t soft) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0) return false;
  limit.rlim_cur = soft;
  return ::setrlimit(resource, &limit) == 0;
}

// Lowers one resource limit of this process for the scope; restores it
// however the test ends.
class LimitGuard {
 public:
  LimitGuard(int resource, rlim_t soft) : resource_(resource) {
    ::getrlimit(resource_, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft;
    ok_ = ::setrlimit(resource_, &lowered) == 0;
  }
  ~LimitGuard() { ::setrlimit(resource_, &saved_); }
  LimitGuard(const LimitGuard&) = delete;
  LimitGuard& operator=(const LimitGuard&) = delete;

  bool Ok() const { return ok_; }

 private:
  int resource_;
  rlimit saved_{};
  bool ok_ = false;
};

}  // namespace tessmo::test
