#pragma once

#include "picture/picture.h"
#include "picture/picture_file.h"

namespace tessmo {

// An ICO file as a picture that is not a bitmap, sized by its first image.
// Raises "アイコンイメージが不正です" for a broken one.
Picture LoadIcon(const PictureFile& file);

}  // namespace tessmo
