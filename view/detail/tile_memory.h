#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <QImage>
#include <QSize>

namespace tessmo {

// A large picture's tile memory, taken ahead while the picture is only
// looked at: on this kind of machine a fresh page costs most at its first
// write, and a sweep into fresh pages pays that during the tile. The taker
// fills the slot once (with nothing if it was stopped or found no room); the
// tile's maker claims it, waiting for the taker if it is still at work, so a
// slot is only handed on once its taker has started.
class TileMemory {
 public:
  TileMemory(QSize size, QImage::Format format) : size_(size), format_(format) {}

  // Allocates the image and writes every page of it on two threads, unless
  // `stop` is set meanwhile; then fills the slot. Never raises.
  void Take(const std::atomic<bool>& stop);
  // The taken image if it is of `size` and `format`, once; else a null image.
  QImage Claim(QSize size, QImage::Format format);

 private:
  void Fill(QImage image);

  const QSize size_;
  const QImage::Format format_;
  std::mutex mutex_;
  std::condition_variable filled_changed_;
  bool filled_ = false;
  QImage image_;
};

}  // namespace tessmo
