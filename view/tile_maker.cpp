#include "view/tile_maker.h"

#include <thread>
#include <vector>

#include <QMetaObject>

#include "picture/bitmap_surface.h"
#include "platform/abort_error.h"
#include "formats/alpha_plane.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"

namespace tessmo {

struct TileMaker::Run {
  Request request;
  std::atomic<bool> cancel{false};
  QImage tile;
  bool cancelled = false;
  std::exception_ptr error;
  std::thread thread;
};

namespace {

// The sweep's progress hook runs before each column: throwing there stops it
// at once, and the engine passes the exception on unchanged. A picture with
// transparency is swept twice, its alpha as the red of a second picture, as
// tessmo-tile makes it; each sweep is half of the progress.
void CopyRows(const PixelSurface& from, QImage& to) {
  std::vector<TColor> row(static_cast<std::size_t>(from.Width()));
  for (int y = 0; y < from.Height(); ++y) {
    from.ReadRow(0, y, from.Width(), row.data());
    auto* line = reinterpret_cast<QRgb*>(to.scanLine(y));
    for (int x = 0; x < from.Width(); ++x) line[x] = RgbFromColor(row[static_cast<std::size_t>(x)]);
  }
}

QImage Sweep(QImage source, std::int32_t coefficient, const std::atomic<bool>& cancel,
             const std::function<void(int)>& progress) {
  const bool alpha = source.hasAlphaChannel();
  QImage color_source = source.convertToFormat(QImage::Format_RGB32);
  const BitmapSurface in(color_source);
  // The sweep writes columns: into strips, as tessmo-tile does, then rows into
  // the image that is painted.
  StripSurface strips(in.Width(), in.Height());
  int shown = -1;
  auto hooks_from = [&](int first, int share) {
    SweepHooks hooks;
    hooks.progress = [&, first, share](std::int32_t value) {
      if (cancel.load(std::memory_order_relaxed)) throw EAbort();
      const int percent = first + std::min<int>(value, 100) * share / 100;
      if (percent != shown) progress(shown = percent);
    };
    return hooks;
  };
  QuadrantSweep(in, strips, coefficient, hooks_from(0, alpha ? 50 : 100));
  QImage tile(source.size(), QImage::Format_RGB32);
  CopyRows(strips, tile);
  if (!alpha) return tile;

  const StripSurface alpha_source = AlphaInRed(source);
  StripSurface alpha_tile(alpha_source.Width(), alpha_source.Height());
  QuadrantSweep(alpha_source, alpha_tile, coefficient, hooks_from(50, 50));
  QImage with_alpha = tile.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < with_alpha.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(with_alpha.scanLine(y));
    for (int x = 0; x < with_alpha.width(); ++x) line[x] = (line[x] & 0x00FFFFFFu) | (RedOf(alpha_tile.Pixel(x, y)) << 24);
  }
  return with_alpha;
}

}  // namespace

TileMaker::TileMaker(QObject* parent) : QObject(parent) {}

TileMaker::~TileMaker() {
  if (!running_) return;
  running_->cancel = true;
  running_->thread.join();
}

void TileMaker::Start(const QImage& source, std::int32_t coefficient) {
  Request request{source, coefficient};
  if (running_) {
    waiting_ = std::move(request);
    running_->cancel = true;
    return;
  }
  Launch(std::move(request));
}

void TileMaker::Cancel() {
  waiting_.reset();
  if (running_) running_->cancel = true;
}

void TileMaker::Launch(Request request) {
  auto run = std::make_shared<Run>();
  run->request = std::move(request);
  running_ = run;
  // The destructor joins the thread, so `this` outlives every call it posts.
  run->thread = std::thread([this, run] {
    try {
      run->tile = Sweep(run->request.source, run->request.coefficient, run->cancel, [this](int percent) {
        QMetaObject::invokeMethod(this, [this, percent] { emit Progress(percent); }, Qt::QueuedConnection);
      });
    } catch (const EAbort&) {
      run->cancelled = true;
    } catch (...) {
      run->error = std::current_exception();
    }
    QMetaObject::invokeMethod(this, [this, run] { Ended(run); }, Qt::QueuedConnection);
  });
}

void TileMaker::Ended(const std::shared_ptr<Run>& run) {
  run->thread.join();
  running_.reset();
  if (run->cancelled) {
    // A run cancelled for a newer one is not reported: the newer one follows.
    if (!waiting_) emit Cancelled();
  }
  else if (run->error)
    emit Failed(run->error);
  else
    emit Finished(run->tile, run->request.coefficient, run->request.source.cacheKey());
  if (waiting_) {
    Request next = std::move(*waiting_);
    waiting_.reset();
    Launch(std::move(next));
  }
}

}  // namespace tessmo
