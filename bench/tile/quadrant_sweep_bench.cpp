#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <utility>

#include "tile/memory_surface.h"
#include "tile/packed_surface.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"
#include "tile/sweep_options.h"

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

// Noise of half the side repeated two by two, as a picture made by tiling a
// smaller one: each pixel's partners have its colour, so every channel sum
// lies next to a whole number, three channels a pixel, not one as in grey.
MemorySurface TiledNoise(std::int16_t size) {
  const MemorySurface quarter = Noise(static_cast<std::int16_t>(size / 2));
  MemorySurface picture(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) picture.SetPixel(x, y, quarter.Pixel(x % quarter.Width(), y % quarter.Height()));
  }
  return picture;
}

using SweepFunction = void (*)(const PixelSurface&, PixelSurface&, std::int32_t, const SweepHooks&,
                                const SweepOptions&);

void Fast(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient, const SweepHooks& hooks,
          const SweepOptions& options) {
  QuadrantSweep(source, result, coefficient, hooks, options);
}

void Literal(const PixelSurface& source, PixelSurface& result, std::int32_t coefficient, const SweepHooks& hooks,
             const SweepOptions& options) {
  QuadrantSweepLiteral(source, result, coefficient, hooks, options.variant);
}

// The second argument: the threads, 0 for every core.
int ThreadsOf(const benchmark::State& state) {
  return state.range(1) == 0 ? DefaultThreadCount() : static_cast<int>(state.range(1));
}

template <typename Layout>
Layout InLayout(MemorySurface picture) {
  if constexpr (std::is_same_v<Layout, MemorySurface>) {
    return picture;
  } else {
    return Layout(picture);
  }
}

void CountPerPixel(benchmark::State& state, std::int16_t size) {
  state.counters["per_pixel"] = benchmark::Counter(static_cast<double>(size) * size,
                                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: the picture's side, and the threads (0: every core). Source and
// result are laid out as tessmo-tile lays them out, unless `Layout` says otherwise.
template <typename Layout = PackedSurface, typename ResultLayout = Layout>
void RunSweep(benchmark::State& state, SweepFunction sweep, MemorySurface (*picture)(std::int16_t),
              const BlendVariant& variant = {}) {
  const auto size = static_cast<std::int16_t>(state.range(0));
  const int threads = ThreadsOf(state);
  const SweepOptions options{.threads = threads, .variant = variant};
  const Layout source = InLayout<Layout>(picture(size));
  ResultLayout result(size, size);
  // Hooks as the window sets them, doing nothing, so their calls are counted too.
  std::int32_t last_progress = 0;
  SweepHooks hooks;
  hooks.progress = [&last_progress](std::int32_t v) { last_progress = v; };
  hooks.repaint = [] {};
  for (auto _ : state) {
    sweep(source, result, 20, hooks, options);
    benchmark::DoNotOptimize(result.Pixel(size - 1, size - 1));
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(last_progress);
  CountPerPixel(state, size);
  state.counters["pixels"] = static_cast<double>(size) * size;
  state.counters["threads"] = threads;
}

// Into a result made for each sweep, as tessmo-tile makes it, so that the
// sweep is the first to touch its pages. Memory the process freed before is
// handed back warm: a fresh process may pay more for the first touch.
void BM_QuadrantSweepFresh(benchmark::State& state) {
  const auto size = static_cast<std::int16_t>(state.range(0));
  const PackedSurface source(Noise(size));
  for (auto _ : state) {
    PackedSurface result = PackedSurface::Unset(size, size);
    QuadrantSweep(source, result, 20, SweepHooks{}, SweepOptions{static_cast<int>(state.range(1))});
    benchmark::DoNotOptimize(result.Pixel(size - 1, size - 1));
    benchmark::ClobberMemory();
  }
  CountPerPixel(state, size);
}

// Over the picture itself, as tessmo-tile sweeps: a fresh copy of the
// picture for each sweep, made outside the timing.
void SweepOver(benchmark::State& state, const BlendVariant& variant) {
  const auto size = static_cast<std::int16_t>(state.range(0));
  const PackedSurface source(Noise(size));
  const SweepOptions options{.threads = ThreadsOf(state), .variant = variant};
  for (auto _ : state) {
    state.PauseTiming();
    PackedSurface picture(static_cast<const PixelSurface&>(source));
    state.ResumeTiming();
    QuadrantSweepOver(picture, 20, SweepHooks{}, options);
    benchmark::DoNotOptimize(picture.Pixel(size - 1, size - 1));
    benchmark::ClobberMemory();
  }
  CountPerPixel(state, size);
}

void BM_QuadrantSweepOver(benchmark::State& state) { SweepOver(state, {}); }

void BM_QuadrantSweep(benchmark::State& state) { RunSweep(state, Fast, Noise); }
void BM_QuadrantSweepGrey(benchmark::State& state) { RunSweep(state, Fast, Grey); }
void BM_QuadrantSweepTiled(benchmark::State& state) { RunSweep(state, Fast, TiledNoise); }
void BM_QuadrantSweepLiteral(benchmark::State& state) { RunSweep(state, Literal, Noise); }
// Column reads and writes of row-major pictures whose rows are a power of two apart.
void BM_QuadrantSweepRowMajor(benchmark::State& state) { RunSweep<MemorySurface>(state, Fast, Noise); }
// Strips of 16 columns of 32-bit pixels, the layout before packed rows.
void BM_QuadrantSweepStrips(benchmark::State& state) { RunSweep<StripSurface>(state, Fast, Noise); }
// The blend beside its variants: into another picture with the window's
// hooks, and over the picture as tessmo-tile sweeps it.
void BM_VariantSweep(benchmark::State& state, BlendVariant variant) { RunSweep(state, Fast, Noise, variant); }
void BM_VariantSweepOver(benchmark::State& state, BlendVariant variant) { SweepOver(state, variant); }

// Wall clock: with several threads the calling thread's own time says little.
BENCHMARK(BM_QuadrantSweep)
    ->ArgsProduct({{512, 1024, 2048, 4096}, {1, 2, 4, 8, 15}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QuadrantSweepGrey)
    ->ArgsProduct({{512, 1024, 2048, 4096}, {1, 2, 4, 8, 15}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The largest pictures once: about 3 GiB while the 16384 source is made.
BENCHMARK(BM_QuadrantSweep)
    ->ArgsProduct({{8192, 16384}, {1, 15}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_QuadrantSweepTiled)
    ->ArgsProduct({{4096, 8192, 16384}, {1}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_QuadrantSweepFresh)
    ->ArgsProduct({{4096, 16384}, {1}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_QuadrantSweepOver)
    ->ArgsProduct({{4096, 16384}, {1, 15}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_QuadrantSweepRowMajor)
    ->ArgsProduct({{4096}, {1, 0}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QuadrantSweepStrips)
    ->ArgsProduct({{4096}, {1, 0}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Side by side in one run, the blend first; threads 0 is every core.
const bool kVariantRows = [] {
  const std::pair<const char*, BlendVariant> variants[] = {
      {"blend", {}}, {"blend_wrap", {.wrap = true}}, {"axis_x", {.axis = BlendAxis::kX}}};
  const std::pair<std::string, void (*)(benchmark::State&, BlendVariant)> routes[] = {
      {"BM_VariantSweep/", BM_VariantSweep}, {"BM_VariantSweepOver/", BM_VariantSweepOver}};
  for (const auto& [route, function] : routes) {
    for (const auto& [name, variant] : variants) {
      benchmark::RegisterBenchmark((route + name).c_str(), function, variant)
          ->ArgsProduct({{4096}, {1, 0}})
          ->ArgNames({"size", "threads"})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  return true;
}();

BENCHMARK(BM_QuadrantSweepLiteral)
    ->ArgsProduct({{512, 2048}, {1}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace tessmo
