#pragma once

#include <cstdint>

#include "formats/decoded_picture.h"

namespace tessmo {

inline std::uint8_t EightBit(std::uint8_t sample) { return sample; }
inline std::uint8_t EightBit(std::uint16_t sample) { return EightBitOf(sample); }

// Calls put(x, red, green, blue, alpha) for each of the `width` pixels of
// `row`, laid out as `layout`, in 8-bit values: 16-bit samples to the
// nearest (EightBitOf), grey as three equal channels, alpha 255 where the
// layout has none. The layout is decided once a row, not once a pixel.
template <typename Sample, typename Put>
void EachPixel8(const Sample* row, ChannelLayout layout, int width, Put&& put) {
  switch (layout) {
    case ChannelLayout::kGrey:
      for (int x = 0; x < width; ++x) {
        const std::uint8_t v = EightBit(row[x]);
        put(x, v, v, v, std::uint8_t{0xFF});
      }
      break;
    case ChannelLayout::kGreyAlpha:
      for (int x = 0; x < width; ++x, row += 2) {
        const std::uint8_t v = EightBit(row[0]);
        put(x, v, v, v, EightBit(row[1]));
      }
      break;
    case ChannelLayout::kRgb:
      for (int x = 0; x < width; ++x, row += 3) put(x, EightBit(row[0]), EightBit(row[1]), EightBit(row[2]), std::uint8_t{0xFF});
      break;
    case ChannelLayout::kRgba:
      for (int x = 0; x < width; ++x, row += 4) put(x, EightBit(row[0]), EightBit(row[1]), EightBit(row[2]), EightBit(row[3]));
      break;
  }
}

// The same for row y of `picture`, whatever its depth.
template <typename Put>
void EachPixel8(const DecodedPicture& picture, int y, Put&& put) {
  if (picture.Depth() == 16) {
    EachPixel8(picture.Row16(y), picture.Layout(), picture.Width(), put);
  } else {
    EachPixel8(picture.Row(y), picture.Layout(), picture.Width(), put);
  }
}

}  // namespace tessmo
