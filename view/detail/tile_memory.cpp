#include "view/detail/tile_memory.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "tile/pixel_memory.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// Each worker's share at a time, and how often a stop is seen.
constexpr std::size_t kChunkBytes = std::size_t{8} << 20;
// Few: the picture's first paint, its seam figures and reduced levels are
// being made on the other cores meanwhile.
constexpr int kTakers = 2;
constexpr std::size_t kPageBytes = 4096;

}  // namespace

void TileMemory::Take(const std::atomic<bool>& stop) {
  QImage image;
  try {
    image = QImage(size_, format_);
    if (!image.isNull()) {
      uchar* const bits = image.bits();
      const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
      AdviseHugePages(bits, bytes);
      std::atomic<std::size_t> next{0};
      RunOnThreads(kTakers, [&] {
        for (std::size_t at = next.fetch_add(kChunkBytes); at < bytes && !stop.load(std::memory_order_relaxed);
             at = next.fetch_add(kChunkBytes)) {
          const std::size_t end = std::min(bytes, at + kChunkBytes);
          for (std::size_t page = at; page < end; page += kPageBytes) bits[page] = 0;
        }
      });
    }
  } catch (const std::bad_alloc&) {
    image = QImage();  // no room now: the tile will find out for itself
  }
  Fill(stop.load() ? QImage() : std::move(image));
}

QImage TileMemory::Claim(QSize size, QImage::Format format) {
  std::unique_lock lock(mutex_);
  filled_changed_.wait(lock, [this] { return filled_; });
  if (image_.size() != size || image_.format() != format) return {};
  return std::exchange(image_, QImage());
}

void TileMemory::Fill(QImage image) {
  {
    const std::lock_guard lock(mutex_);
    image_ = std::move(image);
    filled_ = true;
  }
  filled_changed_.notify_all();
}

}  // namespace tessmo
