#pragma once

#include <cstdint>

#include <QImage>

namespace tessmo {

enum class PictureKind { None, Bitmap, Icon, Metafile };

// What an image control holds: nothing, a bitmap whose pixels can be read and
// written, or an icon or metafile that only has a size.
class Picture {
 public:
  Picture() = default;

  // Takes any QImage and holds it as Format_RGB32 (alpha dropped, colours kept).
  // Raises EPictureTooLarge beyond 16-bit sides, EOutOfMemory if the copy fails.
  static Picture FromBitmap(QImage image);
  // A picture without pixels: an icon or a metafile. `shown` is what a control
  // may paint for it (null when there is nothing to paint).
  static Picture FromNonBitmap(PictureKind kind, int width, int height, QImage shown = {});

  PictureKind Kind() const { return kind_; }
  std::int16_t Width() const { return width_; }
  std::int16_t Height() const { return height_; }
  bool IsBitmap() const { return kind_ == PictureKind::Bitmap; }

  // Raise EInvalidGraphicOperation unless IsBitmap().
  const QImage& Bitmap() const;
  QImage& Bitmap();

  // What a control paints: the bitmap, the icon's first image, or null.
  const QImage& Shown() const { return image_; }

 private:
  PictureKind kind_ = PictureKind::None;
  std::int16_t width_ = 0;
  std::int16_t height_ = 0;
  QImage image_;
};

}  // namespace tessmo
