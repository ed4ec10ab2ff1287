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
}  // namespace

void PixelMemoryRelease::operator()(TColor* pixels) const { std::free(pixels); }

PixelMemory AllocatePixels(std::size_t count) {
  if (count > SIZE_MAX / sizeof(TColor)) throw std::bad_alloc();
  const std::size_t bytes = count * sizeof(TColor);
  // Below a huge page the plain allocator's pages serve as well.
  if (bytes < kHugePage) {
    auto* small = static_cast<TColor*>(std::malloc(bytes == 0 ? sizeof(TColor) : bytes));
    if (small == nullptr) throw std::bad_alloc();
    return PixelMemory(small);
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  auto* pixels = static_cast<TColor*>(std::aligned_alloc(kHugePage, rounded));
  if (pixels == nullptr) throw std::bad_alloc();
  AdviseHugePages(pixels, rounded);
  return PixelMemory(pixels);
}

void AdviseHugePages(void* begin, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  const auto first = (reinterpret_cast<std::uintptr_t>(begin) + kHugePage - 1) / kHugePage * kHugePage;
  const auto last = (reinterpret_cast<std::uintptr_t>(begin) + bytes) / kHugePage * kHugePage;
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)bytes;
#endif
}

}  // namespace tessmo
