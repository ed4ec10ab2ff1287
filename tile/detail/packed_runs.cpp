#include "tile/detail/packed_runs.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "tile/bgr_bytes.h"

namespace tessmo {

namespace {

constexpr int kGroup = 4;  // pixels in 12 bytes, colours in 16

std::uint32_t Load32(const std::uint8_t* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void Store32(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

// Blue, green, red in the low three bytes of a little-endian word, and back:
// a colour's channels in the opposite order.
std::uint32_t Reversed(std::uint32_t bgr) { return __builtin_bswap32(bgr) >> 8; }

// Four pixels as three words at a time.
void UnpackPortable(const std::uint8_t* bytes, int count, TColor* out) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint32_t kLow3 = 0xFFFFFF;
    for (; i + kGroup <= count; i += kGroup, bytes += kGroup * kBytesPerPixel) {
      const std::uint32_t w0 = Load32(bytes), w1 = Load32(bytes + 4), w2 = Load32(bytes + 8);
      out[i] = Reversed(w0 & kLow3);
      out[i + 1] = Reversed((w0 >> 24 | w1 << 8) & kLow3);
      out[i + 2] = Reversed((w1 >> 16 | w2 << 16) & kLow3);
      out[i + 3] = Reversed(w2 >> 8);
    }
  }
  for (; i < count; ++i, bytes += kBytesPerPixel) out[i] = UnpackBgr(bytes);
}

void PackPortable(const TColor* colors, int count, std::uint8_t* bytes) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + kGroup <= count; i += kGroup, bytes += kGroup * kBytesPerPixel) {
      const std::uint32_t s0 = Reversed(colors[i]), s1 = Reversed(colors[i + 1]);
      const std::uint32_t s2 = Reversed(colors[i + 2]), s3 = Reversed(colors[i + 3]);
      Store32(bytes, s0 | s1 << 24);
      Store32(bytes + 4, s1 >> 8 | s2 << 16);
      Store32(bytes + 8, s2 >> 16 | s3 << 8);
    }
  }
  for (; i < count; ++i, bytes += kBytesPerPixel) PackBgr(bytes, colors[i]);
}

#define TESSMO_SSSE3 __attribute__((target("ssse3")))

// One byte shuffle turns four pixels into four colours, another the reverse
// (-1 gives a zero byte).
TESSMO_SSSE3 void UnpackVector(const std::uint8_t* bytes, int count, TColor* out) {
  const __m128i to_colors = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  int i = 0;
  // Sixteen bytes where the run goes on for two more pixels, so that no read
  // leaves the run: the pixels beside it may be another thread's to write.
  for (; i + kGroup + 2 <= count; i += kGroup, bytes += kGroup * kBytesPerPixel) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(sixteen, to_colors));
  }
  for (; i < count; ++i, bytes += kBytesPerPixel) out[i] = UnpackBgr(bytes);
}

TESSMO_SSSE3 void PackVector(const TColor* colors, int count, std::uint8_t* bytes) {
  const __m128i to_bytes = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  int i = 0;
  for (; i + kGroup <= count; i += kGroup, bytes += kGroup * kBytesPerPixel) {
    const __m128i twelve =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + i)), to_bytes);
    // Sixteen bytes where the run goes on for two more pixels; the four past
    // this group are then written again right after.
    if (i + kGroup + 2 <= count) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), twelve);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(bytes), twelve);
      Store32(bytes + 8, static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(twelve, 8))));
    }
  }
  for (; i < count; ++i, bytes += kBytesPerPixel) PackBgr(bytes, colors[i]);
}

constexpr PackedRunCode kPortable{UnpackPortable, PackPortable};
constexpr PackedRunCode kVector{UnpackVector, PackVector};

}  // namespace

// Every processor with AVX2 has the byte shuffle, and TESSMO_NO_AVX2 then
// tests the portable loops here too.
const PackedRunCode& PackedRunCodeFor(InstructionSet set) {
  return set == InstructionSet::kAvx2 && Supports(set) ? kVector : kPortable;
}

}  // namespace tessmo
