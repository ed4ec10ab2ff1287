/*
 * Hands out unset blocks for pixels and bytes: plain ones below 2 MiB, larger ones aligned and
 * rounded up to whole 2 MiB pages and offered to the kernel as huge pages.
 */
#include "tile/pixel_memory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessmo {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

void* AllocateBlock(std::size_t bytes) {
  // Below a huge page the plain allocator's pages serve as well.
  if (bytes < kHugePage) {
    // malloc(0) may return null, which would pass for a failure here.
    void* small = std::malloc(bytes == 0 ? 1 : bytes);
    if (small == nullptr) throw std::bad_alloc();
    return small;
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  if (rounded < bytes) throw std::bad_alloc();
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) throw std::bad_alloc();
  AdviseHugePages(block, rounded);
  return block;
}

}  // namespace

void PixelMemoryRelease::operator()(void* block) const { std::free(block); }

PixelMemory AllocatePixels(std::size_t count) {
  // Without this check the product could wrap and yield too small a block.
  if (count > SIZE_MAX / sizeof(TColor)) throw std::bad_alloc();
  return PixelMemory(static_cast<TColor*>(AllocateBlock(count * sizeof(TColor))));
}

ByteMemory AllocateBytes(std::size_t count) { return ByteMemory(static_cast<std::uint8_t*>(AllocateBlock(count))); }

void AdviseHugePages(void* begin, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  // Rounding inwards keeps the hint off neighbouring memory: a range from 1 to 5 MiB gives 2 to 4
  // MiB, and one without a whole page gives no call.
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) / kHugePage * kHugePage;
  const auto last = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / kHugePage * kHugePage;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)bytes;
#endif
}

}  // namespace tessmo
