#pragma once

#include <cstdint>
#include <functional>

namespace tessmo {

// Called on the thread that runs the sweep, whatever number of threads computes it.
struct SweepHooks {
  std::function<void(std::int32_t)> progress;  // each column's progress value, before its rows
  std::function<void()> repaint;               // after each column, also when its row range is empty
  // Rows first .. first + count - 1 of the result are written and keep their
  // pixels: every row at least once before the sweep returns. Without a repaint
  // hook a sweep may finish whole rows early, for a writer that stores them
  // while the rest is computed; the progress values then come in their
  // order as the share of finished rows grows.
  std::function<void(int first, int count)> rows_done;
};

}  // namespace tessmo
