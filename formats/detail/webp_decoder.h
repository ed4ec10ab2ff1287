#pragma once

#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

bool IsWebp(PictureBytes bytes);

// The WebP in `bytes` through libwebp (an animation's first frame on its
// canvas), RGB or RGBA with straight alpha, 8 bits; the ICCP chunk's profile
// through libwebpdemux. A file that ends before its RIFF size says, or whose
// bitstream does not decode, raises the bad-picture message naming `name`.
DecodedPicture DecodeWebp(PictureBytes bytes, const std::string& name);

}  // namespace tessmo
