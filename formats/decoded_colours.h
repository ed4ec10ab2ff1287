#pragma once

#include "formats/decoded_picture.h"
#include "tile/pixel_surface.h"

namespace tessmo {

// The colours of a decoded picture read as the engine reads pictures, in
// 8 bits a channel: 16-bit samples to the nearest (EightBitOf), grey as
// three equal channels, alpha left out. For figures measured on a picture
// that is tiled as samples rather than swept: nothing is copied. It is never
// written; the picture must outlive it.
class DecodedColours final : public PixelSurface {
 public:
  explicit DecodedColours(const DecodedPicture& picture) : picture_(picture) {}

  std::int16_t Width() const override { return static_cast<std::int16_t>(picture_.Width()); }
  std::int16_t Height() const override { return static_cast<std::int16_t>(picture_.Height()); }
  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;
  void ReadRow(int x0, int y, int count, TColor* out) const override;

 private:
  const DecodedPicture& picture_;
};

}  // namespace tessmo
