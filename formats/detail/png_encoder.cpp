#include "formats/detail/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "workers/thread_group.h"

namespace tessmo {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kColourGrey = 0;
constexpr std::uint8_t kColourRgb = 2;
constexpr std::uint8_t kColourGreyAlpha = 4;
constexpr std::uint8_t kColourRgba = 6;
// iCCP: a name any reader shows, then deflate as its only method.
constexpr std::string_view kProfileName{"ICC profile"};
constexpr std::uint8_t kDeflateMethod = 0;
// A zlib header any inflater takes (CMF 0x78: deflate with a 32 KiB window).
constexpr std::array<std::uint8_t, 2> kZlibHeader{0x78, 0x01};
// Level 2 with the filters chosen per row: about ImageMagick's size at a
// fraction of its time (bench/compare.sh).
constexpr int kDeflateLevel = 2;
constexpr int kRawDeflate = -15;
constexpr int kMemoryLevel = 8;
// Rows per band: enough that a band's lost history costs little, few enough
// that every thread has bands to take.
constexpr int kBandRows = 64;

enum Filter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilters };

std::uint8_t PaethOf(int left, int up, int up_left) {
  const int p = left + up - up_left;
  const int to_left = std::abs(p - left), to_up = std::abs(p - up), to_up_left = std::abs(p - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return static_cast<std::uint8_t>(left);
  return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

std::uint8_t ColourType(ChannelLayout layout) {
  switch (layout) {
    case ChannelLayout::kGrey: return kColourGrey;
    case ChannelLayout::kGreyAlpha: return kColourGreyAlpha;
    case ChannelLayout::kRgb: return kColourRgb;
    case ChannelLayout::kRgba: break;
  }
  return kColourRgba;
}

// Writes `row` filtered by the filter whose bytes, read as signed, sum
// smallest (libpng's heuristic); `above` is the previous row's raw bytes or
// zeros; `channels` counts the bytes of a pixel.
void FilterRow(const std::vector<std::uint8_t>& row, const std::vector<std::uint8_t>& above, int channels,
               std::vector<std::uint8_t>& candidate, std::uint8_t* out) {
  const std::size_t size = row.size();
  std::uint64_t best = UINT64_MAX;
  for (int filter = kNone; filter < kFilters; ++filter) {
    std::uint64_t cost = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const int left = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
      const int up_left = i >= static_cast<std::size_t>(channels) ? above[i - channels] : 0;
      const int up = above[i];
      int predicted = 0;
      switch (filter) {
        case kSub: predicted = left; break;
        case kUp: predicted = up; break;
        case kAverage: predicted = (left + up) / 2; break;
        case kPaeth: predicted = PaethOf(left, up, up_left); break;
        default: break;
      }
      const auto value = static_cast<std::uint8_t>(row[i] - predicted);
      candidate[i] = value;
      cost += value < 128 ? value : 256 - value;
    }
    if (cost < best) {
      best = cost;
      out[0] = static_cast<std::uint8_t>(filter);
      std::copy(candidate.begin(), candidate.end(), out + 1);
    }
  }
}

struct Band {
  std::vector<std::uint8_t> deflated;
  uLong adler = 0;
  uLong length = 0;
};

// Row y as the file holds it: 16-bit samples big-endian.
void ReadRawRow(const SampleRows& rows, int y, std::vector<std::uint8_t>& raw) {
  rows.ReadRow(y, raw.data());
  if (rows.Depth() != 16) return;
  for (std::size_t i = 0; i < raw.size(); i += 2) {
    std::uint16_t sample;
    std::memcpy(&sample, raw.data() + i, 2);
    raw[i] = static_cast<std::uint8_t>(sample >> 8);
    raw[i + 1] = static_cast<std::uint8_t>(sample);
  }
}

Band EncodeBand(const SampleRows& rows, int first, int last, bool final) {
  const std::size_t row_bytes = rows.RowBytes();
  const int pixel_bytes = ChannelCount(rows.Layout()) * rows.Depth() / 8;
  std::vector<std::uint8_t> above(row_bytes, 0), row(row_bytes), candidate(row_bytes);
  std::vector<std::uint8_t> filtered((row_bytes + 1) * static_cast<std::size_t>(last - first));
  if (first > 0) ReadRawRow(rows, first - 1, above);
  for (int y = first; y < last; ++y) {
    ReadRawRow(rows, y, row);
    FilterRow(row, above, pixel_bytes, candidate, filtered.data() + (row_bytes + 1) * static_cast<std::size_t>(y - first));
    above.swap(row);
  }

  Band band;
  band.length = static_cast<uLong>(filtered.size());
  band.adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
  z_stream stream{};
  if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, kRawDeflate, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  band.deflated.resize(deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16);
  stream.next_in = filtered.data();
  stream.avail_in = static_cast<uInt>(filtered.size());
  stream.next_out = band.deflated.data();
  stream.avail_out = static_cast<uInt>(band.deflated.size());
  // A sync flush ends the band on a byte boundary with its blocks open-ended,
  // so the next band's blocks follow on; only the last band ends the stream.
  const int result = deflate(&stream, final ? Z_FINISH : Z_SYNC_FLUSH);
  band.deflated.resize(band.deflated.size() - stream.avail_out);
  deflateEnd(&stream);
  if (result != (final ? Z_STREAM_END : Z_OK)) throw std::bad_alloc();
  return band;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
  Put32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The iCCP chunk's data: the name, its terminator, the method and the
// profile deflated.
std::vector<std::uint8_t> ProfileChunk(std::span<const std::uint8_t> profile) {
  std::vector<std::uint8_t> data(kProfileName.begin(), kProfileName.end());
  data.insert(data.end(), {0, kDeflateMethod});
  const std::size_t start = data.size();
  uLongf packed = compressBound(static_cast<uLong>(profile.size()));
  data.resize(start + packed);
  if (compress(data.data() + start, &packed, profile.data(), static_cast<uLong>(profile.size())) != Z_OK) throw std::bad_alloc();
  data.resize(start + packed);
  return data;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const SampleRows& rows, std::span<const std::uint8_t> icc_profile, int threads) {
  const int height = rows.Height();
  const int bands = std::max(1, (height + kBandRows - 1) / kBandRows);
  std::vector<Band> done(static_cast<std::size_t>(bands));
  std::atomic<int> next{0};
  // Whoever runs takes the next band; fewer threads than asked only take longer.
  RunOnThreads(std::min(threads, bands), [&] {
    for (int b; (b = next.fetch_add(1)) < bands;) {
      done[static_cast<std::size_t>(b)] = EncodeBand(rows, b * kBandRows, std::min(height, (b + 1) * kBandRows), b == bands - 1);
    }
  });

  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  std::vector<std::uint8_t> header;
  Put32(header, static_cast<std::uint32_t>(rows.Width()));
  Put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {static_cast<std::uint8_t>(rows.Depth()), ColourType(rows.Layout()), 0, 0, 0});
  PutChunk(out, "IHDR", header.data(), header.size());
  if (!icc_profile.empty()) {
    const std::vector<std::uint8_t> profile = ProfileChunk(icc_profile);
    PutChunk(out, "iCCP", profile.data(), profile.size());
  }
  uLong adler = adler32(0, nullptr, 0);
  for (std::size_t b = 0; b < done.size(); ++b) {
    std::vector<std::uint8_t>& data = done[b].deflated;
    adler = adler32_combine(adler, done[b].adler, static_cast<z_off_t>(done[b].length));
    if (b == 0) data.insert(data.begin(), kZlibHeader.begin(), kZlibHeader.end());
    if (b + 1 == done.size()) Put32(data, static_cast<std::uint32_t>(adler));
    PutChunk(out, "IDAT", data.data(), data.size());
    std::vector<std::uint8_t>().swap(data);
  }
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace tessmo
