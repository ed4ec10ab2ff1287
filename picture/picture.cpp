/*
 * Builds pictures whose sides fit 16 bits and guards the pixels by kind. Both factories check the
 * sides before narrowing them, so a large side raises instead of wrapping.
 */
#include "picture/picture.h"

#include <utility>

#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

Picture Picture::FromBitmap(QImage image) {
  CheckPictureSides(image.width(), image.height());
  Picture picture;
  picture.kind_ = PictureKind::Bitmap;
  picture.width_ = static_cast<std::int16_t>(image.width());
  picture.height_ = static_cast<std::int16_t>(image.height());
  // An RGB32 image is moved in without conversion; a null image takes neither branch and gives a 0
  // x 0 bitmap.
  if (image.format() == QImage::Format_RGB32) {
    picture.image_ = std::move(image);
  } else if (!image.isNull()) {
    picture.image_ = image.convertToFormat(QImage::Format_RGB32);
    // The source was not null, so a null result means the copy failed.
    if (picture.image_.isNull()) RaiseOutOfMemory();
  }
  return picture;
}

Picture Picture::FromNonBitmap(PictureKind kind, int width, int height, QImage shown) {
  CheckPictureSides(width, height);
  Picture picture;
  picture.kind_ = kind;
  picture.width_ = static_cast<std::int16_t>(width);
  picture.height_ = static_cast<std::int16_t>(height);
  picture.image_ = std::move(shown);
  return picture;
}

const QImage& Picture::Bitmap() const {
  if (!IsBitmap()) RaiseNotABitmap();
  return image_;
}

QImage& Picture::Bitmap() {
  if (!IsBitmap()) RaiseNotABitmap();
  return image_;
}

}  // namespace tessmo
