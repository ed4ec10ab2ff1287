#include "view/tile_maker.h"

#include <thread>

#include <QMetaObject>

#include "picture/bitmap_surface.h"
#include "platform/abort_error.h"
#include "tile/quadrant_sweep.h"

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
// at once, and the engine passes the exception on unchanged.
void Sweep(QImage source, QImage& tile, std::int32_t coefficient, const std::atomic<bool>& cancel,
           const std::function<void(int)>& progress) {
  const BitmapSurface in(source);
  tile = QImage(source.size(), QImage::Format_RGB32);
  BitmapSurface out(tile);
  int shown = -1;
  SweepHooks hooks;
  hooks.progress = [&](std::int32_t value) {
    if (cancel.load(std::memory_order_relaxed)) throw EAbort();
    const int percent = std::min<int>(value, 100);
    if (percent != shown) progress(shown = percent);
  };
  QuadrantSweep(in, out, coefficient, hooks);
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
      Sweep(run->request.source, run->tile, run->request.coefficient, run->cancel, [this](int percent) {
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
    emit Finished(run->tile, run->request.coefficient);
  if (waiting_) {
    Request next = std::move(*waiting_);
    waiting_.reset();
    Launch(std::move(next));
  }
}

}  // namespace tessmo
