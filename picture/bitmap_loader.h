#pragma once

#include "picture/picture.h"
#include "picture/picture_file.h"

namespace tessmo {

// A BMP file as a bitmap picture: our checks of the headers and the pixel data
// first, then Qt's decoder. Raises "ビットマップイメージが不正です" otherwise.
Picture LoadBitmap(const PictureFile& file);

}  // namespace tessmo
