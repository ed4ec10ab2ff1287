// A picture holds a bitmap as 24-bit colours, or only a size.
#include <string>

#include <gtest/gtest.h>

#include "picture/graphic_error.h"
#include "picture/picture.h"

namespace tessmo {
namespace {

// Both sources must end up as RGB32, so code that reads the pixels has one format to handle.
TEST(PictureFromBitmap, KeepsEveryColourWhateverTheSourceFormat) {
  QImage argb(2, 1, QImage::Format_ARGB32);
  // With alpha 0, a conversion that multiplied the channels by alpha would turn this pixel black
  // instead of keeping 10, 20, 30.
  argb.setPixel(0, 0, qRgba(10, 20, 30, 0));  // transparent: colour must still survive
  argb.setPixel(1, 0, qRgba(200, 100, 50, 128));
  const Picture from_argb = Picture::FromBitmap(argb);
  EXPECT_EQ(from_argb.Bitmap().format(), QImage::Format_RGB32);
  EXPECT_EQ(from_argb.Bitmap().pixel(0, 0), qRgb(10, 20, 30));
  EXPECT_EQ(from_argb.Bitmap().pixel(1, 0), qRgb(200, 100, 50));

  // The stored pixel is index 0, so the expected colour can come only from looking it up in the
  // colour table.
  QImage indexed(1, 1, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(1, 2, 3)});
  indexed.fill(0);
  const Picture from_indexed = Picture::FromBitmap(indexed);
  EXPECT_EQ(from_indexed.Bitmap().format(), QImage::Format_RGB32);
  EXPECT_EQ(from_indexed.Bitmap().pixel(0, 0), qRgb(1, 2, 3));
}

// The limit is that of a signed 16-bit number: a width of 32767 is accepted and 32768 throws.
TEST(PictureFromBitmap, RefusesSidesBeyondSixteenBits) {
  EXPECT_THROW(Picture::FromBitmap(QImage(32768, 1, QImage::Format_RGB32)), EPictureTooLarge);
  const Picture widest = Picture::FromBitmap(QImage(32767, 1, QImage::Format_RGB32));
  EXPECT_EQ(widest.Width(), 32767);
}

// A metafile picture still answers Width and Height, so callers can lay it out, but asking for its
// bitmap throws just as it does for an empty picture.
TEST(PictureWithoutBitmap, RaisesOnEveryUseOfPixels) {
  Picture none;
  EXPECT_EQ(none.Kind(), PictureKind::None);
  EXPECT_THROW((void)none.Bitmap(), EInvalidGraphicOperation);
  const Picture metafile = Picture::FromNonBitmap(PictureKind::Metafile, 40, 30);
  EXPECT_EQ(metafile.Width(), 40);
  EXPECT_EQ(metafile.Height(), 30);
  EXPECT_THROW((void)metafile.Bitmap(), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace tessmo
