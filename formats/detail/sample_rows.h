#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/decoded_picture.h"
#include "tile/pixel_surface.h"

namespace tessmo {

// The rows an encoder writes, whatever holds them: a tile's surfaces or a
// decoded picture.
class SampleRows {
 public:
  virtual ~SampleRows() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual ChannelLayout Layout() const = 0;
  virtual int Depth() const = 0;  // 8 or 16
  // Row y: Width() x ChannelCount(Layout()) samples, bytes at depth 8 and
  // native-endian std::uint16_t at depth 16, straight alpha. Safe to call
  // from several threads at once.
  virtual void ReadRow(int y, void* out) const = 0;

  std::size_t RowSamples() const { return static_cast<std::size_t>(Width()) * static_cast<std::size_t>(ChannelCount(Layout())); }
  std::size_t RowBytes() const { return RowSamples() * static_cast<std::size_t>(Depth() / 8); }
};

// A tile's rows: its colours and, when `alpha` is given, its alpha from
// that surface's red; RGB or RGBA of 8 bits.
class TileRows final : public SampleRows {
 public:
  TileRows(const PixelSurface& colors, const PixelSurface* alpha) : colors_(colors), alpha_(alpha) {}
  int Width() const override { return colors_.Width(); }
  int Height() const override { return colors_.Height(); }
  ChannelLayout Layout() const override { return alpha_ != nullptr ? ChannelLayout::kRgba : ChannelLayout::kRgb; }
  int Depth() const override { return 8; }
  void ReadRow(int y, void* out) const override;

 private:
  const PixelSurface& colors_;
  const PixelSurface* alpha_;
};

// A decoded picture's rows, as they are.
class PictureRows final : public SampleRows {
 public:
  explicit PictureRows(const DecodedPicture& picture) : picture_(picture) {}
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  ChannelLayout Layout() const override { return picture_.Layout(); }
  int Depth() const override { return picture_.Depth(); }
  void ReadRow(int y, void* out) const override;

 private:
  const DecodedPicture& picture_;
};

// Row y of `rows` as 8-bit samples laid out as `layout`: 16-bit samples to
// the nearest (EightBitOf), grey to three channels or colour to its red,
// alpha added as opaque or dropped. `scratch` is kept between calls.
void ReadRow8(const SampleRows& rows, int y, ChannelLayout layout, std::vector<std::uint8_t>& scratch, std::uint8_t* out);

}  // namespace tessmo
