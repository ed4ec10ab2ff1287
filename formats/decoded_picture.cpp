/*
 * Keeps decoded samples in one unpadded block whose row addresses follow from width, layout and
 * depth. Both constructors hand the block to a pointer that carries its own release function, so
 * memory allocated here and memory from a library are each freed their own way. DropAlpha shortens
 * the rows, so row pointers taken before it no longer fit afterwards.
 */
#include "formats/decoded_picture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "picture/graphic_error.h"
#include "tile/pixel_memory.h"

namespace tessmo {

namespace {

// Each factor is widened before multiplying: 16384 x 16384 RGBA at depth 16 takes 2147483648
// bytes, one more than a 32-bit int holds.
std::size_t SampleBytes(int width, int height, ChannelLayout layout, int depth) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
         static_cast<std::size_t>(ChannelCount(layout)) * static_cast<std::size_t>(depth / 8);
}

void FreeBlock(void* block) { std::free(block); }

// Alpha is the last sample of a pixel, so for RGBA the loop looks at samples 3, 7, 11 and so on,
// and stops at the first below `largest`. The layout must have alpha and Sample must match the
// depth.
template <typename Sample>
bool AlphaAllAt(const DecodedPicture& picture, Sample largest) {
  const int channels = picture.Channels();
  for (int y = 0; y < picture.Height(); ++y) {
    const auto* row = reinterpret_cast<const Sample*>(picture.Row(y));
    for (std::size_t i = static_cast<std::size_t>(channels - 1); i < picture.RowSamples(); i += static_cast<std::size_t>(channels)) {
      if (row[i] != largest) return false;
    }
  }
  return true;
}

}  // namespace

void CheckDecodableSize(long long width, long long height) {
  CheckPictureSides(width, height);
  CheckDecodablePixels(width, height);
}

int ChannelCount(ChannelLayout layout) {
  switch (layout) {
    case ChannelLayout::kGrey: return 1;
    case ChannelLayout::kGreyAlpha: return 2;
    case ChannelLayout::kRgb: return 3;
    case ChannelLayout::kRgba: break;
  }
  return 4;
}

ChannelLayout LayoutOfChannels(int count) {
  switch (count) {
    case 1: return ChannelLayout::kGrey;
    case 2: return ChannelLayout::kGreyAlpha;
    case 3: return ChannelLayout::kRgb;
    default: return ChannelLayout::kRgba;
  }
}

bool HasAlpha(ChannelLayout layout) { return layout == ChannelLayout::kGreyAlpha || layout == ChannelLayout::kRgba; }

ChannelLayout WithAlpha(ChannelLayout layout, bool alpha) {
  const bool grey = layout == ChannelLayout::kGrey || layout == ChannelLayout::kGreyAlpha;
  if (grey) return alpha ? ChannelLayout::kGreyAlpha : ChannelLayout::kGrey;
  return alpha ? ChannelLayout::kRgba : ChannelLayout::kRgb;
}

DecodedPicture::DecodedPicture(int width, int height, ChannelLayout layout, int depth)
    : width_(width), height_(height), layout_(layout), depth_(depth), samples_(nullptr, Release{FreeBlock}) {
  // samples_ is still null here, so a refusal has nothing to free.
  CheckDecodableSize(width, height);
  // AllocateBytes frees with std::free, as FreeBlock does.
  samples_.reset(AllocateBytes(SampleBytes(width, height, layout, depth)).release());
}

DecodedPicture::DecodedPicture(int width, int height, ChannelLayout layout, int depth, std::uint8_t* samples,
                               void (*release)(void*))
    : width_(width), height_(height), layout_(layout), depth_(depth), samples_(samples, Release{release}) {
  // samples_ already owns the block: if this throws, the member is destroyed and calls `release`.
  CheckDecodableSize(width, height);
}

bool DecodedPicture::Opaque() const {
  if (!HasAlpha(layout_)) return true;
  return depth_ == 16 ? AlphaAllAt<std::uint16_t>(*this, 0xFFFF) : AlphaAllAt<std::uint8_t>(*this, 0xFF);
}

void DecodedPicture::DropAlpha() {
  if (!HasAlpha(layout_)) return;
  const auto channels = static_cast<std::size_t>(Channels());
  const std::size_t sample_bytes = static_cast<std::size_t>(depth_ / 8);
  const std::size_t pixel_bytes = channels * sample_bytes;
  const std::size_t kept_bytes = pixel_bytes - sample_bytes;
  // Every sample moves to a place no later than its own, so going forward
  // never overwrites one that is still to move.
  std::uint8_t* to = samples_.get();
  const std::uint8_t* from = samples_.get();
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  // memmove because the places overlap: in 8-bit RGBA, pixel 1 moves from bytes 4-6 to bytes 3-5.
  for (std::size_t i = 0; i < pixels; ++i, from += pixel_bytes, to += kept_bytes) std::memmove(to, from, kept_bytes);
  // Changed last, since the sizes above come from the old layout. The block itself keeps its size.
  layout_ = WithAlpha(layout_, false);
}

void DecodedPicture::ReleaseRows(int first, int count) {
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Only whole pages inside the rows: their neighbours may still be read.
  const auto begin = (reinterpret_cast<std::uintptr_t>(Row(first)) + page - 1) / page * page;
  // The start rounds up and the end down: with 4096-byte pages, bytes 5000 to 13000 release 8192
  // to 12288. Rows that hold no whole page release nothing.
  const auto end = reinterpret_cast<std::uintptr_t>(Row(first + count)) / page * page;
  // Private memory of ours, however it was allocated: a page given back
  // reads as zeros if anything touches it again.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace tessmo
