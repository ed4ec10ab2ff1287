/*
 * Builds the inputs of the UI tests and checks their results pixel by pixel. ReferenceTile runs
 * the sweep on memory alone to get the expected tile, SurfaceOf brings an image from the program
 * into the same surface type, and FirstDifference compares the two.
 */
#include "fixtures.h"

#include <stdexcept>

#include "bmpfile/bmp_writer.h"
#include "tile/quadrant_sweep.h"

void WriteBmpFixture(const QString& file_name, const tessmo::PixelSurface& surface) {
  tessmo::WriteBmp24(file_name.toStdString(), surface.Width(), surface.Height(), surface);
}

void WriteIconFixture(const QString& file_name, int width, int height) {
  QImage icon(width, height, QImage::Format_ARGB32);
  icon.fill(qRgba(200, 40, 90, 255));
  // save() reports failure only through its result, for instance when the ico plugin is absent, so
  // it is turned into an exception here.
  if (!icon.save(file_name, "ICO")) throw std::runtime_error("cannot write the icon fixture");
}

tessmo::MemorySurface ReferenceTile(const tessmo::PixelSurface& source, std::int32_t coefficient) {
  tessmo::MemorySurface tile(source.Width(), source.Height());
  tessmo::QuadrantSweep(source, tile, coefficient);
  return tile;
}

tessmo::MemorySurface SurfaceOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  // Surface sides are 16-bit: an image side above 32767 would not survive the cast.
  tessmo::MemorySurface surface(static_cast<std::int16_t>(rgb.width()), static_cast<std::int16_t>(rgb.height()));
  for (int y = 0; y < rgb.height(); ++y) {
    for (int x = 0; x < rgb.width(); ++x) {
      const QRgb c = rgb.pixel(x, y);
      // MakeColor takes blue first, the reverse of qRgb.
      surface.SetPixel(x, y, tessmo::MakeColor(qBlue(c), qGreen(c), qRed(c)));
    }
  }
  return surface;
}

QString FirstDifference(const tessmo::PixelSurface& actual, const tessmo::PixelSurface& expected) {
  // Sizes must match first, as the loops index both surfaces by the bounds of `expected`.
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
    return QStringLiteral("size %1x%2, expected %3x%4")
        .arg(actual.Width())
        .arg(actual.Height())
        .arg(expected.Width())
        .arg(expected.Height());
  }
  for (int y = 0; y < expected.Height(); ++y) {
    for (int x = 0; x < expected.Width(); ++x) {
      if (actual.Pixel(x, y) != expected.Pixel(x, y)) {
        // Colours print as six hex digits padded with zeros: 0x5a becomes 00005a.
        return QStringLiteral("(%1, %2) is %3, expected %4")
            .arg(x)
            .arg(y)
            .arg(actual.Pixel(x, y), 6, 16, QChar(u'0'))
            .arg(expected.Pixel(x, y), 6, 16, QChar(u'0'));
      }
    }
  }
  return {};
}
