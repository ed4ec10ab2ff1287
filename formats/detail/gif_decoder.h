#pragma once

#include <string>

#include "formats/decoded_picture.h"
#include "formats/detail/picture_bytes.h"

namespace tessmo {

bool IsGif(PictureBytes bytes);

// The first frame of the GIF in `bytes` through giflib, on a canvas of the
// logical screen's size: RGB, or RGBA when the frame has a transparent
// colour or leaves part of the screen uncovered (transparent there). A file
// whose first frame's data ends early or does not decode raises the
// bad-picture message naming `name`; what follows the first frame is not read.
DecodedPicture DecodeGif(PictureBytes bytes, const std::string& name);

}  // namespace tessmo
