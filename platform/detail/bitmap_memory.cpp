#include "platform/detail/bitmap_memory.h"

#include <cstddef>
#include <new>

#include "tile/pixel_memory.h"

namespace tessmo {

namespace {

// Below this the allocator's own reuse serves as well.
constexpr std::size_t kKeptFrom = std::size_t{2} << 20;

struct Block {
  PixelMemory pixels;
  std::size_t count = 0;
};

// The one block kept; the window's images are made and released on one thread.
Block& Kept() {
  static Block kept;
  return kept;
}

void Release(void* info) {
  auto* block = static_cast<Block*>(info);
  if (block->count * sizeof(TColor) >= kKeptFrom) Kept() = std::move(*block);
  delete block;
}

PixelMemory Take(std::size_t count) {
  Block& kept = Kept();
  if (kept.pixels && kept.count == count) {
    kept.count = 0;
    return std::move(kept.pixels);
  }
  kept = Block{};  // a picture of another size: its memory goes back first
  return AllocatePixels(count);
}

}  // namespace

QImage NewBitmapImage(QSize size) {
  if (size.isEmpty()) return QImage(size, QImage::Format_RGB32);
  const std::size_t cache_lines = (static_cast<std::size_t>(size.width()) * sizeof(QRgb) + kCacheLine - 1) / kCacheLine;
  const std::size_t line = (cache_lines | 1) * kCacheLine;
  const std::size_t count = line / sizeof(TColor) * static_cast<std::size_t>(size.height());
  auto* block = new (std::nothrow) Block;
  if (block == nullptr) return {};
  try {
    block->pixels = Take(count);
  } catch (const std::bad_alloc&) {
    delete block;
    return {};
  }
  block->count = count;
  auto* bits = reinterpret_cast<uchar*>(block->pixels.get());
  return QImage(bits, size.width(), size.height(), static_cast<qsizetype>(line), QImage::Format_RGB32, Release, block);
}

}  // namespace tessmo
