/*
 * Keeps the running count of finished transforms and hands it, with the fixed total, to the
 * progress callback if one is set.
 */
#include "periodic/transform_passes.h"

#include <utility>

namespace tessmo {

TransformPasses::TransformPasses(int threads, std::int64_t total, PeriodicProgress progress)
    : threads_(std::max(threads, 1)), total_(total), progress_(std::move(progress)) {}

void TransformPasses::Count(std::int64_t transforms) {
  done_ += transforms;
  Report();
}

void TransformPasses::Report() {
  if (progress_) progress_(done_.load(), total_);
}

}  // namespace tessmo
