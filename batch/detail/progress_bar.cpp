/*
 * Redraws one terminal line in place, returning to its start before each update, and ends it with
 * a newline if anything was shown.
 */
#include "batch/detail/progress_bar.h"

namespace tessmo {
namespace {
constexpr int kBarWidth = 40;
}

void ProgressBar::Show(std::int32_t percent) {
  if (percent == shown_ || percent < 0 || percent > 100) return;
  shown_ = percent;
  // Rounds down: 99 fills 39 of the 40 cells.
  const int filled = percent * kBarWidth / 100;
  std::fprintf(out_, "\r%s[%.*s%*s] %3d%%", label_.c_str(), filled, "########################################", kBarWidth - filled, "",
               static_cast<int>(percent));
  std::fflush(out_);
}

void ProgressBar::Finish() {
  if (shown_ < 0) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  shown_ = -1;
}

}  // namespace tessmo
