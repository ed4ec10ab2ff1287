#include "picture/detail/qt_image_decode.h"

#include <QBuffer>
#include <QImageReader>

#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"
#include "picture/qt_allocation_limit.h"

namespace tessmo {

namespace {

// We decode into an image of our own, but should Qt allocate one itself its
// default limit of 128 MB would call a valid picture (16384 x 16384 at 8 bits
// is 256 MB) too large. Allow the largest 32-bit image Qt's decoders produce;
// the headers are checked against that size before Qt sees them.
constexpr int kAllocationLimitMb = QtAllocationLimitMb(4 * kMaxDecodedPixels);

bool CanAllocate(QSize size, QImage::Format format) {
  if (format == QImage::Format_Invalid) format = QImage::Format_ARGB32;
  return !QImage(size, format).isNull();
}

}  // namespace

QImage DecodeWithQt(const QByteArray& file, const char* format) {
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  const QSize size = reader.size();
  const QImage::Format image_format = reader.imageFormat();
  // Run-length pictures may skip pixels, and Qt leaves those unwritten. Hand
  // it a zeroed image to decode into, so they come out as the first palette
  // colour (as on a fresh device-independent bitmap) instead of stray memory.
  QImage image;
  if (size.isValid() && !size.isEmpty() && image_format != QImage::Format_Invalid) {
    image = QImage(size, image_format);
    if (image.isNull()) RaiseOutOfMemory();
    image.fill(0);
  }
  if (reader.read(&image)) return image;
  // Qt says only that it failed; a retry at the stated size tells memory apart.
  if (size.isValid() && !size.isEmpty() && !CanAllocate(size, image_format)) RaiseOutOfMemory();
  return {};
}

}  // namespace tessmo
