#pragma once

#include <QImage>

#include "formats/decoded_picture.h"

namespace tessmo {

// The QImage the viewer shows of `picture`: Format_RGB32, or Format_ARGB32
// with straight alpha when a pixel is not opaque; 8 bits a channel as
// ToEngineSources makes them. The picture is consumed a band of rows at a
// time, each band's memory given back once it is copied. Raises EOutOfMemory
// when the image cannot be had.
QImage ToShownImage(DecodedPicture picture);

}  // namespace tessmo
