#include "view/tile_maker.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <utility>

#include "picture/out_of_memory.h"
#include "platform/abort_error.h"
#include "tile/picture_tile.h"
#include "tile/pixel_memory.h"
#include "tile/sweep_tables.h"
#include "view/detail/image_planes.h"
#include "view/detail/periodic_tile_image.h"
#include "view/detail/tile_memory.h"

namespace tessmo {

namespace {

// The sweep's share of the progress: the last step is the tile handed over.
constexpr int kSweptPercent = 99;
constexpr int kWhole = 100;

// The tile of `source`, its colours swept from the picture's pixels into
// the tile's and its alpha, if any, likewise, each as tessmo-tile sweeps it.
// The progress hook runs before each column: raising there stops the sweep.
QImage::Format TileFormat(const QImage& source) {
  return source.format() == QImage::Format_ARGB32 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The tile's image: the memory taken ahead where it fits, else fresh.
QImage TileImage(const QImage& source, TileMemory* ahead) {
  QImage tile = ahead ? ahead->Claim(source.size(), TileFormat(source)) : QImage();
  if (!tile.isNull()) return tile;
  tile = QImage(source.size(), TileFormat(source));
  if (tile.isNull()) RaiseOutOfMemory();
  // Taken by the sweep's workers at their first writes, band by band, among
  // their work; huge pages cost them far less.
  AdviseHugePages(tile.bits(), static_cast<std::size_t>(tile.sizeInBytes()));
  return tile;
}

QImage TileOf(const QImage& source, std::int32_t coefficient, const SweepHooks& hooks, const BlendVariant& variant,
              TileMemory* ahead) {
  const bool alpha = source.format() == QImage::Format_ARGB32;
  QImage tile = TileImage(source, ahead);
  const ImagePlane colors = ImagePlane::Reading(source, ImagePlane::Channel::kColors);
  ImagePlane colors_tile = ImagePlane::Writing(tile, ImagePlane::Channel::kColors);
  const ImagePlane alphas = ImagePlane::Reading(source, ImagePlane::Channel::kAlphaInRed);
  ImagePlane alphas_tile = ImagePlane::Writing(tile, ImagePlane::Channel::kAlphaInRed);
  SweepOptions options;
  options.variant = variant;
  TilePicture({&colors, &colors_tile}, alpha ? TilePlane{&alphas, &alphas_tile} : TilePlane{}, coefficient,
              SweepTables(colors.Width(), colors.Height(), coefficient), hooks, options);
  return tile;
}

}  // namespace

TileMaker::TileMaker(QObject* parent) : QObject(parent) {}

TileMaker::~TileMaker() { jobs_.StopAll(); }

void TileMaker::PictureShown(const QImage& source) {
  LetGoAhead();
  if (static_cast<long long>(source.width()) * source.height() <= kAheadPixels) return;
  auto memory = std::make_shared<TileMemory>(source.size(), TileFormat(source));
  try {
    taking_ = jobs_.Start(kMemoryThreadName, [memory](const BackgroundJobs::Job& job) -> BackgroundJobs::Outcome {
      memory->Take(job.Stop());
      return {};
    });
  } catch (const std::bad_alloc&) {
    return;  // no thread for it: the tile takes fresh memory as it goes
  }
  ahead_ = std::move(memory);
}

void TileMaker::LetGoAhead() {
  jobs_.Cancel(taking_);
  ahead_.reset();
}

void TileMaker::Start(const QImage& source, const MethodChoice& choice, std::int32_t coefficient) {
  jobs_.Cancel(run_);
  // The memory taken ahead serves the first tile only; a periodic tile
  // makes its own, so it is let go at once rather than held beside it.
  if (choice.method == TileMethod::kPeriodic) LetGoAhead();
  std::shared_ptr<TileMemory> ahead = std::exchange(ahead_, nullptr);
  run_ = jobs_.Start(kThreadName, [this, source, choice, coefficient, ahead](const BackgroundJobs::Job& job) -> BackgroundJobs::Outcome {
    // One report on its way at a time, with the latest value: the interface
    // never works through a queue of them when the tile is handed over.
    int shown = -1;
    const auto latest = std::make_shared<std::atomic<int>>(0);
    const auto on_its_way = std::make_shared<std::atomic<bool>>(false);
    const auto report = [&, latest, on_its_way](std::int32_t value) {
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
    try {
      QImage tile;
      if (choice.method == TileMethod::kPeriodic) {
        PeriodicOptions options{choice.axis, DefaultThreadCount(), {}};
        options.progress = [&report](std::int64_t done, std::int64_t total) {
          report(total > 0 ? static_cast<std::int32_t>(done * kWhole / total) : 0);
        };
        tile = PeriodicTileOfImage(source, options);
      } else {
        SweepHooks hooks;
        hooks.progress = report;
        // Nothing takes the finished rows; asking for them has the sweep go
        // band by band, each band's rows in the caches while they are made,
        // which is the faster order into a tile of its own: its fresh pages
        // are taken a band at a time, while the other threads compute, and
        // the progress comes band by band, so a stop is seen within a band.
        hooks.rows_done = [](int, int) {};
        tile = TileOf(source, coefficient, hooks, BlendVariantOf(choice), ahead.get());
      }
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
