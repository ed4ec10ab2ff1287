#include "tile/detail/column_block_sweep.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "tile/detail/sweep_loop.h"
#include "tile/detail/sweep_pass.h"
#include "tile/detail/table_blender.h"
#include "workers/thread_group.h"

namespace tessmo {

namespace {

// Blocks are this many columns wide at most, and narrower where that leaves
// too few blocks to share out; sixteen pixels are one cache line of a
// row-major picture, so row pieces read whole lines.
constexpr int kLineColumns = 16;
constexpr int kMaxBlockColumns = 64;
constexpr int kBlocksPerWorker = 4;
// A block is read and blended this many rows at a time, which keeps its
// three source pieces per pixel in the core's own cache.
constexpr int kChunkRows = 128;
// Blocks computed ahead per worker: enough that no worker waits for the
// calling thread's writes, few enough to bound the memory held.
constexpr std::size_t kSlotsPerWorker = 2;  // per thread
constexpr int kNoFault = -1;

int BlockColumns(std::int16_t width, int threads) {
  const int columns = 2 * width / std::max(1, kBlocksPerWorker * threads);
  return std::clamp(columns / kLineColumns * kLineColumns, kLineColumns, kMaxBlockColumns);
}

// Adjacent columns of one pass, in sweep order.
struct Block {
  Pass pass;
  int first_x;
  int columns;
  int first_y;
  int rows;  // 0 for a pass without rows
};

std::vector<Block> BlocksOf(std::int16_t width, std::int16_t height, int block_columns) {
  const auto half_w = static_cast<std::int16_t>(width / 2);
  const auto half_h = static_cast<std::int16_t>(height / 2);
  std::vector<Block> blocks;
  for (const Pass& pass : kPasses) {
    const int first_y = FirstOf(pass.bottom, half_h);
    const int rows = std::max(0, LastOf(pass.bottom, height, half_h) - first_y + 1);
    const int last_x = LastOf(pass.right, width, half_w);
    for (int x = FirstOf(pass.right, half_w); x <= last_x; x += block_columns) {
      blocks.push_back({pass, x, std::min(block_columns, last_x - x + 1), first_y, rows});
    }
  }
  return blocks;
}

// A computed block: its pixels column by column, `stride` apart, and where its
// first fault lies (column and row within the block) with what was raised.
struct Slot {
  std::unique_ptr<TColor[]> pixels;  // left unset: its pages are first touched by the workers
  int fault_column = kNoFault;
  int fault_row = 0;
  std::exception_ptr fault;
  std::size_t block = 0;
  bool ready = false;
};

// Where a computer puts a block's pixels: column c's rows from r0 at
// base + c * stride, and, for a result written from the workers, written on
// from there once blended.
struct BlockOutput {
  TColor* base;
  std::size_t stride;
  PixelSurface* result;  // null: the calling thread writes the slot out
};

// One worker's own state: a blender, and for a chunk of a block's rows the
// three source pixels of every output pixel, column by column.
class BlockComputer {
 public:
  // The halves come from the calling thread: a worker only reads pixels.
  BlockComputer(const PixelSurface& source, PixelSurface* direct_result, std::int16_t half_w, std::int16_t half_h,
                const SweepTerms& terms, const SweepOptions& options, std::size_t stride, int block_columns)
      : source_(source),
        direct_result_(direct_result),
        blender_(terms, options.instructions, options.variant.axis),
        half_w_(half_w),
        half_h_(half_h),
        stride_(stride),
        piece_(static_cast<std::size_t>(block_columns)),
        p0_(static_cast<std::size_t>(block_columns) * kChunkRows),
        px_(p0_.size()),
        py_(p0_.size()),
        chunk_out_(direct_result ? p0_.size() : 0) {}

  void Compute(const Block& block, Slot& slot) {
    slot.fault_column = kNoFault;
    slot.fault = nullptr;
    try {
      // Column by column within each chunk; the first fault in sweep order is
      // the one in the leftmost column, so columns right of a fault stop.
      int columns = block.columns;
      for (int r0 = 0; r0 < block.rows && columns > 0; r0 += kChunkRows) {
        const int rows = std::min(kChunkRows, block.rows - r0);
        ReadChunk(block, r0, rows);
        const BlockOutput out = direct_result_ ? BlockOutput{chunk_out_.data(), kChunkRows, direct_result_}
                                               : BlockOutput{slot.pixels.get() + r0, stride_, nullptr};
        columns = BlendChunk(block, r0, rows, columns, slot, out, [&](int c, int r, int, int, TColor& p0, TColor& px, TColor& py) {
          const std::size_t at = static_cast<std::size_t>(c) * kChunkRows + static_cast<std::size_t>(r - r0);
          p0 = p0_[at], px = px_[at], py = py_[at];
        }, [&](int c, TColor* column_out) {
          const std::size_t at = static_cast<std::size_t>(c) * kChunkRows;
          return blender_.BlendRun(block.first_y + r0, rows, &p0_[at], &px_[at], &py_[at], column_out);
        });
      }
    } catch (...) {
      // A surface whose bulk read fails is read pixel by pixel in sweep order,
      // so that its failure is met where the one-thread sweep meets it.
      slot.fault_column = kNoFault;
      slot.fault = nullptr;
      std::vector<TColor> whole(direct_result_ ? static_cast<std::size_t>(block.columns) * stride_ : 0);
      const BlockOutput out = direct_result_ ? BlockOutput{whole.data(), stride_, direct_result_}
                                             : BlockOutput{slot.pixels.get(), stride_, nullptr};
      BlendChunk(block, 0, block.rows, block.columns, slot, out, [&](int, int, int x, int y, TColor& p0, TColor& px, TColor& py) {
        p0 = source_.Pixel(x, y);
        px = source_.Pixel(PartnerOf(x, block.pass.right, half_w_), y);
        py = source_.Pixel(x, PartnerOf(y, block.pass.bottom, half_h_));
      });
    }
  }

 private:
  // One run of rows at a time, so that each run steps through memory at one
  // stride, which the processor's prefetcher follows.
  void ReadChunk(const Block& block, int r0, int rows) {
    const int first_y = block.first_y + r0;
    ReadPieces(block.first_x, first_y, rows, block.columns, p0_);
    ReadPieces(PartnerOf(block.first_x, block.pass.right, half_w_), first_y, rows, block.columns, px_);
    ReadPieces(block.first_x, PartnerOf(first_y, block.pass.bottom, half_h_), rows, block.columns, py_);
  }

  void ReadPieces(int x0, int y0, int rows, int columns, std::vector<TColor>& into) {
    for (int r = 0; r < rows; ++r) {
      source_.ReadRow(x0, y0 + r, columns, piece_.data());
      Scatter(columns, r, into);
    }
  }

  void Scatter(int columns, int r, std::vector<TColor>& into) const {
    for (int c = 0; c < columns; ++c) {
      into[static_cast<std::size_t>(c) * kChunkRows + static_cast<std::size_t>(r)] = piece_[static_cast<std::size_t>(c)];
    }
  }

  // Rows r0 .. r0 + rows - 1 of the block's first `columns` columns into
  // `out`; gives the columns left of the first fault met, or `columns` if
  // none. `run` blends a whole column of the chunk where it can.
  template <typename Reads, typename Run = bool (*)(int, TColor*)>
  int BlendChunk(const Block& block, int r0, int rows, int columns, Slot& slot, const BlockOutput& out,
                 const Reads& reads, const Run& run = [](int, TColor*) { return false; }) {
    int c = 0;
    int r = r0;
    try {
      for (; c < columns; ++c) {
        const int x = block.first_x + c;
        r = r0;
        blender_.BeginColumn(x, block.pass, block.first_y + r0, block.first_y + r0 + rows - 1);
        TColor* column_out = out.base + static_cast<std::size_t>(c) * out.stride;
        if (!run(c, column_out)) {
          for (r = r0; r < r0 + rows; ++r) {
            const int y = block.first_y + r;
            TColor p0, px, py;
            reads(c, r, x, y, p0, px, py);
            column_out[r - r0] = blender_.Blend(x, y, block.pass, p0, px, py);
          }
        }
        if (out.result) out.result->WriteColumn(x, block.first_y + r0, rows, column_out);
      }
      return columns;
    } catch (...) {
      slot.fault_column = c;
      slot.fault_row = r;
      slot.fault = std::current_exception();
    }
    // The faulting column's rows before the fault.
    if (out.result && r > r0) {
      out.result->WriteColumn(block.first_x + c, block.first_y + r0, r - r0, out.base + static_cast<std::size_t>(c) * out.stride);
    }
    return c;
  }

  const PixelSurface& source_;
  PixelSurface* direct_result_;
  TableBlender blender_;
  std::int16_t half_w_;
  std::int16_t half_h_;
  std::size_t stride_;
  std::vector<TColor> piece_;
  std::vector<TColor> p0_;
  std::vector<TColor> px_;
  std::vector<TColor> py_;
  std::vector<TColor> chunk_out_;
};

// Blocks are taken in sweep order into a ring of slots, and written out of
// the slots in the same order by the calling thread, which computes blocks
// itself while the one it needs next is not ready. Each freed slot lets one
// more block be taken, so each release wakes one worker. No block past a
// known fault is taken.
class Pipeline {
 public:
  // With `direct_result`, the workers write into it; else the caller writes the slots out.
  Pipeline(const PixelSurface& source, PixelSurface* direct_result, const SweepTerms& terms,
           const SweepOptions& options)
      : source_(source),
        direct_result_(direct_result),
        terms_(terms),
        options_(options),
        half_w_(static_cast<std::int16_t>(source.Width() / 2)),
        half_h_(static_cast<std::int16_t>(source.Height() / 2)),
        blocks_(BlocksOf(source.Width(), source.Height(),
                         BlockColumns(source.Width(), UsefulThreads(options, 2 * static_cast<std::size_t>(source.Width()),
                                                                    source.Width(), source.Height())))),
        block_columns_(blocks_.empty() ? 1 : MaxColumns()),
        stride_(static_cast<std::size_t>(std::max(1, MaxRows()))) {
    const int useful = UsefulThreads(options, blocks_.size(), source.Width(), source.Height());
    slots_.resize(std::min(blocks_.size(), std::max<std::size_t>(2, static_cast<std::size_t>(useful) * kSlotsPerWorker)));
    if (!direct_result_) {
      for (Slot& slot : slots_) slot.pixels.reset(new TColor[static_cast<std::size_t>(block_columns_) * stride_]);
    }
    last_needed_ = blocks_.size();
    // Fewer workers where the system gives fewer threads: the calling thread computes what they leave.
    workers_.Start(useful - 1, [this] { Work(); });
  }

  ~Pipeline() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_ready_.notify_all();
    workers_.JoinAll();
  }

  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  const std::vector<Block>& Blocks() const { return blocks_; }
  // Whether the computers write the result themselves.
  bool WritesResult() const { return direct_result_ != nullptr; }
  // Between a slot's columns.
  std::size_t Stride() const { return stride_; }

  // Block `index`, once computed.
  const Slot& Await(std::size_t index) {
    Slot& slot = slots_[index % slots_.size()];
    std::unique_lock lock(mutex_);
    while (!(slot.ready && slot.block == index)) {
      if (CanTake()) {
        const std::size_t taken = next_++;
        lock.unlock();
        ComputeInto(own_computer_, taken);
        lock.lock();
        Finish(taken);
        continue;
      }
      block_done_.wait(lock);
    }
    return slot;
  }

  // Block `index` is written out; its slot takes a later block.
  void Release(std::size_t index) {
    {
      const std::lock_guard lock(mutex_);
      slots_[index % slots_.size()].ready = false;
      released_ = index + 1;
    }
    work_ready_.notify_one();
  }

 private:
  int MaxRows() const {
    int rows = 0;
    for (const Block& b : blocks_) rows = std::max(rows, b.rows);
    return rows;
  }
  int MaxColumns() const {
    int columns = 0;
    for (const Block& b : blocks_) columns = std::max(columns, b.columns);
    return columns;
  }

  // Under the lock.
  bool CanTake() const { return next_ < last_needed_ && next_ < released_ + slots_.size(); }

  // Under the lock: the block's slot holds it, with any fault it met.
  void Finish(std::size_t index) {
    Slot& slot = slots_[index % slots_.size()];
    slot.block = index;
    slot.ready = true;
    if (slot.fault) last_needed_ = std::min(last_needed_, index + 1);
  }

  // A computer that cannot be made (no memory) faults the block at its start.
  void ComputeInto(std::optional<BlockComputer>& computer, std::size_t index) {
    Slot& slot = slots_[index % slots_.size()];
    try {
      if (!computer) {
        computer.emplace(source_, direct_result_, half_w_, half_h_, terms_, options_, stride_, block_columns_);
      }
    } catch (...) {
      slot.fault_column = 0;
      slot.fault_row = 0;
      slot.fault = std::current_exception();
      return;
    }
    computer->Compute(blocks_[index], slot);
  }

  void Work() {
    std::optional<BlockComputer> computer;
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(mutex_);
        work_ready_.wait(lock, [&] { return stop_ || next_ >= last_needed_ || CanTake(); });
        if (stop_ || next_ >= last_needed_) return;
        index = next_++;
      }
      ComputeInto(computer, index);
      {
        const std::lock_guard lock(mutex_);
        Finish(index);
      }
      // Only the calling thread waits for blocks.
      block_done_.notify_one();
    }
  }

  const PixelSurface& source_;
  PixelSurface* direct_result_;
  const SweepTerms& terms_;
  const SweepOptions& options_;
  std::int16_t half_w_;
  std::int16_t half_h_;
  std::vector<Block> blocks_;
  int block_columns_;
  std::size_t stride_;
  std::vector<Slot> slots_;
  ThreadGroup workers_;
  std::optional<BlockComputer> own_computer_;  // the calling thread's
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable block_done_;
  std::size_t next_ = 0;         // the next block to take
  std::size_t released_ = 0;     // blocks written out
  std::size_t last_needed_ = 0;  // blocks past a fault are not computed
  bool stop_ = false;
};

}  // namespace

void ColumnBlockSweep(const SweepPlan& plan, const PixelSurface& source, PixelSurface& result,
                      const SweepTerms& terms, const SweepHooks& hooks, const SweepOptions& options) {
  const auto half_w = static_cast<std::int16_t>(source.Width() / 2);
  Pipeline pipeline(source, plan.method == SweepMethod::kBlocksWorkersWrite ? &result : nullptr, terms, options);
  std::int16_t counter = 0;
  for (std::size_t index = 0; index < pipeline.Blocks().size(); ++index) {
    const Block& block = pipeline.Blocks()[index];
    const Slot* slot = nullptr;
    for (int c = 0; c < block.columns; ++c) {
      counter = static_cast<std::int16_t>(counter + 1);
      const std::int32_t progress = ProgressValue(counter, half_w, options.variant.axis);
      if (hooks.progress) hooks.progress(progress);
      if (slot == nullptr) slot = &pipeline.Await(index);
      const bool faults = slot->fault_column == c;
      const int rows = faults ? slot->fault_row : block.rows;
      if (rows > 0 && !pipeline.WritesResult()) {
        result.WriteColumn(block.first_x + c, block.first_y, rows,
                           slot->pixels.get() + static_cast<std::size_t>(c) * pipeline.Stride());
      }
      if (faults) std::rethrow_exception(slot->fault);
      if (hooks.repaint) hooks.repaint();
    }
    pipeline.Release(index);
  }
  ReportAllRows(hooks, source.Height());
}

}  // namespace tessmo
