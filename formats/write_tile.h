#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fileout/byte_sink.h"
#include "fileout/replace_file.h"
#include "formats/decoded_picture.h"
#include "formats/tile_format.h"
#include "tile/pixel_surface.h"
#include "tile/sweep_options.h"

namespace tessmo {

// A tile to write: its colours and, for a picture that had transparency, a
// surface whose red channel is the tile's alpha (of the same size); the
// source's ICC profile, which the tile's pixels share.
struct TileImage {
  const PixelSurface& colors;
  const PixelSurface* alpha = nullptr;
  int threads = DefaultThreadCount();  // that may encode it
  std::span<const std::uint8_t> icc_profile = {};
};

// Encodes `tile` as `format` into `sink`: BMP by the project's 24-bit writer
// (alpha and profile dropped), PNG as RGB or RGBA, TIFF and WebP (lossless)
// likewise, JPEG at quality 95 (alpha dropped); every format but BMP with
// the ICC profile. Alpha is straight, never premultiplied; no orientation
// tag is written. Want of memory raises EOutOfMemory.
void WriteTile(ByteSink& sink, TileFormat format, const TileImage& tile);

// The same into the file `file_name`, through ReplaceFile: the name holds the
// old file or the whole tile, never a part.
void WriteTileFile(const std::string& file_name, TileFormat format, const TileImage& tile);

// A decoded picture (the periodic methods' results, say) written as
// `format`: PNG and TIFF in its own layout and depth, 16-bit grey as
// 16-bit grey; WebP, JPEG and BMP in 8 bits (16-bit samples to the
// nearest), as WriteTile writes them; its ICC profile as above.
void WritePicture(ByteSink& sink, TileFormat format, const DecodedPicture& picture, int threads = DefaultThreadCount());
// `sync` as for ReplaceFile: a batch tool leaves the flush to the system.
void WritePictureFile(const std::string& file_name, TileFormat format, const DecodedPicture& picture,
                      int threads = DefaultThreadCount(), ReplaceSync sync = ReplaceSync::kBeforeRename);

}  // namespace tessmo
