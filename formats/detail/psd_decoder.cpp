/*
 * Decodes the flattened composite of a Photoshop file. DecodePsd walks the sections in file order
 * with a PsdReader, which checks each read against the end of the data: header, colour mode data,
 * image resources (searched by ProfileIn), layers, then the image data. That data is planar, with
 * all rows of one channel before the next channel's, so PlaceRow spreads each stored row over the
 * interleaved picture. Compressed rows pass through UnpackRow first.
 */
#include "formats/detail/psd_decoder.h"

#include <algorithm>
#include <vector>

#include "formats/format_error.h"

namespace tessmo {

namespace {

constexpr std::uint16_t kPsd = 1;
constexpr std::uint16_t kPsb = 2;
constexpr std::uint16_t kGreyMode = 1;
constexpr std::uint16_t kRgbMode = 3;
constexpr std::uint16_t kRaw = 0;
constexpr std::uint16_t kPackBits = 1;
constexpr std::uint16_t kIccResource = 1039;
constexpr std::string_view kResourceSignature{"8BIM"};

// Big-endian reads that refuse, naming the file, to go past its end.
class PsdReader {
 public:
  PsdReader(PictureBytes bytes, const std::string& name) : bytes_(bytes), name_(name) {}

  std::size_t At() const { return at_; }
  void Need(std::uint64_t count) const {
    // Comparing with what remains avoids overflow in `at_ + count`, however large a length the
    // file claims. `at_` never passes the size, so the subtraction cannot wrap: at 26 of 30 bytes,
    // 4 pass and 5 are refused.
    if (count > bytes_.size() - at_) RaiseDecodeFault(name_, DecodeFault::kEndsEarly);
  }
  std::uint64_t Get(int count) {
    Need(static_cast<std::uint64_t>(count));
    std::uint64_t value = 0;
    // The first byte ends up highest: 0x01 0x02 gives 258. Eight bytes are the most the value can
    // hold.
    for (int i = 0; i < count; ++i) value = value << 8 | bytes_[at_++];
    return value;
  }
  std::uint16_t Get16() { return static_cast<std::uint16_t>(Get(2)); }
  std::uint32_t Get32() { return static_cast<std::uint32_t>(Get(4)); }
  PictureBytes Take(std::uint64_t count) {
    Need(count);
    // A view into the file, not a copy; it is valid only as long as the caller's bytes.
    const PictureBytes taken = bytes_.subspan(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return taken;
  }
  void Skip(std::uint64_t count) { Take(count); }

 private:
  PictureBytes bytes_;
  // Kept by reference, so the name must outlive the reader.
  const std::string& name_;
  std::size_t at_ = 0;
};

// Resource 1039 among the image resources, or nothing: resources are
// metadata, so a damaged list ends the search instead of refusing the file.
std::vector<std::uint8_t> ProfileIn(PictureBytes resources) {
  std::size_t at = 0;
  // Does no bounds check of its own; the loop below tests the range before each call.
  const auto get = [&resources](std::size_t from, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | resources[from + static_cast<std::size_t>(i)];
    return value;
  };
  // Signature, id and the name's length byte, then the name padded so that
  // it and its length byte are of even size, then the data's size.
  while (resources.size() - at >= 7 && StartsWith(resources.subspan(at), kResourceSignature)) {
    const std::uint32_t id = get(at + 4, 2);
    const std::size_t name_bytes = resources[at + 6] + 1u;
    // The offset of the data's size. An empty name has 1 byte and 1 of padding, giving at + 8; a
    // 3-letter name has 4 bytes and no padding, giving at + 10.
    const std::size_t size_at = at + 6 + name_bytes + name_bytes % 2;
    if (size_at + 4 > resources.size()) break;
    const std::size_t size = get(size_at, 4);
    const std::size_t data_at = size_at + 4;
    // The check above keeps `data_at` within the resources, so this subtraction cannot wrap.
    if (size > resources.size() - data_at) break;
    if (id == kIccResource) return {resources.begin() + static_cast<std::ptrdiff_t>(data_at),
                                    resources.begin() + static_cast<std::ptrdiff_t>(data_at + size)};
    // Data is padded to even size as well: 5 bytes take up 6.
    at = data_at + size + size % 2;
    // A last resource lacking its padding byte puts `at` one past the end, where the loop
    // condition's subtraction would wrap to a huge number.
    if (at > resources.size()) break;
  }
  return {};
}

// One row of PackBits: a count n below 128 copies n + 1 bytes, above it
// repeats the next byte 257 - n times, 128 does nothing.
void UnpackRow(PictureBytes packed, std::uint8_t* row, std::size_t row_bytes, const std::string& name) {
  std::size_t in = 0, out = 0;
  // Stops once the row is full; packed bytes left over are ignored.
  while (out < row_bytes) {
    if (in >= packed.size()) RaiseDecodeFault(name, DecodeFault::kDamaged);
    const int count = packed[in++];
    if (count < 128) {
      const std::size_t literal = static_cast<std::size_t>(count) + 1;
      // Both sides are checked before copying: a count of 2 needs 3 packed bytes and room for 3 in
      // the row.
      if (literal > packed.size() - in || literal > row_bytes - out) RaiseDecodeFault(name, DecodeFault::kDamaged);
      std::copy_n(packed.begin() + static_cast<std::ptrdiff_t>(in), literal, row + out);
      in += literal;
      out += literal;
    } else if (count > 128) {
      // A count of 254 repeats the next byte 3 times. 128 enters neither branch and only uses up
      // its own byte.
      const std::size_t repeat = 257 - static_cast<std::size_t>(count);
      if (in >= packed.size() || repeat > row_bytes - out) RaiseDecodeFault(name, DecodeFault::kDamaged);
      std::fill_n(row + out, repeat, packed[in++]);
      out += repeat;
    }
  }
}

// Puts one channel's row, big-endian as stored, at channel `channel` of picture row y.
void PlaceRow(const std::uint8_t* stored, int channel, int y, DecodedPicture& picture) {
  const int channels = picture.Channels();
  if (picture.Depth() == 16) {
    // Starts at the channel's own sample and steps a whole pixel: channel 1 of an RGB row fills
    // samples 1, 4, 7 and so on.
    std::uint16_t* out = picture.Row16(y) + channel;
    for (int x = 0; x < picture.Width(); ++x, out += channels, stored += 2) *out = static_cast<std::uint16_t>(stored[0] << 8 | stored[1]);
  } else {
    std::uint8_t* out = picture.Row(y) + channel;
    for (int x = 0; x < picture.Width(); ++x, out += channels) *out = *stored++;
  }
}

}  // namespace

bool IsPsd(PictureBytes bytes) { return StartsWith(bytes, "8BPS"); }

DecodedPicture DecodePsd(PictureBytes bytes, const std::string& name) {
  PsdReader reader(bytes, name);
  // Passes over the signature without testing it; IsPsd is the test.
  reader.Skip(4);
  const std::uint16_t version = reader.Get16();
  if (version != kPsd && version != kPsb) RaiseUnsupportedKind(name, "この版の PSD");
  reader.Skip(6);
  const std::uint16_t stored_channels = reader.Get16();
  // Height is stored before width.
  const std::uint32_t height = reader.Get32();
  const std::uint32_t width = reader.Get32();
  const std::uint16_t depth = reader.Get16();
  const std::uint16_t mode = reader.Get16();
  if (width == 0 || height == 0 || stored_channels == 0) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  if (mode != kGreyMode && mode != kRgbMode) RaiseUnsupportedKind(name, "グレーと RGB 以外の PSD");
  if (depth != 8 && depth != 16) RaiseUnsupportedKind(name, "8 ビットと 16 ビット以外の PSD");
  const int colours = mode == kRgbMode ? 3 : 1;
  if (stored_channels < colours) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  // Refused from the header, before the sections are read.
  CheckDecodableSize(width, height);
  // Any channel beyond the colours makes the first extra one alpha. An RGB file with 5 stored
  // channels gives RGBA, and its fifth channel is not decoded.
  const bool alpha = stored_channels > colours;
  const ChannelLayout layout = WithAlpha(LayoutOfChannels(colours), alpha);

  reader.Skip(reader.Get32());  // colour mode data
  const std::vector<std::uint8_t> profile = ProfileIn(reader.Take(reader.Get32()));
  // PSB widens this length to 8 bytes; reading 4 would misplace everything after it.
  reader.Skip(reader.Get(version == kPsb ? 8 : 4));  // layers and masks
  const std::uint16_t compression = reader.Get16();
  if (compression != kRaw && compression != kPackBits) RaiseUnsupportedKind(name, "この圧縮の PSD");

  DecodedPicture picture(static_cast<int>(width), static_cast<int>(height), layout, depth);
  const int channels = picture.Channels();
  // Bytes in one channel's row, not in a whole pixel row: 100 pixels of 16 bits take 200.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * (depth / 8);
  std::vector<std::uint8_t> row(row_bytes);
  if (compression == kRaw) {
    for (int c = 0; c < channels; ++c) {
      for (std::uint32_t y = 0; y < height; ++y) PlaceRow(reader.Take(row_bytes).data(), c, static_cast<int>(y), picture);
    }
  } else {
    // Every row's packed size, for every stored channel, comes first.
    const int count_bytes = version == kPsb ? 4 : 2;
    const std::size_t counts_at = reader.At();
    // The table covers the stored channels, including those not decoded, so the pixel data starts
    // after all of it: 5 channels of 100 rows in a PSD take 1000 bytes.
    reader.Skip(static_cast<std::uint64_t>(stored_channels) * height * static_cast<std::uint64_t>(count_bytes));
    // A second reader walks the sizes while `reader` walks the packed rows. Both advance once per
    // row in the same channel and row order, which keeps each size with its data.
    PsdReader counts(bytes.subspan(counts_at), name);
    for (int c = 0; c < channels; ++c) {
      for (std::uint32_t y = 0; y < height; ++y) {
        UnpackRow(reader.Take(counts.Get(count_bytes)), row.data(), row_bytes, name);
        PlaceRow(row.data(), c, static_cast<int>(y), picture);
      }
    }
  }
  picture.SetIccProfile(profile);
  return picture;
}

}  // namespace tessmo
