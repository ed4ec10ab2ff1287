#pragma once

#include <QImage>

namespace tessmo {

// Empties the clipboard and puts a copy of `bitmap` on it as an image, which
// X11 offers as image/png and image/bmp among others.
void AssignToClipboard(const QImage& bitmap);

}  // namespace tessmo
