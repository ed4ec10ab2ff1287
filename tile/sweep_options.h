#pragma once

namespace tessmo {

// The cores this process may run on (taskset narrows them), at least one.
int DefaultThreadCount();

struct SweepOptions {
  // Threads that compute pixels; 1 computes them on the calling thread alone.
  int threads = DefaultThreadCount();
};

}  // namespace tessmo
