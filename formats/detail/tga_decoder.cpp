#include "formats/detail/tga_decoder.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "formats/detail/upright.h"
#include "formats/format_error.h"
#include "picture/out_of_memory.h"

namespace tessmo {

namespace {

// The 18-byte header's fields, by offset.
constexpr std::size_t kHeaderBytes = 18;
constexpr std::size_t kIdLength = 0;
constexpr std::size_t kMapType = 1;
constexpr std::size_t kImageType = 2;
constexpr std::size_t kMapLength = 5;
constexpr std::size_t kMapEntryBits = 7;
constexpr std::size_t kWidth = 12;
constexpr std::size_t kHeight = 14;
constexpr std::size_t kPixelBits = 16;
constexpr std::size_t kDescriptor = 17;
constexpr std::uint8_t kRightToLeft = 0x10;

enum ImageType : std::uint8_t { kMapped = 1, kTrueColour = 2, kGrey = 3, kRunLength = 8 };

// stb reads ahead through a buffer of this many bytes; a shorter answer to
// a request of that size is the file's end, not a fault.
constexpr int kStbBuffer = 128;

std::uint16_t Get16(PictureBytes bytes, std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }

bool OneOf(int value, std::initializer_list<int> allowed) { return std::find(allowed.begin(), allowed.end(), value) != allowed.end(); }

// What stb asked of the file: reading past its end is how stb's silent
// zeros for a file cut short are caught.
struct Source {
  PictureBytes bytes;
  std::size_t at = 0;
  bool ended_early = false;
};

int ReadBytes(void* user, char* into, int count) {
  Source& source = *static_cast<Source*>(user);
  const std::size_t left = source.bytes.size() - std::min(source.at, source.bytes.size());
  const std::size_t given = std::min(left, static_cast<std::size_t>(std::max(count, 0)));
  // Asked again at the end, or a direct read of pixels left short.
  if (count > 0 && (left == 0 || (given < static_cast<std::size_t>(count) && count != kStbBuffer))) source.ended_early = true;
  std::memcpy(into, source.bytes.data() + source.at, given);
  source.at += given;
  return static_cast<int>(given);
}

void SkipBytes(void* user, int count) {
  Source& source = *static_cast<Source*>(user);
  if (count < 0) {
    source.at -= std::min(source.at, static_cast<std::size_t>(-static_cast<long>(count)));
    return;
  }
  source.at += static_cast<std::size_t>(count);
  if (source.at > source.bytes.size()) source.ended_early = true;
}

int AtEnd(void* user) {
  const Source& source = *static_cast<const Source*>(user);
  return source.at >= source.bytes.size() ? 1 : 0;
}

constexpr stbi_io_callbacks kCallbacks{ReadBytes, SkipBytes, AtEnd};

// A raw picture's pixels are a known number of bytes after the header, the
// identification and the colour map: a file shorter than that is cut.
bool HoldsRawPixels(PictureBytes bytes) {
  const int type = bytes[kImageType];
  if ((type & kRunLength) != 0) return true;
  const std::size_t map_bytes = bytes[kMapType] == 1 ? Get16(bytes, kMapLength) * ((bytes[kMapEntryBits] + 7u) / 8u) : 0;
  const std::size_t pixels = static_cast<std::size_t>(Get16(bytes, kWidth)) * Get16(bytes, kHeight);
  const std::size_t needed = kHeaderBytes + bytes[kIdLength] + map_bytes + pixels * ((bytes[kPixelBits] + 7u) / 8u);
  return bytes.size() >= needed;
}

}  // namespace

bool LooksLikeTga(PictureBytes bytes) {
  if (bytes.size() < kHeaderBytes) return false;
  const int map_type = bytes[kMapType];
  const int type = bytes[kImageType] & ~kRunLength;
  const int pixel_bits = bytes[kPixelBits];
  if (Get16(bytes, kWidth) == 0 || Get16(bytes, kHeight) == 0) return false;
  if (map_type == 1) {
    return type == kMapped && Get16(bytes, kMapLength) > 0 && OneOf(bytes[kMapEntryBits], {8, 15, 16, 24, 32}) &&
           OneOf(pixel_bits, {8, 16});
  }
  if (map_type != 0) return false;
  if (type == kTrueColour) return OneOf(pixel_bits, {15, 16, 24, 32});
  return type == kGrey && OneOf(pixel_bits, {8, 16});
}

DecodedPicture DecodeTga(PictureBytes bytes, const std::string& name) {
  int width = 0, height = 0, components = 0;
  Source header{bytes};
  if (!stbi_info_from_callbacks(&kCallbacks, &header, &width, &height, &components)) RaiseDecodeFault(name, DecodeFault::kBadHeader);
  CheckDecodableSize(width, height);

  Source source{bytes};
  stbi_uc* samples = stbi_load_from_callbacks(&kCallbacks, &source, &width, &height, &components, 0);
  if (samples == nullptr) {
    if (std::string_view(stbi_failure_reason()) == "outofmem") RaiseOutOfMemory();
    RaiseDecodeFault(name, source.ended_early ? DecodeFault::kEndsEarly : DecodeFault::kDamaged);
  }
  DecodedPicture picture(width, height, LayoutOfChannels(components), 8, samples, stbi_image_free);
  if (source.ended_early || !HoldsRawPixels(bytes)) RaiseDecodeFault(name, DecodeFault::kEndsEarly);
  // stb honours the header's top-to-bottom bit but not its right-to-left one.
  if ((bytes[kDescriptor] & kRightToLeft) != 0) TurnUpright(picture, Orientation::kMirrored);
  return picture;
}

}  // namespace tessmo
