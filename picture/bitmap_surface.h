#pragma once

#include <QImage>

#include "tile/pixel_surface.h"

namespace tessmo {

// The engine's view of a Format_RGB32 QImage. Holds a reference: the image must
// outlive the surface and keep its size and format while the surface is used.
// Reads go through constScanLine, which never detaches, so several threads may
// read at once while nothing writes.
class BitmapSurface final : public PixelSurface {
 public:
  explicit BitmapSurface(QImage& image);

  std::int16_t Width() const override { return width_; }
  std::int16_t Height() const override { return height_; }
  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;
  void ReadRow(int x0, int y, int count, TColor* out) const override;
  void WriteColumn(int x, int y0, int count, const TColor* colors) override;

 private:
  QImage& image_;
  std::int16_t width_;
  std::int16_t height_;
};

// QRgb (0xAARRGGBB) and TColor (0x00BBGGRR) swap red and blue. Inline: the
// sweep's bulk reads and writes convert every pixel.
inline TColor ColorFromRgb(QRgb rgb) { return MakeColor(qBlue(rgb), qGreen(rgb), qRed(rgb)); }
inline QRgb RgbFromColor(TColor color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

}  // namespace tessmo
