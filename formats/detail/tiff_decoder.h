#pragma once

#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

bool IsTiff(PictureBytes bytes);

// The first picture of the TIFF in `bytes` through libtiff, turned upright
// by its orientation tag, its ICC profile (tag 34675) as its bytes.
// Grey and RGB of 8 or 16 bits a sample (any compression libtiff decodes,
// strips or tiles, one plane or several) are read sample for sample:
// unassociated alpha stays as it is, associated alpha is divided out once
// (c = round(c x max / a), colour 0 where a is 0), 16 bits stay 16. Every
// other kind libtiff's RGBA reader takes (palette, CMYK, YCbCr and JPEG,
// fewer bits) comes as its 8-bit RGB or RGBA, and a kind neither takes
// (floating-point samples, say) through Qt's reader. A file that ends early
// or whose data does not decode raises the bad-picture message naming `name`.
DecodedPicture DecodeTiff(PictureBytes bytes, const std::string& name);

}  // namespace tessmo
