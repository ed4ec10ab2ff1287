#pragma once

#include <QImage>

#include "tile/strip_surface.h"

namespace tessmo {

// A picture whose red channel holds the alpha of `image` (Format_ARGB32) and
// whose green and blue are 0: the engine blends it as it blends a colour, so
// its tile's red is the tile's alpha.
StripSurface AlphaInRed(const QImage& image);

}  // namespace tessmo
