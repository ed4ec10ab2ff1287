#pragma once

#include <string>

#include "fileout/byte_sink.h"
#include "formats/tile_format.h"
#include "tile/pixel_surface.h"
#include "tile/sweep_options.h"

namespace tessmo {

// A tile to write: its colours and, for a picture that had transparency, a
// surface whose red channel is the tile's alpha (of the same size).
struct TileImage {
  const PixelSurface& colors;
  const PixelSurface* alpha = nullptr;
  int threads = DefaultThreadCount();  // that may encode it
};

// Encodes `tile` as `format` into `sink`: BMP by the project's 24-bit writer
// (alpha dropped), PNG as RGB or RGBA, TIFF and WebP (lossless) likewise, JPEG
// at quality 95 (alpha dropped). Alpha is straight, never premultiplied.
void WriteTile(ByteSink& sink, TileFormat format, const TileImage& tile);

// The same into the file `file_name`, through ReplaceFile: the name holds the
// old file or the whole tile, never a part.
void WriteTileFile(const std::string& file_name, TileFormat format, const TileImage& tile);

}  // namespace tessmo
