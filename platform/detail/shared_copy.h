#pragma once

#include <QImage>

#include "picture/copy_rect.h"

namespace tessmo {

// CopyRect, except that a copy of the whole of `source` onto the whole of a
// `target` of its size and format takes the source's pixels as they are: the
// two share them until either is written (Qt's copy on write), which gives the
// same pixels as a copy without touching them.
void CopyImageRect(QImage& target, const PixelRect& target_rect, const QImage& source, const PixelRect& source_rect);

// Whether `rect` is the whole of a picture of `size`.
bool CoversWhole(const PixelRect& rect, QSize size);

}  // namespace tessmo
