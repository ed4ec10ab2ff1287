#pragma once

#include <bit>
#include <cstdint>

#include <QImage>

#include "picture/bitmap_surface.h"
#include "tile/pixel_surface.h"

namespace tessmo {

// A plane of a 32-bit QImage (Format_RGB32 or Format_ARGB32, straight alpha)
// as the engine reads and writes pictures: its colours, or its alpha as red.
// Rows are read and written straight in the image's memory, by any number of
// threads at once for different pixels, so the sweep takes its fast paths
// over the image itself: no copy of the picture, none of the tile.
//
// A plane made by Reading() never writes its image and never detaches it, so
// an image the window shows may be read on another thread; one made by
// Writing() takes the image's memory once (the image must not be shared).
// The image must outlive the plane and keep its size and format.
class ImagePlane final : public PixelSurface {
 public:
  enum class Channel {
    kColors,      // red, green and blue; a write makes the pixel opaque
    kAlphaInRed,  // the alpha as red, green and blue 0; a write sets only the alpha
  };

  static ImagePlane Reading(const QImage& image, Channel channel);
  static ImagePlane Writing(QImage& image, Channel channel);

  std::int16_t Width() const override { return width_; }
  std::int16_t Height() const override { return height_; }
  TColor Pixel(int x, int y) const override { return Contains(x, y) ? Read(Line(y)[x]) : kOutsideColor; }
  void SetPixel(int x, int y, TColor color) override;
  void ReadRow(int x0, int y, int count, TColor* out) const override;
  void PrefetchRow(int x0, int y, int count) const override;
  void WriteColumn(int x, int y0, int count, const TColor* colors) override;
  void WriteRow(int x0, int y, int count, const TColor* colors) override;
  bool AcceptsUnorderedColumnWrites() const override { return true; }

 private:
  ImagePlane(const QImage& image, std::uint8_t* writable, Channel channel);

  const QRgb* Line(int y) const { return reinterpret_cast<const QRgb*>(bits_ + static_cast<qsizetype>(y) * line_); }
  std::uint8_t* WritableAt(int x, int y) const;
  TColor Read(QRgb rgb) const {
    return channel_ == Channel::kAlphaInRed ? static_cast<TColor>(qAlpha(rgb)) : ColorFromRgb(rgb);
  }
  void Write(int x, int y, TColor color) const;

  // The byte of a pixel in memory that holds its alpha.
  static constexpr int kAlphaByte = std::endian::native == std::endian::little ? 3 : 0;

  const std::uint8_t* bits_;
  std::uint8_t* writable_;  // null for a plane that only reads
  qsizetype line_;
  std::int16_t width_;
  std::int16_t height_;
  Channel channel_;
};

}  // namespace tessmo
