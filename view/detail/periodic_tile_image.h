#pragma once

#include <QImage>

#include "periodic/periodic_tile.h"

namespace tessmo {

// The periodic tile of a picture the viewer shows (Format_RGB32, or
// Format_ARGB32 with straight alpha, 8 bits a channel): red, green, blue
// and any alpha each made periodic as tessmo-tile makes an 8-bit picture's,
// on `options.threads`. The source is only read. A stop raised by
// options.progress leaves here and no tile is made; no room raises
// EOutOfMemory.
QImage PeriodicTileOfImage(const QImage& source, const PeriodicOptions& options);

}  // namespace tessmo
