#pragma once

#include "tile/exception.h"

namespace tessmo {

// The one text of every want of memory: a failed allocation in the loaders, the
// window's bitmaps, the tools, and a std::bad_alloc that reaches the error box.
inline constexpr const char* kOutOfMemoryText = "メモリが不足しています";

class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void RaiseOutOfMemory();

}  // namespace tessmo
