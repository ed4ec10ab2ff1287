/*
 * Sanitizer malloc hooks fill new blocks up to the size limit with a byte held in one shared
 * atomic.
 */
#include "fuzz/heap_pattern.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include <sanitizer/allocator_interface.h>

namespace tessmo::fuzz {

namespace {

std::atomic<int> pattern{0};

void OnMalloc(const volatile void* block, std::size_t size) {
  if (block != nullptr && size <= kLargestPatternedBlock) {
    std::memset(const_cast<void*>(block), pattern.load(std::memory_order_relaxed), size);
  }
}

void OnFree(const volatile void*) {}

}  // namespace

void SetHeapPattern(std::uint8_t byte) {
  // Static, so the hooks are installed at most once; later calls change only the byte.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  (void)installed;
  pattern.store(byte, std::memory_order_relaxed);
}

}  // namespace tessmo::fuzz
