#include "picture/detail/bmp_direct_decode.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>

#include "tile/sweep_options.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
// A piece fits the core's own cache, with room for the rows it becomes.
constexpr std::size_t kReadPieceBytes = 256 * 1024;
// Fewer bytes than this per thread cost more to start than they save.
constexpr std::uint64_t kBytesPerThread = 2 * 1024 * 1024;

bool PlainMasks(const ParsedBmpHeader& header) {
  return header.masks[0] == kRed && header.masks[1] == kGreen && header.masks[2] == kBlue;
}

// File rows [first, last) of one thread, read piece by piece.
void DecodeRows(const PictureFile& file, const ParsedBmpHeader& header, BmpRowTarget& target, int first, int last) {
  const int rows_per_piece = static_cast<int>(std::max<std::uint64_t>(1, kReadPieceBytes / header.row_bytes));
  const std::size_t piece_bytes = static_cast<std::size_t>(rows_per_piece) * header.row_bytes;
  const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[piece_bytes]);
  const int bytes_per_pixel = header.bit_count / CHAR_BIT;
  for (int row = first; row < last; row += rows_per_piece) {
    const int count = std::min(rows_per_piece, last - row);
    file.ReadAt(header.pixel_offset + header.row_bytes * static_cast<std::uint64_t>(row),
                header.row_bytes * static_cast<std::uint64_t>(count), piece.get());
    const auto step = static_cast<std::ptrdiff_t>(header.row_bytes);
    if (header.top_down) {
      target.PutRows(row, count, piece.get(), step, bytes_per_pixel);
    } else {
      // Bottom-up, the piece's last row is its topmost.
      target.PutRows(header.height - row - count, count, piece.get() + step * (count - 1), -step, bytes_per_pixel);
    }
  }
}

}  // namespace

bool DecodesDirectly(const ParsedBmpHeader& header) {
  if (header.bit_count == 24) return header.compression == BmpCompression::None;
  if (header.bit_count != 32) return false;
  return header.compression == BmpCompression::None ||
         (header.compression == BmpCompression::BitFields && PlainMasks(header));
}

void DecodeBmpDirectly(const PictureFile& file, const ParsedBmpHeader& header, BmpRowTarget& target) {
  const std::uint64_t bytes = header.row_bytes * static_cast<std::uint64_t>(header.height);
  const int threads = static_cast<int>(
      std::clamp<std::uint64_t>(bytes / kBytesPerThread, 1, static_cast<std::uint64_t>(DefaultThreadCount())));
  const int rows_per_thread = (header.height + threads - 1) / threads;
  // Each thread that starts takes shares until none is left.
  std::atomic<int> next_share{0};
  RunOnThreads(threads, [&] {
    for (int share; (share = next_share.fetch_add(1)) < threads;) {
      const int first = share * rows_per_thread;
      DecodeRows(file, header, target, first, std::min(header.height, first + rows_per_thread));
    }
  });
}

}  // namespace tessmo
