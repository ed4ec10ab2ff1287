// The writer on sizes and sources the bytes choose: W, H, the source's own
// size (int16 each, little-endian, negatives and 0 included), then the
// source's pixels, four bytes each. Every byte written is checked against
// the layout, and every read of the source against the file's order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "fileout/memory_sink.h"
#include "tile/memory_surface.h"

namespace {

using tessmo::TColor;

// Enough for a 32767-wide row; keeps one input to a few milliseconds.
constexpr long long kMostPixels = 1 << 16;
// Four int16 values of two bytes each; the source's pixels start right after them.
constexpr std::size_t kSizesBytes = 8;

// The abort is what makes libFuzzer report the input as a crash and keep it.
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

void Require(bool condition, const char* what) {
  if (!condition) Finding(what);
}

// The cast brings back the sign: bytes FE FF make 0xFFFE, which becomes -2.
std::int16_t Int16At(const std::uint8_t* data, std::size_t at) {
  return static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
}

std::uint32_t LittleEndian(const std::uint8_t* bytes, std::size_t width) {
  std::uint32_t value = 0;
  // Runs from the last byte to the first, so the bytes 42 4D give 0x4D, then 0x4D42. A width above
  // 4 would push the high bytes out of the result.
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

// Does no bounds check; the file's length must have been checked before.
std::uint32_t Field(const std::vector<std::uint8_t>& file, std::size_t at, std::size_t width) {
  return LittleEndian(file.data() + at, width);
}

// Negative sides count as 0. Multiplied as they are, -300 x -300 would look like 90000 pixels and
// be turned away.
long long Area(int width, int height) { return static_cast<long long>(width > 0 ? width : 0) * (height > 0 ? height : 0); }

// Serves a MemorySurface and notes every position read, in order.
class ReadLog final : public tessmo::PixelSurface {
 public:
  // Keeps a reference, so the surface must outlive the log.
  explicit ReadLog(const tessmo::MemorySurface& pixels) : pixels_(pixels) {}

  std::int16_t Width() const override { return pixels_.Width(); }
  std::int16_t Height() const override { return pixels_.Height(); }
  TColor Pixel(int x, int y) const override {
    // Positions outside the source are noted too, so the count can be compared with the full W x H
    // of the file.
    reads_.push_back({x, y});
    return pixels_.Pixel(x, y);
  }
  void SetPixel(int, int, TColor) override { Finding("the writer changed its source"); }

  struct Position {
    int x;
    int y;
  };
  const std::vector<Position>& Reads() const { return reads_; }

 private:
  const tessmo::MemorySurface& pixels_;
  // Mutable because Pixel is const yet has to record the read.
  mutable std::vector<Position> reads_;
};

// The fields follow one another without a gap from byte 0 to byte 54, so every header byte is
// compared.
void CheckHeader(const std::vector<std::uint8_t>& file, int W, int H, std::uint32_t image_size) {
  // clang-format off
  const struct { std::size_t at, width; std::uint32_t value; const char* name; } fields[] = {
      {0, 2, 0x4D42, "bfType"},          {2, 4, 54 + image_size, "bfSize"},
      {6, 2, 0, "bfReserved1"},          {8, 2, 0, "bfReserved2"},
      {10, 4, 54, "bfOffBits"},          {14, 4, 40, "biSize"},
      {18, 4, static_cast<std::uint32_t>(W), "biWidth"},
      {22, 4, static_cast<std::uint32_t>(H), "biHeight"},
      {26, 2, 1, "biPlanes"},            {28, 2, 24, "biBitCount"},
      {30, 4, 0, "biCompression"},       {34, 4, image_size, "biSizeImage"},
      {38, 4, 0, "biXPelsPerMeter"},     {42, 4, 0, "biYPelsPerMeter"},
      {46, 4, 0, "biClrUsed"},           {50, 4, 0, "biClrImportant"},
  };
  // clang-format on
  for (const auto& f : fields) {
    if (Field(file, f.at, f.width) != f.value) {
      std::fprintf(stderr, "header field %s\n", f.name);
      Finding("a header field is wrong");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kSizesBytes) return 0;
  const std::int16_t raw_w = Int16At(data, 0);
  const std::int16_t raw_h = Int16At(data, 2);
  const std::int16_t source_w = Int16At(data, 4);
  const std::int16_t source_h = Int16At(data, 6);
  // The limit is 65536 pixels: 32767 x 2 is 65534 and passes, 32767 x 3 does not.
  if (Area(raw_w, raw_h) > kMostPixels || Area(source_w, source_h) > kMostPixels) return 0;

  tessmo::MemorySurface pixels(source_w, source_h);
  std::size_t at = kSizesBytes;
  for (int y = 0; y < pixels.Height(); ++y) {
    // Once fewer than four bytes remain, this row and the later ones get no more pixels from the
    // input; a tail of one to three bytes is ignored.
    for (int x = 0; x < pixels.Width() && at + 4 <= size; ++x, at += 4) {
      pixels.SetPixel(x, y, LittleEndian(data + at, 4));
    }
  }
  // The surface is filled directly beforehand, so the log holds only reads made through it.
  const ReadLog source(pixels);
  tessmo::MemorySink sink;
  tessmo::WriteBmp24(sink, raw_w, raw_h, source);
  const std::vector<std::uint8_t>& file = sink.Bytes();

  // A negative or zero size is expected to give a file with no pixels, whose header says 0 for
  // that side.
  const int W = raw_w > 0 ? raw_w : 0;
  const int H = raw_h > 0 ? raw_h : 0;
  // W mod 4 pad bytes round the row up to a multiple of four: W = 5 gives 15 + 1 = 16, W = 3 gives
  // 9 + 3 = 12.
  const std::uint32_t row_length = static_cast<std::uint32_t>(3 * W + W % 4);
  const std::uint32_t image_size = row_length * static_cast<std::uint32_t>(H);
  // Comes first because the header and pixel checks below index the file by these sizes.
  Require(file.size() == 54 + std::size_t{image_size}, "the file's length is not 54 + (3W + W mod 4) x H");
  CheckHeader(file, W, H, image_size);

  // Guards the indexing of Reads() in the loop below, which then compares each position in turn.
  Require(source.Reads().size() == static_cast<std::size_t>(W) * static_cast<std::size_t>(H),
          "not every pixel was read exactly once");
  std::size_t read = 0;
  for (int row = 0; row < H; ++row) {
    // BMP rows run from the bottom up: with H = 3, file row 0 is y = 2 and row 2 is y = 0.
    const int y = H - 1 - row;
    const std::size_t row_at = 54 + static_cast<std::size_t>(row) * row_length;
    for (int x = 0; x < W; ++x, ++read) {
      Require(source.Reads()[read].x == x && source.Reads()[read].y == y, "a pixel was read out of file order");
      const bool inside = x < pixels.Width() && y < pixels.Height();
      // Taken from the surface's own array, not through the log, so checking adds no reads.
      // Positions past the source's right or bottom edge must come out white.
      const TColor colour = inside ? pixels.Pixels()[static_cast<std::size_t>(y) * pixels.Width() + x] : 0xFFFFFF;
      const std::size_t p = row_at + 3 * static_cast<std::size_t>(x);
      // TColor has red in its lowest byte, so 0x00112233 is stored as 11 22 33. The top byte,
      // which the input may set, has no place in the file.
      Require(file[p] == ((colour >> 16) & 0xFF) && file[p + 1] == ((colour >> 8) & 0xFF) && file[p + 2] == (colour & 0xFF),
              inside ? "a pixel's bytes are not its blue, green and red" : "a pixel beyond the source is not white");
    }
    for (std::size_t pad = 3 * static_cast<std::size_t>(W); pad < row_length; ++pad) {
      Require(file[row_at + pad] == 0, "a pad byte is not zero");
    }
  }
  return 0;
}
