#pragma once

#include <string>

#include "picture/picture.h"
#include "tile/packed_surface.h"

namespace tessmo {

// Loads the file named `file_name` as the picture kind its extension names:
// "BMP" a bitmap, "ICO" an icon, "WMF" a placeable metafile. Either returns the
// whole picture or raises (EInvalidGraphic, EPictureTooLarge, EFOpenError,
// EOutOfMemory); nothing is returned half-loaded, so a caller that assigns the
// result keeps its previous picture on failure.
Picture LoadPicture(const std::string& file_name);

// The same file's pixels in packed rows, as the sweep reads them; plain
// bitmaps are their file's bytes, copied row by row. Raises what LoadPicture
// raises, and EInvalidGraphicOperation for a picture that is not a bitmap.
PackedSurface LoadPicturePacked(const std::string& file_name);

}  // namespace tessmo
