#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tessmo {

// The channels of a pixel, in the order its samples lie.
enum class ChannelLayout : std::uint8_t { kGrey, kGreyAlpha, kRgb, kRgba };

int ChannelCount(ChannelLayout layout);
// The layout of `count` channels, 1 to 4, in the order above.
ChannelLayout LayoutOfChannels(int count);
bool HasAlpha(ChannelLayout layout);
// The layout with an alpha channel added (kRgb -> kRgba) or dropped.
ChannelLayout WithAlpha(ChannelLayout layout, bool alpha);

// Raises EPictureTooLarge for sides beyond kMaxPictureSide or more than
// kMaxDecodedPixels pixels, as DecodedPicture does: for decoders that must
// refuse a size before a library allocates for it.
void CheckDecodableSize(long long width, long long height);

// The nearest 8-bit value of a 16-bit sample, round(v / 257): v / 257 is
// never a tie (257 is odd), and floor((v + 128) / 257) differs from
// floor((v + 128.5) / 257) only where v + 128.5 would be a multiple of 257,
// which a half can never be.
constexpr std::uint8_t EightBitOf(std::uint16_t sample) { return static_cast<std::uint8_t>((sample + 128u) / 257u); }

// A picture as its file holds it, ready for any use: width and height, the
// channel layout, 8 or 16 bits a sample, and the samples themselves, upright
// (whatever orientation the file states is applied), alpha straight (never
// premultiplied), rows top to bottom without padding. A sample is one byte
// at depth 8 and one native-endian std::uint16_t at depth 16. The file's ICC
// profile comes along as its raw bytes, empty when it has none.
//
// Move-only: a picture of 16384 x 16384 is gigabytes, and a copy is never
// wanted by accident.
class DecodedPicture {
 public:
  // Room for the samples, left unset. Sides beyond kMaxPictureSide or more
  // than kMaxDecodedPixels pixels raise EPictureTooLarge before anything is
  // allocated; no room raises std::bad_alloc. Depth is 8 or 16.
  DecodedPicture(int width, int height, ChannelLayout layout, int depth);
  // Takes over samples a library allocated, laid out as above; `release`
  // frees them. The size is checked as above (and `release` called on refusal).
  DecodedPicture(int width, int height, ChannelLayout layout, int depth, std::uint8_t* samples,
                 void (*release)(void*));

  DecodedPicture(DecodedPicture&&) noexcept = default;
  DecodedPicture& operator=(DecodedPicture&&) noexcept = default;
  DecodedPicture(const DecodedPicture&) = delete;
  DecodedPicture& operator=(const DecodedPicture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  ChannelLayout Layout() const { return layout_; }
  int Depth() const { return depth_; }
  int Channels() const { return ChannelCount(layout_); }
  // Samples in a row, and the bytes they take.
  std::size_t RowSamples() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(Channels()); }
  std::size_t RowBytes() const { return RowSamples() * static_cast<std::size_t>(depth_ / 8); }

  // Row y's bytes, whatever the depth.
  std::uint8_t* Row(int y) { return samples_.get() + static_cast<std::size_t>(y) * RowBytes(); }
  const std::uint8_t* Row(int y) const { return samples_.get() + static_cast<std::size_t>(y) * RowBytes(); }
  // Row y's samples at depth 16.
  std::uint16_t* Row16(int y) { return reinterpret_cast<std::uint16_t*>(Row(y)); }
  const std::uint16_t* Row16(int y) const { return reinterpret_cast<const std::uint16_t*>(Row(y)); }

  // Whether every pixel is opaque: no alpha channel, or every alpha sample at
  // its largest value.
  bool Opaque() const;

  const std::vector<std::uint8_t>& IccProfile() const { return icc_profile_; }
  std::vector<std::uint8_t> TakeIccProfile() { return std::move(icc_profile_); }
  void SetIccProfile(std::vector<std::uint8_t> profile) { icc_profile_ = std::move(profile); }

  // Drops the alpha channel (kRgba becomes kRgb, kGreyAlpha kGrey),
  // repacking the samples in place; for a picture found to be opaque.
  void DropAlpha();

  // Rows [first, first + count) will not be read again: their memory may go
  // back to the system at once, and they read as anything after. A
  // conversion that consumes the picture calls it band by band, so that it
  // never holds two whole copies.
  void ReleaseRows(int first, int count);

 private:
  struct Release {
    void (*release)(void*);
    void operator()(std::uint8_t* samples) const { release(samples); }
  };

  int width_;
  int height_;
  ChannelLayout layout_;
  int depth_;
  std::unique_ptr<std::uint8_t[], Release> samples_;
  std::vector<std::uint8_t> icc_profile_;
};

}  // namespace tessmo
