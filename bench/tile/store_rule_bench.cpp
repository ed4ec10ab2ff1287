#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "tile/real6.h"

namespace tessmo {
namespace {

// Values like the sweep's weights and sums, independent of each other.
std::array<long double, 1024> Values() {
  std::array<long double, 1024> values{};
  std::mt19937 random(1);
  for (auto& v : values) v = static_cast<long double>(random()) / static_cast<long double>(random() | 1);
  return values;
}

void BM_ExtendedToReal6(benchmark::State& state) {
  const auto values = Values();
  unsigned bytes = 0;
  for (auto _ : state) {
    for (long double v : values) bytes += ExtendedToReal6(v).ToBytes()[1];
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

// A store and the widening of what it stored, as the kernel does with S.
void BM_StoredValue(benchmark::State& state) {
  const auto values = Values();
  double sum = 0.0;
  for (auto _ : state) {
    for (long double v : values) sum += static_cast<double>(StoredValue(v));
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

BENCHMARK(BM_ExtendedToReal6);
BENCHMARK(BM_StoredValue);

}  // namespace
}  // namespace tessmo
