#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/decoded_picture.h"
#include "tile/packed_surface.h"
#include "tile/strip_surface.h"

namespace tessmo {

// A picture as the engine sweeps it: its colours packed, and for a picture
// with transparency its alpha in the red of a second surface (green and blue
// 0), which the engine blends as it blends a colour.
struct EngineSources {
  std::unique_ptr<PackedSurface> colors;
  std::unique_ptr<StripSurface> alpha;  // null when every pixel is opaque
  std::vector<std::uint8_t> icc_profile;
};

// The engine's sources of `picture`, 8 bits a channel: 16-bit samples go to
// the nearest 8-bit value (EightBitOf), grey to three equal channels. The
// picture is consumed a band of rows at a time, each band's memory given
// back as soon as it is packed, so that the two never take two whole copies.
EngineSources ToEngineSources(DecodedPicture picture);

// The colours of `picture` alone, as above, the picture left as it is.
PackedSurface PackedColours(const DecodedPicture& picture);

// The other way: packed colours as an 8-bit RGB picture.
DecodedPicture PictureOfPacked(const PackedSurface& colors);

}  // namespace tessmo
