#include "bmpfile/bmp_row_writer.h"

#include <algorithm>
#include <cassert>

#include "bmpfile/bmp_header.h"
#include "bmpfile/bmp_layout.h"
#include "tile/packed_surface.h"

namespace tessmo {

namespace {

// Pieces of rows copied out of packed pixels: as large as the file sink's
// buffer or larger, so that each goes to the file in one call.
constexpr std::size_t kWritePieceBytes = 512 * 1024;

}  // namespace

BmpRowWriter::BmpRowWriter(ByteSink& sink, const PackedSurface& picture, Order order)
    : sink_(sink),
      picture_(picture),
      row_bytes_(BmpRowBytes(static_cast<std::uint64_t>(picture.Width()), kBitsPerPixel)) {
  const auto width = static_cast<std::uint32_t>(picture.Width());
  const int height = picture.Height();
  const BmpHeader header = MakeBmpHeader(width, static_cast<std::uint32_t>(height));
  sink.Write(header.data(), header.size());
  if (width == 0 || height == 0) return;
  // The padding stays zero from here on: only pixels are copied in.
  piece_rows_ = static_cast<int>(std::clamp<std::size_t>(kWritePieceBytes / row_bytes_, 1, static_cast<std::size_t>(height)));
  piece_.resize(row_bytes_ * static_cast<std::size_t>(piece_rows_));
  if (order != kAsFinished || !sink.BeginPlacedWrites(BmpFileSize(width, static_cast<std::uint32_t>(height)))) return;
  placed_ = true;
  stored_.assign(static_cast<std::size_t>(height), false);
  // Without a thread Finish stores every row.
  thread_.Start(1, [this] { Work(); });
}

BmpRowWriter::~BmpRowWriter() {
  if (thread_.Size() == 0) return;
  {
    const std::lock_guard lock(mutex_);
    waiting_.clear();
    stop_ = true;
  }
  more_.notify_one();
  thread_.JoinAll();
}

void BmpRowWriter::RowsDone(int first, int count) {
  assert(first >= 0 && count >= 0 && first + count <= picture_.Height());
  if (thread_.Size() == 0 || count <= 0) return;
  {
    const std::lock_guard lock(mutex_);
    waiting_.emplace_back(first, count);
  }
  more_.notify_one();
}

void BmpRowWriter::Finish() {
  const int height = picture_.Height();
  if (piece_rows_ == 0) return;  // no pixels
  if (!placed_) {
    // File order is bottom-up: picture row last - 1 comes first.
    for (int last = height; last > 0; last -= piece_rows_) {
      const int rows = std::min(piece_rows_, last);
      sink_.Write(piece_.data(), CopyOut(last - rows, rows));
    }
    return;
  }
  if (thread_.Size() > 0) {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    more_.notify_one();
    thread_.JoinAll();
  }
  if (failure_) std::rethrow_exception(failure_);
  for (int y = 0; y < height;) {
    if (stored_[static_cast<std::size_t>(y)]) {
      ++y;
      continue;
    }
    int end = y;
    while (end < height && !stored_[static_cast<std::size_t>(end)]) ++end;
    Store(y, end - y);
    y = end;
  }
}

void BmpRowWriter::Work() {
  std::vector<std::pair<int, int>> ranges;
  std::unique_lock lock(mutex_);
  for (;;) {
    more_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // stopped with nothing left
    ranges.swap(waiting_);
    lock.unlock();
    // Ranges that meet make one: fewer, larger writes when the sweep runs ahead.
    std::sort(ranges.begin(), ranges.end());
    std::size_t kept = 0;
    for (const auto& range : ranges) {
      if (kept > 0 && ranges[kept - 1].first + ranges[kept - 1].second == range.first) {
        ranges[kept - 1].second += range.second;
      } else {
        ranges[kept++] = range;
      }
    }
    ranges.resize(kept);
    for (const auto& [first, count] : ranges) {
      if (failure_) break;  // the rest waits for Finish, which raises
      try {
        Store(first, count);
      } catch (...) {
        failure_ = std::current_exception();
      }
    }
    ranges.clear();
    lock.lock();
  }
}

// Picture rows first .. first + rows - 1 into the piece in file order, the
// last of them first; the bytes they take there.
std::size_t BmpRowWriter::CopyOut(int first, int rows) {
  picture_.GetRows(first, rows, piece_.data() + row_bytes_ * static_cast<std::size_t>(rows - 1),
                   -static_cast<std::ptrdiff_t>(row_bytes_));
  return row_bytes_ * static_cast<std::size_t>(rows);
}

// Rows first .. first + count - 1, a piece at a time, each at its place.
void BmpRowWriter::Store(int first, int count) {
  const int height = picture_.Height();
  for (int at = first; at < first + count; at += piece_rows_) {
    const int rows = std::min(piece_rows_, first + count - at);
    const std::uint64_t offset =
        kHeaderSize + static_cast<std::uint64_t>(row_bytes_) * static_cast<std::uint64_t>(height - at - rows);
    sink_.WriteAt(offset, piece_.data(), CopyOut(at, rows));
    std::fill(stored_.begin() + at, stored_.begin() + at + rows, true);
  }
}

}  // namespace tessmo
