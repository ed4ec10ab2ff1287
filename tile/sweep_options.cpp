/*
 * Settles how many threads a sweep runs: the default comes from the Linux affinity mask, or from
 * the hardware count where that cannot be had, and each sweep then lowers it to what its pieces
 * and pixels justify.
 */
#include "tile/sweep_options.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tessmo {

int DefaultThreadCount() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
  // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int UsefulThreads(const SweepOptions& options, std::size_t work_items, std::int16_t width, std::int16_t height) {
  const long pixels = static_cast<long>(width) * std::max<std::int16_t>(height, 1);
  // With the default 65536 pixels per thread, 640 x 480 gives 307200 / 65536 = 4, so at most four
  // threads run.
  const long paid = std::max(1L, pixels / std::max(1L, options.pixels_per_thread));
  return static_cast<int>(
      std::max(1L, std::min({static_cast<long>(options.threads), static_cast<long>(work_items), paid})));
}

}  // namespace tessmo
