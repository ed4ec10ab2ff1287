#pragma once

#include <algorithm>
#include <thread>

namespace tessmo {

// The machine's cores, at least one.
inline int DefaultThreadCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

struct SweepOptions {
  // Threads that compute pixels; 1 computes them on the calling thread alone.
  int threads = DefaultThreadCount();
};

}  // namespace tessmo
