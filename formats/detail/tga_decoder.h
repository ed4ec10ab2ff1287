#pragma once

#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

// Whether `bytes` begin with a header a TGA file can have: TGA has no
// signature, so this is tried after every format that has one.
bool LooksLikeTga(PictureBytes bytes);

// The TGA in `bytes` through stb_image: colour-mapped, true-colour and
// grey, raw and run-length encoded, with or without the version-2 footer,
// as grey, grey and alpha, RGB or RGBA of 8 bits. The rows are placed as the
// header's origin says, right to left included. The size is checked from
// the header before anything is decoded; a file that ends before its last
// pixel raises the bad-picture message naming `name`.
DecodedPicture DecodeTga(PictureBytes bytes, const std::string& name);

}  // namespace tessmo
