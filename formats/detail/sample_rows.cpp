/*
 * Feeds encoders one row at a time from a tile's surfaces or a decoded picture, and converts such
 * a row to the 8-bit layout a caller asks for. ReadRow8 first fetches the row in the source's own
 * layout and depth into the caller's scratch, then rewrites it pixel by pixel.
 */
#include "formats/detail/sample_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formats/detail/pixel_rows.h"

namespace tessmo {

namespace {
// Pixels a tile's row is read in at a time, on the stack.
constexpr int kPiece = 256;
}  // namespace

void TileRows::ReadRow(int y, void* out) const {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::array<TColor, kPiece> colors{}, alpha{};
  // A row 600 pixels wide is read as 256, 256 and 88.
  for (int x0 = 0; x0 < Width(); x0 += kPiece) {
    const int count = std::min(kPiece, Width() - x0);
    colors_.ReadRow(x0, y, count, colors.data());
    if (alpha_ != nullptr) alpha_->ReadRow(x0, y, count, alpha.data());
    for (int i = 0; i < count; ++i) {
      const TColor c = colors[static_cast<std::size_t>(i)];
      *bytes++ = static_cast<std::uint8_t>(RedOf(c));
      *bytes++ = static_cast<std::uint8_t>(GreenOf(c));
      *bytes++ = static_cast<std::uint8_t>(BlueOf(c));
      // Written under the same condition by which Layout() reports RGBA, so the bytes written
      // match RowBytes().
      if (alpha_ != nullptr) *bytes++ = static_cast<std::uint8_t>(RedOf(alpha[static_cast<std::size_t>(i)]));
    }
  }
}

void PictureRows::ReadRow(int y, void* out) const { std::memcpy(out, picture_.Row(y), picture_.RowBytes()); }

void ReadRow8(const SampleRows& rows, int y, ChannelLayout layout, std::vector<std::uint8_t>& scratch, std::uint8_t* out) {
  // Sized before the read, since ReadRow writes RowBytes() bytes through a bare pointer.
  scratch.resize(rows.RowBytes());
  rows.ReadRow(y, scratch.data());
  const int channels = ChannelCount(layout);
  const auto put = [out, channels](int x, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    std::uint8_t* pixel = out + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
    switch (channels) {
      case 1: pixel[0] = r; break;
      case 2: pixel[0] = r, pixel[1] = a; break;
      case 3: pixel[0] = r, pixel[1] = g, pixel[2] = b; break;
      default: pixel[0] = r, pixel[1] = g, pixel[2] = b, pixel[3] = a; break;
    }
  };
  if (rows.Depth() == 16) {
    EachPixel8(reinterpret_cast<const std::uint16_t*>(scratch.data()), rows.Layout(), rows.Width(), put);
  } else {
    EachPixel8(scratch.data(), rows.Layout(), rows.Width(), put);
  }
}

}  // namespace tessmo
