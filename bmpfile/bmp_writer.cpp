/*
 * Writes a picture as an uncompressed 24-bit BMP, into a sink or, through ReplaceFile, into a
 * named file. The file overloads give ReplaceFile the byte count first, then a callback that runs
 * the matching sink overload. A PixelSurface is converted here row by row; a PackedSurface goes
 * through BmpRowWriter.
 */
#include "bmpfile/bmp_writer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "bmpfile/bmp_header.h"
#include "bmpfile/bmp_layout.h"
#include "bmpfile/bmp_row_writer.h"
#include "fileout/replace_file.h"
#include "tile/bgr_bytes.h"
#include "tile/packed_surface.h"

namespace tessmo {

namespace {

// Row y, read in one call, left to right, as Pixel() would give it, into
// `row` with its padding.
void EncodeRow(const PixelSurface& source, int y, int width, TColor* pixels, std::vector<std::uint8_t>& row) {
  source.ReadRow(0, y, width, pixels);
  std::uint8_t* at = row.data();
  for (int x = 0; x < width; ++x, at += kBytesPerPixel) PackBgr(at, pixels[x]);
  // The loop leaves `at` just past the last pixel, so only padding is zeroed: one pixel fills 3
  // bytes of a 4-byte row.
  std::fill(at, row.data() + row.size(), 0);
}

}  // namespace

void WriteBmp24(ByteSink& sink, std::int16_t W, std::int16_t H, const PixelSurface& source) {
  // Clamped while still signed: cast straight to unsigned, -1 would become 4294967295.
  const int width = std::max<int>(W, 0);
  const int height = std::max<int>(H, 0);
  const BmpHeader header = MakeBmpHeader(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  sink.Write(header.data(), header.size());

  // Reused for each row; 3 pixels take 9 bytes, padded to 12.
  std::vector<std::uint8_t> row(BmpRowBytes(static_cast<std::uint32_t>(width), kBitsPerPixel));
  std::vector<TColor> pixels(static_cast<std::size_t>(width));
  for (int y = height - 1; y >= 0; --y) {
    EncodeRow(source, y, width, pixels.data(), row);
    sink.Write(row.data(), row.size());
  }
}

void WriteBmp24(ByteSink& sink, const PackedSurface& source) {
  // In file order no thread starts and the constructor writes just the header, so the pixels wait
  // for Finish.
  BmpRowWriter writer(sink, source, BmpRowWriter::kInFileOrder);
  writer.Finish();
}

std::uint64_t BmpFileSize(std::int16_t W, std::int16_t H) {
  return BmpFileSize(static_cast<std::uint32_t>(std::max<int>(W, 0)), static_cast<std::uint32_t>(std::max<int>(H, 0)));
}

void WriteBmp24(const std::string& file_name, const PackedSurface& source, ReplaceSync sync) {
  ReplaceFile(file_name, BmpFileSize(source.Width(), source.Height()), [&](ByteSink& sink) { WriteBmp24(sink, source); },
              sync);
}

void WriteBmp24(const std::string& file_name, std::int16_t W, std::int16_t H, const PixelSurface& source, ReplaceSync sync) {
  ReplaceFile(file_name, BmpFileSize(W, H), [&](ByteSink& sink) { WriteBmp24(sink, W, H, source); }, sync);
}

}  // namespace tessmo
