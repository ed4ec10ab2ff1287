#pragma once

#include <QByteArray>
#include <QImage>

namespace tessmo {

// Decodes a whole file held in memory with Qt's reader for `format` ("bmp",
// "ico"), after our own checks have passed. Returns a null image when Qt
// refuses the data; raises EOutOfMemory when the refusal was for want of memory.
QImage DecodeWithQt(const QByteArray& file, const char* format);

}  // namespace tessmo
