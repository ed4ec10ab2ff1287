/*
 * Takes from each channel a smooth component that its border differences alone determine, and
 * stores the rest, rounded, as the tile. The entry point checks both views, then picks the
 * template for the two depths. Channels are solved in turn through the same solver and difference
 * buffers: all but the last are rounded at once into a side buffer, while the last one's component
 * stays in the solver's grid. The tile's bytes are written in a final pass, after progress calls
 * are switched off, so the source can share its memory.
 */
#include "periodic/periodic_tile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "periodic/detail/smooth_part.h"

namespace tessmo {

namespace {

// A thread more only for each this many pixels: below, starting it costs more
// than it saves.
constexpr std::size_t kPixelsPerThread = std::size_t{1} << 15;

// Rows of the tile a task of the final pass writes.
constexpr std::size_t kCommitRows = 16;

[[noreturn]] void RejectLayout(const char* why) { throw std::invalid_argument(std::string("periodic tile: ") + why); }

// The signs are checked before ByteCount(), which casts the sides to std::size_t: a negative one
// would turn into a huge count.
void CheckLayout(const ConstSampleView& picture, const char* what) {
  if (picture.width < 1 || picture.height < 1) RejectLayout("a side below 1");
  if (picture.channels < 1 || picture.channels > 4) RejectLayout("channels other than 1 to 4");
  if (picture.depth != 8 && picture.depth != 16) RejectLayout("a depth other than 8 or 16");
  if (picture.bytes.size() < picture.ByteCount()) RejectLayout(what);
}

void CheckPair(const ConstSampleView& source, const ConstSampleView& tile) {
  CheckLayout(source, "the source's samples do not fill it");
  CheckLayout(tile, "the tile's samples do not fill it");
  if (tile.width != source.width || tile.height != source.height || tile.channels != source.channels)
    RejectLayout("the tile is not of the source's size and channels");
  const std::byte* source_begin = source.bytes.data();
  const std::byte* tile_begin = tile.bytes.data();
  // From the same first byte, with equal sizes and depth, each tile sample lies on the source
  // sample it comes from, which is the one overlap WriteRow can deal with; at another depth the
  // two would drift apart.
  if (source_begin == tile_begin) {
    if (tile.depth != source.depth) RejectLayout("a tile over its source in another depth");
    return;
  }
  // std::less orders pointers into unrelated buffers, where a plain < promises nothing. The ranges
  // are half open, so neighbours pass: with 12 bytes at 0 and 12 more at 12, the second test is 12
  // < 12.
  const std::less<const std::byte*> before;
  if (before(source_begin, tile_begin + tile.ByteCount()) && before(tile_begin, source_begin + source.ByteCount()))
    RejectLayout("the tile overlaps its source");
}

template <class Sample>
Sample Load(const std::byte* bytes, std::size_t index) {
  Sample sample;
  std::memcpy(&sample, bytes + index * sizeof(Sample), sizeof(Sample));
  return sample;
}

template <class Sample>
void Store(std::byte* bytes, std::size_t index, Sample sample) {
  std::memcpy(bytes + index * sizeof(Sample), &sample, sizeof(Sample));
}

// u - s in the tile's depth, rounded once (halves away from zero) and
// clamped to its range.
template <class In, class Out>
Out TileSample(In u, double s) {
  double value = static_cast<double>(u) - s;
  if constexpr (sizeof(Out) > sizeof(In)) {
    // 255 * 257 = 65535, so the full ranges map onto each other. Scaling comes before rounding to
    // keep the fraction of s: u = 100 and s = 0.5 give 25571.5, stored as 25572, not 100 * 257 =
    // 25700.
    value *= 257.0;
  } else if constexpr (sizeof(Out) < sizeof(In)) {
    value /= 257.0;
  }
  // std::round, without the branches random fractions would mispredict:
  // the whole part (toward zero) and the fraction are exact while |value| <
  // 2^52, and a sample is far from that.
  const auto whole = static_cast<std::int64_t>(value);
  const double fraction = value - static_cast<double>(whole);
  // At most one comparison is true: 2.5 gives 2 + 1 = 3, and -2.5 gives -2 - 1 = -3.
  const std::int64_t rounded = whole + (fraction >= 0.5) - (fraction <= -0.5);
  constexpr std::int64_t kLargest = sizeof(Out) == 1 ? 255 : 65535;
  // Clamped while still 64 bits wide: 250 - (-10) = 260 has to become 255, where a bare cast to a
  // byte would give 4.
  return static_cast<Out>(std::min(std::max(rounded, std::int64_t{0}), kLargest));
}

template <class In, class Out>
class PeriodicTile {
 public:
  // Members initialise in the order they are declared, and this relies on it: Threads() reads the
  // sides, and passes_ asks part_ for its transforms to form the progress total.
  PeriodicTile(const ConstSampleView& source, const SampleView& tile, const PeriodicOptions& options)
      : source_(source),
        tile_(tile),
        width_(static_cast<std::size_t>(source.width)),
        height_(static_cast<std::size_t>(source.height)),
        channels_(static_cast<std::size_t>(source.channels)),
        part_(width_, height_, options.axis),
        passes_(Threads(options.threads), static_cast<std::int64_t>(channels_) * part_.TransformsPerChannel(),
                options.progress),
        // Every channel but the last waits here until nothing can stop the work.
        finished_(new Out[(channels_ - 1) * width_ * height_]),
        left_right_(height_),
        top_bottom_(width_) {}

  void Make() {
    passes_.Count(0);
    for (std::size_t c = 0; c < channels_; ++c) {
      Edges(c);
      if (c + 1 < channels_) {
        // Called from several threads at once, but each y comes once and has its own stretch of
        // finished_, so no lock is needed.
        const SmoothPart::RowSink sink = [this, c](std::size_t y, const double* s) { Finish(c, y, s); };
        part_.Solve(left_right_.data(), top_bottom_.data(), passes_, &sink);
      } else {
        // This channel has to come last: another Solve would overwrite the grid rows that WriteRow
        // reads.
        part_.Solve(left_right_.data(), top_bottom_.data(), passes_, nullptr);
      }
    }
    passes_.Commit();
    passes_.Run(
        (height_ + kCommitRows - 1) / kCommitRows, [] { return 0; },
        [this](int, std::size_t block) {
          const std::size_t first = block * kCommitRows;
          for (std::size_t y = first; y < std::min(first + kCommitRows, height_); ++y) WriteRow(y);
          return std::int64_t{0};
        });
  }

 private:
  int Threads(int asked) const {
    const std::size_t paid = std::max<std::size_t>(1, width_ * height_ / kPixelsPerThread);
    return static_cast<int>(std::clamp<std::size_t>(paid, 1, static_cast<std::size_t>(std::max(asked, 1))));
  }

  In Source(std::size_t x, std::size_t y, std::size_t c) const {
    return Load<In>(source_.bytes.data(), (y * width_ + x) * channels_ + c);
  }

  // A side of 1 subtracts a pixel from itself, so its differences are 0. Both buffers are filled
  // whatever the axis; the solver ignores the one it does not need.
  void Edges(std::size_t c) {
    for (std::size_t y = 0; y < height_; ++y)
      left_right_[y] = static_cast<double>(Source(width_ - 1, y, c)) - static_cast<double>(Source(0, y, c));
    for (std::size_t x = 0; x < width_; ++x)
      top_bottom_[x] = static_cast<double>(Source(x, height_ - 1, c)) - static_cast<double>(Source(x, 0, c));
  }

  void Finish(std::size_t c, std::size_t y, const double* s) {
    Out* plane = finished_.get() + c * width_ * height_ + y * width_;
    for (std::size_t x = 0; x < width_; ++x) plane[x] = TileSample<In, Out>(Source(x, y, c), s[x]);
  }

  // Reads each sample of the last channel before writing over it, so the
  // tile may be the source's own memory.
  void WriteRow(std::size_t y) {
    const double* s = part_.Row(y);
    const std::size_t last = channels_ - 1;
    for (std::size_t x = 0; x < width_; ++x) {
      const std::size_t pixel = y * width_ + x;
      const Out value = TileSample<In, Out>(Source(x, y, last), s[x]);
      // These channels were rounded from the source before the final pass began, so overwriting
      // their samples here loses nothing.
      for (std::size_t c = 0; c < last; ++c)
        Store<Out>(tile_.bytes.data(), pixel * channels_ + c, finished_[c * width_ * height_ + pixel]);
      Store<Out>(tile_.bytes.data(), pixel * channels_ + last, value);
    }
  }

  ConstSampleView source_;
  SampleView tile_;
  std::size_t width_;
  std::size_t height_;
  std::size_t channels_;
  SmoothPart part_;
  TransformPasses passes_;
  std::unique_ptr<Out[]> finished_;  // written before read: left uninitialised
  std::vector<double> left_right_;
  std::vector<double> top_bottom_;
};

template <class In, class Out>
void Make(const ConstSampleView& source, const SampleView& tile, const PeriodicOptions& options) {
  PeriodicTile<In, Out>(source, tile, options).Make();
}

}  // namespace

void MakePeriodicTile(ConstSampleView source, SampleView tile, const PeriodicOptions& options) {
  CheckPair(source, tile);
  if (source.depth == 8) {
    if (tile.depth == 8) return Make<std::uint8_t, std::uint8_t>(source, tile, options);
    return Make<std::uint8_t, std::uint16_t>(source, tile, options);
  }
  if (tile.depth == 8) return Make<std::uint16_t, std::uint8_t>(source, tile, options);
  Make<std::uint16_t, std::uint16_t>(source, tile, options);
}

}  // namespace tessmo
