#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace tessmo {

// A one-line bar on a terminal, fed with the sweep's progress values. Like the
// window's gauge it ignores repeats and values outside 0..100 (an odd width hands
// over two values past 100 at the end). `label` goes before the bar.
class ProgressBar {
 public:
  explicit ProgressBar(std::FILE* out, std::string label = {}) : out_(out), label_(std::move(label)) {}
  ~ProgressBar() { Finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Show(std::int32_t percent);
  void Finish();

 private:
  std::FILE* out_;
  std::string label_;
  std::int32_t shown_ = -1;
};

}  // namespace tessmo
