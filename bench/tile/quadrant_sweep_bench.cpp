#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"

namespace tessmo {
namespace {

// Noise: every channel sum lands somewhere new.
MemorySurface Noise(std::int16_t size) {
  MemorySurface picture(size, size);
  std::mt19937 random(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) picture.SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFFu));
  }
  return picture;
}

// One grey: every channel sum lies next to a whole number, the slow case of
// the shortcut.
MemorySurface Grey(std::int16_t size) { return MemorySurface(size, size, 0x808080); }

using SweepFunction = void (*)(const PixelSurface&, PixelSurface&, std::int32_t, const SweepHooks&);

void RunSweep(benchmark::State& state, SweepFunction sweep, MemorySurface (*picture)(std::int16_t)) {
  const auto size = static_cast<std::int16_t>(state.range(0));
  const MemorySurface source = picture(size);
  MemorySurface result(size, size);
  // Hooks as the window sets them, doing nothing, so their calls are counted too.
  std::int32_t last_progress = 0;
  SweepHooks hooks;
  hooks.progress = [&last_progress](std::int32_t v) { last_progress = v; };
  hooks.repaint = [] {};
  for (auto _ : state) {
    sweep(source, result, 20, hooks);
    benchmark::DoNotOptimize(result.Pixels().data());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(last_progress);
  const double pixels = static_cast<double>(size) * size;
  state.counters["per_pixel"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["pixels"] = pixels;
}

void BM_QuadrantSweep(benchmark::State& state) { RunSweep(state, QuadrantSweep, Noise); }
void BM_QuadrantSweepGrey(benchmark::State& state) { RunSweep(state, QuadrantSweep, Grey); }
void BM_QuadrantSweepLiteral(benchmark::State& state) { RunSweep(state, QuadrantSweepLiteral, Noise); }

BENCHMARK(BM_QuadrantSweep)->Arg(512)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuadrantSweepGrey)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuadrantSweepLiteral)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace tessmo
