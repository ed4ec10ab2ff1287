#pragma once

#include "picture/picture.h"
#include "picture/picture_file.h"

namespace tessmo {

// A BMP file as a bitmap picture: our checks of the headers and the pixel data
// first, then the pixels, plain ones read by us (DecodesDirectly), all others
// by Qt's decoder. Raises "ビットマップイメージが不正です" otherwise.
Picture LoadBitmap(const PictureFile& file);

// The same with Qt's decoder for every kind of pixels.
Picture LoadBitmapThroughQt(const PictureFile& file);

}  // namespace tessmo
