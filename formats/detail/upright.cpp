/*
 * Rearranges a decoded picture's pixels to undo its stored orientation. TurnUpright turns the
 * pixel's size in bytes into a template argument, and TurnPixels then maps the orientation to a
 * mirror, a flip, both, or a transposition. Pixels move as whole byte arrays, so channel order and
 * sample depth play no part beyond that size.
 */
#include "formats/detail/upright.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tessmo {

namespace {

// A quarter turn reads the rows across in blocks, so that both pictures stay
// in the cache while a block is moved.
constexpr int kBlock = 32;

// An array of bytes has no padding and needs no alignment, so pointer steps over a row go exactly
// one pixel at a time.
template <std::size_t kBytes>
using Pixel = std::array<std::uint8_t, kBytes>;

template <std::size_t kBytes>
Pixel<kBytes>* PixelsOf(DecodedPicture& picture, int y) {
  return reinterpret_cast<Pixel<kBytes>*>(picture.Row(y));
}

template <std::size_t kBytes>
void Mirror(DecodedPicture& picture) {
  for (int y = 0; y < picture.Height(); ++y) std::reverse(PixelsOf<kBytes>(picture, y), PixelsOf<kBytes>(picture, y) + picture.Width());
}

void Flip(DecodedPicture& picture) {
  // The middle row of an odd height stays: with 5 rows, 0 swaps with 4 and 1 with 3.
  for (int top = 0, bottom = picture.Height() - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(picture.Row(top), picture.Row(top) + picture.RowBytes(), picture.Row(bottom));
  }
}

// The picture whose pixel (x, y) is the stored one at column y (or width - 1
// - y when `from_right`) of row x (or height - 1 - x when `from_bottom`).
template <std::size_t kBytes>
DecodedPicture Transposed(DecodedPicture& stored, bool from_right, bool from_bottom) {
  const int width = stored.Width(), height = stored.Height();
  DecodedPicture turned(height, width, stored.Layout(), stored.Depth());
  // Blocks at the edges are cut by std::min: a width of 70 gives 0 to 31, 32 to 63 and 64 to 69.
  for (int y0 = 0; y0 < width; y0 += kBlock) {
    for (int x0 = 0; x0 < height; x0 += kBlock) {
      for (int y = y0; y < std::min(y0 + kBlock, width); ++y) {
        Pixel<kBytes>* out = PixelsOf<kBytes>(turned, y);
        const int column = from_right ? width - 1 - y : y;
        for (int x = x0; x < std::min(x0 + kBlock, height); ++x) {
          out[x] = PixelsOf<kBytes>(stored, from_bottom ? height - 1 - x : x)[column];
        }
      }
    }
  }
  // Taken out of `stored`, which loses it; the callers overwrite that picture at once.
  turned.SetIccProfile(stored.TakeIccProfile());
  return turned;
}

template <std::size_t kBytes>
void TurnPixels(DecodedPicture& picture, Orientation orientation) {
  switch (orientation) {
    case Orientation::kUpright: break;
    case Orientation::kMirrored: Mirror<kBytes>(picture); break;
    case Orientation::kTurned180:
      // Together they send (x, y) to (width - 1 - x, height - 1 - y), in either order.
      Mirror<kBytes>(picture);
      Flip(picture);
      break;
    case Orientation::kFlipped: Flip(picture); break;
    case Orientation::kTransposed: picture = Transposed<kBytes>(picture, false, false); break;
    // From a stored picture 3 wide and 2 high, the new pixel (0, 0) is column 0 of row 1: the
    // bottom left corner goes to the top left.
    case Orientation::kTurnedRight: picture = Transposed<kBytes>(picture, false, true); break;
    case Orientation::kTransverse: picture = Transposed<kBytes>(picture, true, true); break;
    case Orientation::kTurnedLeft: picture = Transposed<kBytes>(picture, true, false); break;
  }
}

}  // namespace

void TurnUpright(DecodedPicture& picture, Orientation orientation) {
  // Different layouts share a size: 2 bytes are grey with alpha at 8 bits or grey at 16. RGB at 16
  // bits gives 3 * 16 / 8 = 6, and RGBA at 16 bits gives 8, the default.
  switch (picture.Channels() * picture.Depth() / 8) {
    case 1: TurnPixels<1>(picture, orientation); break;
    case 2: TurnPixels<2>(picture, orientation); break;
    case 3: TurnPixels<3>(picture, orientation); break;
    case 4: TurnPixels<4>(picture, orientation); break;
    case 6: TurnPixels<6>(picture, orientation); break;
    default: TurnPixels<8>(picture, orientation); break;
  }
}

}  // namespace tessmo
