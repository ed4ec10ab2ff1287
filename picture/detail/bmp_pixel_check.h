#pragma once

#include <QByteArray>

#include "picture/detail/bmp_header.h"

namespace tessmo {

// Walks the uncompressed pixel data of a BMP file whose headers passed
// ReadBmpHeader: every palette index must name an entry of the palette.
// Raises "ビットマップイメージが不正です" otherwise, so the decoder never sees
// data it would have to guess about. Run-length data is checked as DecodeRle
// places it.
void CheckBmpPixels(const ParsedBmpHeader& header, const QByteArray& file);

}  // namespace tessmo
