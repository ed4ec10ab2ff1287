#pragma once

#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

bool IsJpeg(PictureBytes bytes);

// The JPEG in `bytes` through libjpeg-turbo: grey as grey, colour (and
// CMYK, as Adobe writes it) as RGB, 8 bits; turned upright by its EXIF
// orientation; the ICC profile of its APP2 chunks joined. A file that ends
// before its end marker, or entropy-coded data the decoder had to guess at
// (a bad code, a lost restart marker, a segment cut short, an inconsistent
// progression), raises the bad-picture message naming `name`; warnings about
// what lies around the picture (extraneous bytes before a marker, an unknown
// JFIF revision or Adobe transform, a bad ICC chunk) do not.
DecodedPicture DecodeJpeg(PictureBytes bytes, const std::string& name);

}  // namespace tessmo
