#pragma once

#include <QImage>

#include "formats/decoded_picture.h"

namespace tessmo {

// The samples of a QImage of any format, straight alpha: grey formats as
// grey, every other as RGB or RGBA; 16 bits a sample where the format has
// more than 8 bits a channel. Pixels are converted here, row by row, and
// never by Qt's conversions, which may wait on Qt's thread pool.
DecodedPicture PictureOfImage(const QImage& image);

}  // namespace tessmo
