#pragma once

#include "picture/picture.h"
#include "picture/picture_file.h"

namespace tessmo {

// A placeable WMF file as a picture that is not a bitmap, sized by its
// bounding box at 96 pixels per inch. The records are walked, not drawn.
// Raises "メタファイルが不正です" for a broken one.
Picture LoadMetafile(const PictureFile& file);

}  // namespace tessmo
