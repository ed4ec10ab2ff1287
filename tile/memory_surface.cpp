#include "tile/memory_surface.h"

#include <algorithm>

namespace tessmo {

MemorySurface::MemorySurface(std::int16_t width, std::int16_t height, TColor fill)
    : width_(std::max<std::int16_t>(width, 0)),
      height_(std::max<std::int16_t>(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

}  // namespace tessmo
