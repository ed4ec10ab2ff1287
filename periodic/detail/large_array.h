#pragma once

#include <cstddef>
#include <memory>
#include <new>

#include <sys/mman.h>

namespace tessmo {

// An array of plain values left uninitialised, in pages of its own that the
// kernel may back with huge pages: the transforms' grid is walked a row here
// and a row there, a page each, and 4 KiB pages then cost a TLB miss a row.
template <class T>
class LargeArray {
 public:
  explicit LargeArray(std::size_t count) : bytes_(count * sizeof(T)) {
    if (bytes_ == 0) return;
    void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(memory, bytes_, MADV_HUGEPAGE);  // a hint: refused, the pages stay small
#endif
    data_ = static_cast<T*>(memory);
  }
  ~LargeArray() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  T* get() const { return data_; }

 private:
  std::size_t bytes_;
  T* data_ = nullptr;
};

}  // namespace tessmo
