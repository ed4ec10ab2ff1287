#pragma once

#include <string>

#include "picture/picture.h"

namespace tessmo {

// Loads the file named `fileName` as the picture kind its extension names:
// "BMP" a bitmap, "ICO" an icon, "WMF" a placeable metafile. Either returns the
// whole picture or raises (EInvalidGraphic, EPictureTooLarge, EFOpenError,
// EOutOfMemory); nothing is returned half-loaded, so a caller that assigns the
// result keeps its previous picture on failure.
Picture LoadPicture(const std::string& fileName);

}  // namespace tessmo
