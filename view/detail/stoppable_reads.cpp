/*
 * Forwards reads to another surface, looking at a stop flag before each pixel or row.
 */
#include "view/detail/stoppable_reads.h"

#include <stdexcept>

#include "platform/abort_error.h"

namespace tessmo {

void StoppableReads::CheckStop() const {
  // Relaxed order is enough, as the flag announces no other data.
  if (stop_.load(std::memory_order_relaxed)) throw EAbort();
}

TColor StoppableReads::Pixel(int x, int y) const {
  CheckStop();
  return picture_.Pixel(x, y);
}

void StoppableReads::SetPixel(int, int, TColor) { throw std::logic_error("StoppableReads is never written"); }

void StoppableReads::ReadRow(int x0, int y, int count, TColor* out) const {
  CheckStop();
  picture_.ReadRow(x0, y, count, out);
}

}  // namespace tessmo
