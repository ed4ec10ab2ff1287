// Run: bench_bmpfile [--benchmark_min_time=2]. The files go to $TMPDIR (or
// /tmp); the writer and both copies land on the same file system, so the
// ratio of WriteBmp24File to CopyFile/CpFile is the figure that matters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "fileout/byte_sink.h"
#include "fileout/file_sink.h"
#include "fileout/replace_file.h"
#include "tile/memory_surface.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;

constexpr std::int16_t kSide = 4096;

fs::path Scratch(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return fs::path(dir != nullptr && *dir != '\0' ? dir : "/tmp") / ("tessmo-bench-" + name);
}

const MemorySurface& Tile() {
  static const MemorySurface tile = [] {
    MemorySurface surface(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) surface.SetPixel(x, y, MakeColor(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF));
    return surface;
  }();
  return tile;
}

// The file the copies start from: what the writer makes, so the sizes match.
const fs::path& CopySource() {
  static const fs::path path = [] {
    const fs::path p = Scratch("source.bmp");
    WriteBmp24(p.string(), kSide, kSide, Tile());
    return p;
  }();
  return path;
}

void WriteBmp24File(benchmark::State& state) {
  const MemorySurface& tile = Tile();
  const fs::path target = Scratch("written.bmp");
  for (auto _ : state) WriteBmp24(target.string(), kSide, kSide, tile);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(target)));
  fs::remove(target);
}
BENCHMARK(WriteBmp24File)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same replacement with each way of syncing, over an existing file as a
// second Save finds it, and the old truncate-and-write for comparison.
void ReplaceTile(benchmark::State& state, ReplaceSync sync) {
  const MemorySurface& tile = Tile();
  const fs::path target = Scratch("replaced.bmp");
  WriteBmp24(target.string(), kSide, kSide, tile);
  for (auto _ : state)
    ReplaceFile(target.string(), BmpFileSize(kSide, kSide), [&](ByteSink& sink) { WriteBmp24(sink, kSide, kSide, tile); },
                sync);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(target)));
  fs::remove(target);
}
BENCHMARK_CAPTURE(ReplaceTile, NoSync, ReplaceSync::kNone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(ReplaceTile, SyncBeforeRename, ReplaceSync::kBeforeRename)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void TruncateInPlace(benchmark::State& state) {
  const MemorySurface& tile = Tile();
  const fs::path target = Scratch("in-place.bmp");
  for (auto _ : state) {
    FileSink sink(target.string());
    WriteBmp24(sink, kSide, kSide, tile);
    sink.Close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(target)));
  fs::remove(target);
}
BENCHMARK(TruncateInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

class DiscardSink final : public ByteSink {
 public:
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    benchmark::DoNotOptimize(bytes);
    total_ += count;
  }
  std::size_t Total() const { return total_; }

 private:
  std::size_t total_ = 0;
};

// The encoding alone: what the writer costs above the file system.
void WriteBmp24Encode(benchmark::State& state) {
  const MemorySurface& tile = Tile();
  std::size_t bytes = 0;
  for (auto _ : state) {
    DiscardSink sink;
    WriteBmp24(sink, kSide, kSide, tile);
    bytes = sink.Total();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(WriteBmp24Encode)->Unit(benchmark::kMillisecond)->UseRealTime();

// An in-process read + write copy of the same byte count, with the same
// buffer size the writer uses.
void CopyFile(benchmark::State& state) {
  const fs::path& source = CopySource();
  const fs::path target = Scratch("copied.bmp");
  std::vector<char> buffer(256 * 1024);
  for (auto _ : state) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (in < 0 || out < 0) {
      state.SkipWithError("cannot open the copy's files");
      break;
    }
    ssize_t n;
    while ((n = ::read(in, buffer.data(), buffer.size())) > 0) {
      if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
        state.SkipWithError("short write while copying");
        break;
      }
    }
    ::close(in);
    ::close(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(source)));
  fs::remove(target);
}
BENCHMARK(CopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void CpFile(benchmark::State& state) {
  const fs::path& source = CopySource();
  const fs::path target = Scratch("cp.bmp");
  const std::string command = "cp '" + source.string() + "' '" + target.string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(source)));
  fs::remove(target);
}
BENCHMARK(CpFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessmo
