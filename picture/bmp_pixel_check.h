#pragma once

#include <QByteArray>

#include "picture/bmp_header.h"

namespace tessmo {

// Walks the pixel data of a BMP file whose headers passed ParseBmpHeader:
// every run-length code must stay inside the picture and the file, and every
// palette index must name an entry of the palette. Raises
// "ビットマップイメージが不正です" otherwise, so the decoder never sees data
// it would have to guess about.
void CheckBmpPixels(const BmpHeader& header, const QByteArray& file);

}  // namespace tessmo
