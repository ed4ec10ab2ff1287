#pragma once

#include <cstdint>
#include <functional>

namespace tessmo {

// Called on the thread that runs the sweep, whatever number of threads computes it.
struct SweepHooks {
  std::function<void(std::int32_t)> progress;  // each column's progress value, before its rows
  std::function<void()> repaint;               // after each column, also when its row range is empty
};

}  // namespace tessmo
