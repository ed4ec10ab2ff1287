#pragma once

#include <string>

#include "picture/picture.h"
#include "tile/packed_surface.h"
#include "tile/strip_surface.h"

namespace tessmo {

// Loads the file named `file_name` as the picture kind its extension names:
// "BMP" a bitmap, "ICO" an icon, "WMF" a placeable metafile. Either returns the
// whole picture or raises (EInvalidGraphic, EPictureTooLarge, EFOpenError,
// EOutOfMemory); nothing is returned half-loaded, so a caller that assigns the
// result keeps its previous picture on failure.
Picture LoadPicture(const std::string& file_name);

// The same file's pixels in strips, as the sweep reads them; plain bitmaps go
// there straight from the file. Raises what LoadPicture raises, and
// EInvalidGraphicOperation for a picture that is not a bitmap.
StripSurface LoadPictureInStrips(const std::string& file_name);

// The same in packed rows, which take a quarter less room; plain bitmaps are
// then their file's bytes, copied row by row.
PackedSurface LoadPicturePacked(const std::string& file_name);

}  // namespace tessmo
