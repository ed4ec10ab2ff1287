#include "view/tile_maker.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "picture/out_of_memory.h"
#include "platform/abort_error.h"
#include "tile/picture_tile.h"
#include "tile/pixel_memory.h"
#include "tile/table_blender.h"
#include "tile/sweep_options.h"
#include "view/image_planes.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// The sweep's share of the progress: the last step is the tile handed over.
constexpr int kSweptPercent = 99;
constexpr int kWhole = 100;

// Pages of fresh memory are handed out a chunk to a thread at a time.
constexpr std::size_t kTouchChunk = std::size_t{32} << 20;
constexpr std::size_t kPage = 4096;

// The system makes the pages of fresh memory at their first write. The
// sweep's first columns write every row of the tile, so its first block of
// work would take the pages one by one from all over it, while the rest of
// the sweep waits; taken here in runs, on all cores, they cost a fraction of
// that, and a stop is seen between runs.
void TouchPages(std::uint8_t* bits, std::size_t bytes, const std::atomic<bool>& stop) {
  AdviseHugePages(bits, bytes);
  std::atomic<std::size_t> next{0};
  RunOnThreads(DefaultThreadCount(), [&] {
    for (std::size_t at; !stop.load(std::memory_order_relaxed) && (at = next.fetch_add(kTouchChunk)) < bytes;) {
      const std::size_t end = std::min(bytes, at + kTouchChunk);
      for (std::size_t page = at; page < end; page += kPage) bits[page] = 0;
    }
  });
}

// The tile of `source`, its colours swept from the picture's pixels into
// the tile's and its alpha, if any, likewise, each as tessmo-tile sweeps it.
// The progress hook runs before each column: raising there stops the sweep.
QImage TileOf(const QImage& source, std::int32_t coefficient, const SweepHooks& hooks, const std::atomic<bool>& stop) {
  const bool alpha = source.format() == QImage::Format_ARGB32;
  QImage tile(source.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (tile.isNull()) RaiseOutOfMemory();
  TouchPages(tile.bits(), static_cast<std::size_t>(tile.sizeInBytes()), stop);
  const ImagePlane colors = ImagePlane::Reading(source, ImagePlane::Channel::kColors);
  ImagePlane colors_tile = ImagePlane::Writing(tile, ImagePlane::Channel::kColors);
  const ImagePlane alphas = ImagePlane::Reading(source, ImagePlane::Channel::kAlphaInRed);
  ImagePlane alphas_tile = ImagePlane::Writing(tile, ImagePlane::Channel::kAlphaInRed);
  TilePicture({&colors, &colors_tile}, alpha ? TilePlane{&alphas, &alphas_tile} : TilePlane{}, coefficient,
              SweepTables(colors.Width(), colors.Height(), coefficient), hooks);
  return tile;
}

}  // namespace

TileMaker::TileMaker(QObject* parent) : QObject(parent) {}

TileMaker::~TileMaker() { jobs_.StopAll(); }

void TileMaker::Start(const QImage& source, std::int32_t coefficient) {
  jobs_.Cancel(run_);
  run_ = jobs_.Start(kThreadName, [this, source, coefficient](const BackgroundJobs::Job& job) -> BackgroundJobs::Outcome {
    // One report on its way at a time, with the latest value: the interface
    // never works through a queue of them when the tile is handed over.
    SweepHooks hooks;
    int shown = -1;
    const auto latest = std::make_shared<std::atomic<int>>(0);
    const auto on_its_way = std::make_shared<std::atomic<bool>>(false);
    hooks.progress = [&, latest, on_its_way](std::int32_t value) {
      if (job.Stopped()) throw EAbort();
      const int percent = std::clamp(value, 0, kWhole) * kSweptPercent / kWhole;
      if (percent == shown) return;
      shown = percent;
      latest->store(percent);
      if (on_its_way->exchange(true)) return;
      job.Report([this, latest, on_its_way] {
        on_its_way->store(false);
        emit Progress(latest->load());
      });
    };
    // Nothing takes the finished rows; asking for them has the sweep go band
    // by band, each band's rows in the caches while they are made, which is
    // the faster order into a tile of its own, with progress as often.
    hooks.rows_done = [](int, int) {};
    try {
      QImage tile = TileOf(source, coefficient, hooks, job.Stop());
      return [this, tile, coefficient, key = source.cacheKey()] { emit Finished(tile, coefficient, key); };
    } catch (const EAbort&) {
      return {};  // cancelled: nothing to hand back
    } catch (...) {
      return [this, error = std::current_exception()] { emit Failed(error); };
    }
  });
}

void TileMaker::Cancel() {
  if (!Busy()) return;
  jobs_.Cancel(run_);
  emit Cancelled();
}

void TileMaker::Stop() {
  Cancel();
  jobs_.StopAll();
}

}  // namespace tessmo
