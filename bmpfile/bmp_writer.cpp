#include "bmpfile/bmp_writer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "bmpfile/bmp_header.h"
#include "bmpfile/bmp_layout.h"
#include "bmpfile/bmp_row_writer.h"
#include "fileout/replace_file.h"
#include "tile/packed_surface.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// Bits 24-31 are dropped, so an outside read lands as white.
void PutPixel(std::uint8_t*& at, TColor color) {
  *at++ = static_cast<std::uint8_t>(BlueOf(color));
  *at++ = static_cast<std::uint8_t>(GreenOf(color));
  *at++ = static_cast<std::uint8_t>(RedOf(color));
}

// Row y, read in one call, left to right, as Pixel() would give it, into
// `row` with its padding.
void EncodeRow(const PixelSurface& source, int y, int width, TColor* pixels, std::uint8_t* row) {
  source.ReadRow(0, y, width, pixels);
  std::uint8_t* at = row;
  for (int x = 0; x < width; ++x) PutPixel(at, pixels[x]);
  std::fill_n(at, RowPad(static_cast<std::uint32_t>(width)), 0);
}

// A piece is a few rows: small enough that the pieces in flight take little
// room, large enough that each costs one system call among many rows.
constexpr std::size_t kPieceBytes = 1024 * 1024;
constexpr std::size_t kPiecesPerThread = 2;
// The stores on the calling thread set the pace; more encoders only wait.
constexpr int kMostEncoders = 4;

// Rows of the file encoded ahead on worker threads into a ring of pieces; the
// calling thread stores them in file order. A worker waits while every piece
// holds rows not yet stored.
class PieceEncoder {
 public:
  PieceEncoder(const PixelSurface& source, int width, int height, int threads)
      : source_(source),
        width_(width),
        height_(height),
        row_bytes_(RowLength(static_cast<std::uint32_t>(width))),
        piece_rows_(static_cast<int>(std::max<std::size_t>(1, kPieceBytes / row_bytes_))),
        pieces_((height + piece_rows_ - 1) / piece_rows_) {
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(std::min(threads, kMostEncoders)), pieces_);
    slots_.resize(std::min<std::size_t>(pieces_, workers * kPiecesPerThread));
    for (Slot& slot : slots_) slot.bytes.reset(new std::uint8_t[static_cast<std::size_t>(piece_rows_) * row_bytes_]);
    // Without a worker the calling thread encodes each piece itself.
    threads_.Start(static_cast<int>(workers), [this] { Work(); });
  }

  ~PieceEncoder() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    slot_free_.notify_all();
    threads_.JoinAll();
  }

  PieceEncoder(const PieceEncoder&) = delete;
  PieceEncoder& operator=(const PieceEncoder&) = delete;

  void StoreAll(ByteSink& sink) {
    for (std::size_t index = 0; index < pieces_; ++index) {
      Slot& slot = slots_[index % slots_.size()];
      if (threads_.Size() == 0) {
        Encode(index, slot);
      } else {
        std::unique_lock lock(mutex_);
        piece_done_.wait(lock, [&] { return slot.ready && slot.piece == index; });
      }
      if (slot.fault) std::rethrow_exception(slot.fault);
      sink.Write(slot.bytes.get(), slot.size);
      {
        const std::lock_guard lock(mutex_);
        slot.ready = false;
        stored_ = index + 1;
      }
      slot_free_.notify_one();
    }
  }

 private:
  struct Slot {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    std::size_t piece = 0;
    bool ready = false;
    std::exception_ptr fault;
  };

  void Work() {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        slot_free_.wait(lock, [&] { return stop_ || next_ >= pieces_ || next_ < stored_ + slots_.size(); });
        if (stop_ || next_ >= pieces_) return;
        index = next_++;
      }
      Slot& slot = slots_[index % slots_.size()];
      Encode(index, slot);
      {
        const std::lock_guard lock(mutex_);
        slot.piece = index;
        slot.ready = true;
      }
      // The calling thread is the only one that waits for pieces.
      piece_done_.notify_all();
    }
  }

  // File rows index * piece_rows_ onwards: picture rows from the bottom up.
  void Encode(std::size_t index, Slot& slot) {
    slot.fault = nullptr;
    try {
      const int first = static_cast<int>(index) * piece_rows_;
      const int rows = std::min(piece_rows_, height_ - first);
      std::vector<TColor> pixels(static_cast<std::size_t>(width_));
      for (int r = 0; r < rows; ++r) {
        EncodeRow(source_, height_ - 1 - (first + r), width_, pixels.data(), slot.bytes.get() + r * row_bytes_);
      }
      slot.size = static_cast<std::size_t>(rows) * row_bytes_;
    } catch (...) {
      slot.fault = std::current_exception();
    }
  }

  const PixelSurface& source_;
  int width_;
  int height_;
  std::size_t row_bytes_;
  int piece_rows_;
  std::size_t pieces_;
  std::vector<Slot> slots_;
  ThreadGroup threads_;
  std::mutex mutex_;
  std::condition_variable slot_free_;
  std::condition_variable piece_done_;
  std::size_t next_ = 0;
  std::size_t stored_ = 0;
  bool stop_ = false;
};

}  // namespace

void WriteBmp24(ByteSink& sink, std::int16_t W, std::int16_t H, const PixelSurface& source) {
  const int width = std::max<int>(W, 0);
  const int height = std::max<int>(H, 0);
  const BmpHeader header = MakeBmpHeader(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  sink.Write(header.data(), header.size());

  std::vector<std::uint8_t> row(RowLength(static_cast<std::uint32_t>(width)));
  std::vector<TColor> pixels(static_cast<std::size_t>(width));
  for (int y = height - 1; y >= 0; --y) {
    EncodeRow(source, y, width, pixels.data(), row.data());
    sink.Write(row.data(), row.size());
  }
}

void WriteBmp24InPieces(ByteSink& sink, std::int16_t W, std::int16_t H, const PixelSurface& source, int threads) {
  if (threads <= 1 || W <= 0 || H <= 0) return WriteBmp24(sink, W, H, source);
  const BmpHeader header = MakeBmpHeader(static_cast<std::uint32_t>(W), static_cast<std::uint32_t>(H));
  sink.Write(header.data(), header.size());
  PieceEncoder(source, W, H, threads).StoreAll(sink);
}

void WriteBmp24(ByteSink& sink, const PackedSurface& source) {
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

void WriteBmp24(const std::string& file_name, std::int16_t W, std::int16_t H, const PixelSurface& source) {
  ReplaceFile(file_name, BmpFileSize(W, H), [&](ByteSink& sink) { WriteBmp24(sink, W, H, source); });
}

void WriteBmp24InPieces(const std::string& file_name, std::int16_t W, std::int16_t H, const PixelSurface& source,
                        int threads, ReplaceSync sync) {
  ReplaceFile(file_name, BmpFileSize(W, H), [&](ByteSink& sink) { WriteBmp24InPieces(sink, W, H, source, threads); },
              sync);
}

}  // namespace tessmo
