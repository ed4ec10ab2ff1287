// The periodic tile of an 8-bit RGB picture made over the picture itself, as
// tessmo-tile will make it: whole transforms and the final write, no file.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

#include "periodic/periodic_tile.h"
#include "tile/sweep_options.h"

namespace tessmo {
namespace {

std::vector<std::byte> Noise(std::size_t samples) {
  std::vector<std::byte> bytes(samples);
  std::mt19937 random(7);
  for (std::byte& b : bytes) b = static_cast<std::byte>(random() & 0xFF);
  return bytes;
}

// Arguments: width, height, threads (0: every core), axis (0 both, 1 x, 2 y).
void BM_PeriodicTile(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int threads = state.range(2) == 0 ? DefaultThreadCount() : static_cast<int>(state.range(2));
  const auto axis = static_cast<TileAxis>(state.range(3));
  std::vector<std::byte> bytes = Noise(static_cast<std::size_t>(width) * height * 3);
  const SampleView picture{width, height, 3, 8, bytes};
  for (auto _ : state) {
    MakePeriodicTile(picture, picture, PeriodicOptions{axis, threads, {}});
    benchmark::ClobberMemory();
  }
  state.counters["threads"] = threads;
  state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(width) * height,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void Square(benchmark::internal::Benchmark* b, int side, int threads, int axis = 0) {
  b->Args({side, side, threads, axis});
}

// 4096 on one, two and every core; every axis.
BENCHMARK(BM_PeriodicTile)
    ->Apply([](auto* b) {
      for (const int threads : {1, 2, 0}) Square(b, 4096, threads);
      Square(b, 4096, 0, 1);
      Square(b, 4096, 0, 2);
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Name("FourK");

// The sizes, each beside the awkward ones below its next power of two: primes
// just under it, a prime just over the last, 2 x 3 x 5 x 7 products.
BENCHMARK(BM_PeriodicTile)
    ->Apply([](auto* b) {
      for (const int side : {512, 1021, 1024, 1050, 2048, 4093, 4096, 4099, 4410, 8192, 13230, 16381, 16384})
        Square(b, side, 0);
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Name("Sizes");

// The awkward sizes on one thread, where no memory bandwidth hides the
// transforms' cost.
BENCHMARK(BM_PeriodicTile)
    ->Apply([](auto* b) {
      for (const int side : {1021, 1024, 1050, 4093, 4096}) Square(b, side, 1);
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Name("OneThread");

}  // namespace
}  // namespace tessmo
