/*
 * Keeps a size and an image whose pixels are made only when a copy or a reader needs them. SetSize
 * drops the old pixels, so whatever was copied before it is gone.
 */
#include "platform/bitmap.h"

#include "picture/out_of_memory.h"
#include "platform/detail/shared_copy.h"
#include "platform/image_canvas.h"

namespace tessmo {

void Bitmap::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
  image_ = QImage();
}

void Bitmap::CopyRect(const PixelRect& target, ImageCanvas& from, const PixelRect& source) {
  const QImage& source_image = from.Image();
  const QSize size(width_, height_);
  // Sharing is possible only while nothing has been drawn and the copy replaces everything;
  // otherwise the white bitmap must exist first, since a partial copy leaves some of it showing.
  if (image_.isNull() && CoversWhole(target, size) && source_image.size() == size &&
      source_image.format() == QImage::Format_RGB32 && CoversWhole(source, source_image.size())) {
    image_ = source_image;
    return;
  }
  CopyImageRect(Pixels(), target, source_image, source);
}

const QImage& Bitmap::Image() { return Pixels(); }

QImage& Bitmap::Pixels() {
  // A side of 0 leaves the image null and raises nothing.
  if (image_.isNull() && width_ > 0 && height_ > 0) {
    image_ = QImage(width_, height_, QImage::Format_RGB32);
    if (image_.isNull()) RaiseOutOfMemory();
    image_.fill(Qt::white);
  }
  return image_;
}

}  // namespace tessmo
