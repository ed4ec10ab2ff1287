#pragma once

#include <QByteArray>
#include <QImage>

#include "picture/detail/bmp_header.h"

namespace tessmo {

// Decodes the run-length pixels of a BMP file whose headers passed
// ReadBmpHeader into an indexed image of the picture's size with the file's
// palette. Pixels the stream does not give keep index 0. As common encoders
// code a row's padding as pixels, a run or an absolute block may reach past
// the end of its row, and a delta or an end of line past the last row: those
// pixels are dropped and decoding goes on with the next code. Raises
// "ビットマップイメージが不正です" for a stream that ends before its end mark
// and for a placed pixel whose index is past the palette.
QImage DecodeRle(const ParsedBmpHeader& header, const QByteArray& file);

}  // namespace tessmo
