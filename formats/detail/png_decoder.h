#pragma once

#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

bool IsPng(PictureBytes bytes);

// The PNG in `bytes` through libpng: palettes and grey below 8 bits expanded
// to 8, a transparent colour (tRNS) to alpha, 16-bit samples kept; the iCCP
// profile as its bytes. A file that ends early, a checksum that fails or
// compressed data that does not inflate raises the bad-picture message
// naming `name`; warnings (an sRGB profile libpng knows as wrong, a damaged
// ancillary chunk, which is dropped) do not.
DecodedPicture DecodePng(PictureBytes bytes, const std::string& name);

}  // namespace tessmo
