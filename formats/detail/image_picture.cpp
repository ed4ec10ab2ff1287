/*
 * Turns a QImage into a decoded picture of the nearest layout, choosing channels and depth from
 * the format once and then filling row by row. CopyRow depends on that choice: its block copies
 * are right only because the picture's samples then lie exactly as Qt's do. Formats without a case
 * of their own take the slower path through QColor.
 */
#include "formats/detail/image_picture.h"

#include <algorithm>
#include <cstring>

namespace tessmo {

namespace {

// Formats with 10 bits a channel count too, so they are kept at depth 16. Anything not listed,
// including formats narrower than 8 bits, gets depth 8.
bool WiderThanEightBits(QImage::Format format) {
  switch (format) {
    case QImage::Format_BGR30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_RGB30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied: return true;
    default: return false;
  }
}

ChannelLayout LayoutOf(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16: return ChannelLayout::kGrey;
    // Only the two greyscale formats become grey; an indexed image with a grey table still comes
    // out as RGB or RGBA.
    default: return image.hasAlphaChannel() ? ChannelLayout::kRgba : ChannelLayout::kRgb;
  }
}

// Formats whose rows are read directly; any other goes pixel by pixel
// through QImage::pixelColor, slow but exact for every format Qt knows.
void CopyRow(const QImage& image, int y, DecodedPicture& picture) {
  const uchar* line = image.constScanLine(y);
  std::uint8_t* out = picture.Row(y);
  const int width = image.width();
  switch (image.format()) {
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB888:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBA64:
      // Copies the picture's row length, not Qt's: Qt pads lines to 4 bytes, so an RGB888 row 3
      // pixels wide has 9 bytes of samples in 12.
      std::memcpy(out, line, picture.RowBytes());
      return;
    case QImage::Format_RGBX64: {
      const auto* in = reinterpret_cast<const std::uint16_t*>(line);
      std::uint16_t* samples = picture.Row16(y);
      // The fourth sample of each pixel is filler, so the input steps by 4 and the output by 3.
      for (int x = 0; x < width; ++x, in += 4, samples += 3) std::copy(in, in + 3, samples);
      return;
    }
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Indexed8: {
      // An RGB32 picture has no alpha channel, so that format's unused top byte is left out.
      const bool alpha = HasAlpha(picture.Layout());
      const QList<QRgb> table = image.colorTable();
      for (int x = 0; x < width; ++x) {
        QRgb pixel = 0;
        if (image.format() == QImage::Format_Indexed8) {
          const auto index = static_cast<qsizetype>(line[x]);
          // An index past the colour table becomes opaque black instead of reading beyond the
          // table.
          pixel = index < table.size() ? table[index] : qRgb(0, 0, 0);
        } else {
          pixel = reinterpret_cast<const QRgb*>(line)[x];
        }
        *out++ = static_cast<std::uint8_t>(qRed(pixel));
        *out++ = static_cast<std::uint8_t>(qGreen(pixel));
        *out++ = static_cast<std::uint8_t>(qBlue(pixel));
        if (alpha) *out++ = static_cast<std::uint8_t>(qAlpha(pixel));
      }
      return;
    }
    default: break;
  }
  const int channels = picture.Channels();
  for (int x = 0; x < width; ++x) {
    // QColor's components are not premultiplied, so premultiplied formats come out with straight
    // alpha here.
    const QRgba64 pixel = image.pixelColor(x, y).rgba64();
    const std::uint16_t samples[4] = {pixel.red(), pixel.green(), pixel.blue(), pixel.alpha()};
    // With three channels the loop stops before alpha.
    for (int c = 0; c < channels; ++c) {
      const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c);
      if (picture.Depth() == 16) {
        picture.Row16(y)[at] = samples[c];
      } else {
        picture.Row(y)[at] = static_cast<std::uint8_t>(samples[c] >> 8);  // exact: 8-bit values come as v * 257
      }
    }
  }
}

}  // namespace

DecodedPicture PictureOfImage(const QImage& image) {
  // The constructor refuses an oversized image before any row is converted.
  DecodedPicture picture(image.width(), image.height(), LayoutOf(image), WiderThanEightBits(image.format()) ? 16 : 8);
  for (int y = 0; y < image.height(); ++y) CopyRow(image, y, picture);
  return picture;
}

}  // namespace tessmo
