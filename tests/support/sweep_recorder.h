#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/failing_source.h"
#include "tests/support/fault_of.h"
#include "tile/blend_variant.h"
#include "tile/exception.h"
#include "tile/memory_surface.h"
#include "tile/packed_surface.h"
#include "tile/quadrant_sweep.h"
#include "tile/strip_surface.h"
#include "tile/sweep_order.h"

namespace tessmo::test {

// One observable step of a sweep, in the order it happened.
struct SweepEvent {
  enum Kind { kRead, kWrite, kProgress, kRepaint };
  Kind kind;
  int x = 0;
  int y = 0;
  std::int64_t value = 0;  // the colour read or written, or the progress value

  static SweepEvent Read(int x, int y, TColor c) { return {kRead, x, y, c}; }
  static SweepEvent Write(int x, int y, TColor c) { return {kWrite, x, y, c}; }
  static SweepEvent Progress(std::int32_t v) { return {kProgress, 0, 0, v}; }
  static SweepEvent Repaint() { return {kRepaint}; }

  bool IsHookCall() const { return kind == kProgress || kind == kRepaint; }
  bool operator==(const SweepEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SweepEvent& e) {
  switch (e.kind) {
    case SweepEvent::kRead: return os << "read(" << e.x << "," << e.y << ")=" << std::hex << e.value << std::dec;
    case SweepEvent::kWrite: return os << "write(" << e.x << "," << e.y << ")=" << std::hex << e.value << std::dec;
    case SweepEvent::kProgress: return os << "progress " << e.value;
    case SweepEvent::kRepaint: return os << "repaint";
  }
  return os;
}

// One step a line, so a failed comparison shows where two logs part.
inline std::string LogText(const std::vector<SweepEvent>& log) {
  std::ostringstream os;
  for (const SweepEvent& e : log) os << e << "\n";
  return os.str();
}

// The steps of one kind, or the hook calls.
inline std::vector<SweepEvent> StepsOf(const std::vector<SweepEvent>& log, bool (*keep)(const SweepEvent&)) {
  std::vector<SweepEvent> kept;
  for (const SweepEvent& e : log) {
    if (keep(e)) kept.push_back(e);
  }
  return kept;
}
inline bool IsProgress(const SweepEvent& e) { return e.kind == SweepEvent::kProgress; }
inline bool IsHookCall(const SweepEvent& e) { return e.IsHookCall(); }

// The blends the tests name.
inline constexpr BlendVariant kBlend{};
inline constexpr BlendVariant kWrap{.wrap = true};
inline constexpr BlendVariant kAlongX{.axis = BlendAxis::kX};
inline constexpr BlendVariant kAlongY{.axis = BlendAxis::kY};
inline constexpr BlendVariant kWrapAlongX{.wrap = true, .axis = BlendAxis::kX};
inline constexpr BlendVariant kWrapAlongY{.wrap = true, .axis = BlendAxis::kY};

// The colour a result starts with, so an unwritten pixel shows.
inline constexpr TColor kUnwritten = 0x5A5A5A;

// How a caller sets a sweep up: what it reads from and writes into, and the
// hooks it sets. Every setup sets progress and rows_done; all but kRowWriter,
// kOver and kOverPacked set a repaint too.
enum class Setup {
  kLoggedReads,    // every read and write logged: the source read in the literal order, into kOrderedResult
  kOrderedResult,  // a result that takes its writes in sweep order only, each logged
  kMemory,         // a memory picture, which takes writes from any thread in any order
  kStrips,         // a picture in strips swept into another
  kRowWriter,      // a memory picture, its rows handed on to a writer instead of a repaint
  kInPlace,        // a picture swept into itself, each write logged
  kOver,           // QuadrantSweepOver a memory picture
  kOverPacked,     // QuadrantSweepOver packed pixels, each row read back as a writer reads it when handed on
  kOverRepaint,    // QuadrantSweepOver a memory picture with a repaint after each column
};

inline bool IsOver(Setup setup) {
  return setup == Setup::kOver || setup == Setup::kOverPacked || setup == Setup::kOverRepaint;
}
inline bool SetsRepaint(Setup setup) {
  return setup != Setup::kRowWriter && setup != Setup::kOver && setup != Setup::kOverPacked;
}
// Whether the sweep's log holds its writes, in the order made.
inline bool LogsWrites(Setup setup) {
  return setup == Setup::kLoggedReads || setup == Setup::kOrderedResult || setup == Setup::kInPlace;
}

// What makes a sweep fail besides its arithmetic.
struct SweepFault {
  int bad_x = -1;  // every read of this pixel fails
  int bad_y = -1;
  int progress_fault_at = 0;  // the progress call of this column (counted from 1) throws

  bool OnRead() const { return bad_x >= 0; }
  bool OnHook() const { return progress_fault_at > 0; }
};
inline constexpr SweepFault kNoFault{};
inline constexpr SweepFault ReadFails(int x, int y) { return {x, y, 0}; }
inline constexpr SweepFault ProgressFails(int column) { return {-1, -1, column}; }

// Each pixel's tile value, none where its arithmetic faults.
struct TileValues {
  std::int16_t width = 0;
  std::int16_t height = 0;
  std::vector<std::optional<TColor>> values;  // row after row

  const std::optional<TColor>& At(int x, int y) const {
    return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Called just before the sweep with what it is given: a test asks there
// which plan the sweep follows.
using BeforeSweep = std::function<void(const PixelSurface& source, const PixelSurface& result,
                                       const SweepHooks& hooks, const SweepOptions& options)>;

struct SweepCall {
  Setup setup = Setup::kLoggedReads;
  bool literal = false;  // QuadrantSweepLiteral, into another picture for the kOver* setups
  int threads = 1;
  InstructionSet instructions = DefaultInstructionSet();
  SweepFault fault{};
  // For the checks at each repaint and rows_done call, and the picture itself
  // for QuadrantSweepOver.
  const TileValues* tile = nullptr;
  BeforeSweep before{};
  BlendVariant variant{};
};

struct SweepRun {
  std::vector<SweepEvent> log;  // hook calls, and reads and writes where logged
  std::optional<MathFault> fault;
  std::string message;  // of any tessmo::Exception that ended the sweep
  int off_thread = 0;   // logged steps made on another thread than the caller's
  MemorySurface result{0, 0};
  std::vector<int> rows_reported;  // for each row, the rows_done calls that named it
  int unready = 0;  // pixels not at their tile value when their column was repainted or their row handed on
};

// The columns in sweep order with their pass's rows: the column of each
// progress call and repaint.
struct SweepColumn {
  Pass pass;
  int x, first_y, last_y;
};

inline std::vector<SweepColumn> ColumnsInSweepOrder(std::int16_t width, std::int16_t height) {
  const auto half_w = static_cast<std::int16_t>(width / 2);
  const auto half_h = static_cast<std::int16_t>(height / 2);
  std::vector<SweepColumn> columns;
  for (const Pass& pass : kPasses) {
    for (int x = FirstOf(pass.right, half_w); x <= LastOf(pass.right, width, half_w); ++x) {
      columns.push_back({pass, x, FirstOf(pass.bottom, half_h), LastOf(pass.bottom, height, half_h)});
    }
  }
  return columns;
}

inline MemorySurface CopyOf(const PixelSurface& picture) {
  MemorySurface copy(picture.Width(), picture.Height());
  CopyRows(picture, copy);
  return copy;
}

// Sweeps `picture` as `call` sets it up, recording what a caller can see.
inline SweepRun RecordSweep(const MemorySurface& picture, std::int32_t coefficient, const SweepCall& call) {
  using Note = std::function<void(const SweepEvent&)>;
  class ReadLog final : public PixelSurface {
   public:
    ReadLog(const PixelSurface& pixels, const Note& note) : pixels_(pixels), note_(note) {}
    std::int16_t Width() const override { return pixels_.Width(); }
    std::int16_t Height() const override { return pixels_.Height(); }
    TColor Pixel(int x, int y) const override {
      const TColor c = pixels_.Pixel(x, y);
      note_(SweepEvent::Read(x, y, c));
      return c;
    }
    void SetPixel(int, int, TColor) override { ADD_FAILURE() << "the sweep wrote its source"; }

   private:
    const PixelSurface& pixels_;
    const Note& note_;
  };
  // Reads as its pixels; takes writes one SetPixel at a time, in order.
  class WriteLog final : public PixelSurface {
   public:
    WriteLog(PixelSurface& pixels, const Note& note) : pixels_(pixels), note_(note) {}
    std::int16_t Width() const override { return pixels_.Width(); }
    std::int16_t Height() const override { return pixels_.Height(); }
    TColor Pixel(int x, int y) const override { return pixels_.Pixel(x, y); }
    void SetPixel(int x, int y, TColor color) override {
      note_(SweepEvent::Write(x, y, color));
      pixels_.SetPixel(x, y, color);
    }

   private:
    PixelSurface& pixels_;
    const Note& note_;
  };

  SweepRun run;
  const std::int16_t width = picture.Width();
  const std::int16_t height = picture.Height();
  run.rows_reported.assign(static_cast<std::size_t>(std::max<std::int16_t>(height, 0)), 0);
  const std::thread::id caller = std::this_thread::get_id();
  const Note note = [&](const SweepEvent& e) {
    if (std::this_thread::get_id() != caller) ++run.off_thread;
    run.log.push_back(e);
  };

  // What is read, and what is written into.
  const bool over = IsOver(call.setup) && !call.literal;
  const bool in_place = call.setup == Setup::kInPlace;
  MemorySurface memory = over || in_place ? picture : MemorySurface(width, height, kUnwritten);
  std::optional<PackedSurface> packed;
  if (over && call.setup == Setup::kOverPacked) packed.emplace(picture);
  std::optional<StripSurface> strips_in;
  std::optional<StripSurface> strips_out;
  if (call.setup == Setup::kStrips) strips_in.emplace(picture), strips_out.emplace(width, height, kUnwritten);
  std::optional<FailingSource> failing;
  if (call.fault.OnRead()) failing.emplace(picture, call.fault.bad_x, call.fault.bad_y);
  const PixelSurface& plain = strips_in  ? static_cast<const PixelSurface&>(*strips_in)
                              : failing ? static_cast<const PixelSurface&>(*failing)
                                        : picture;
  const ReadLog logged_reads(plain, note);
  const bool logs_reads = call.setup == Setup::kLoggedReads;
  const PixelSurface& in = logs_reads ? static_cast<const PixelSurface&>(logged_reads) : plain;
  PixelSurface& written = packed ? static_cast<PixelSurface&>(*packed)
                          : strips_out ? static_cast<PixelSurface&>(*strips_out)
                                       : static_cast<PixelSurface&>(memory);
  WriteLog logged_writes(written, note);
  // The literal sweep's writes are always logged: they say which pixels it made.
  const bool logs_writes = LogsWrites(call.setup) || call.literal;
  PixelSurface& out = logs_writes ? static_cast<PixelSurface&>(logged_writes) : written;

  const std::vector<SweepColumn> order = ColumnsInSweepOrder(width, height);
  int columns_begun = 0;
  auto unready_at = [&](int x, int y) {
    const std::optional<TColor>& tile = call.tile->At(x, y);
    return !tile || written.Pixel(x, y) != *tile;
  };
  SweepHooks hooks;
  hooks.progress = [&](std::int32_t v) {
    note(SweepEvent::Progress(v));
    if (++columns_begun == call.fault.progress_fault_at) throw Exception("the gauge broke");
  };
  if (SetsRepaint(call.setup)) {
    hooks.repaint = [&] {
      note(SweepEvent::Repaint());
      if (!call.tile || columns_begun < 1 || columns_begun > static_cast<int>(order.size())) return;
      const SweepColumn& c = order[static_cast<std::size_t>(columns_begun - 1)];
      for (int y = c.first_y; y <= c.last_y; ++y) run.unready += written.Contains(c.x, y) && unready_at(c.x, y);
    };
  }
  hooks.rows_done = [&](int first, int count) {
    if (std::this_thread::get_id() != caller) ++run.off_thread;
    std::vector<TColor> row(static_cast<std::size_t>(width));
    for (int y = first; y < first + count; ++y) {
      ASSERT_TRUE(y >= 0 && y < height) << "rows_done(" << first << ", " << count << ")";
      ++run.rows_reported[static_cast<std::size_t>(y)];
      if (!call.tile) continue;
      // As a writer reads them while the sweep goes on: each pixel's bytes only.
      written.ReadRow(0, y, width, row.data());
      for (int x = 0; x < width; ++x) {
        const std::optional<TColor>& tile = call.tile->At(x, y);
        run.unready += !tile || row[static_cast<std::size_t>(x)] != *tile;
      }
    }
  };

  const SweepOptions options{.threads = call.threads,
                             .reads_in_sweep_order = logs_reads,
                             .instructions = call.instructions,
                             .pixels_per_thread = 1,
                             .variant = call.variant};
  run.fault = FaultOf([&] {
    try {
      if (call.literal) {
        if (in_place) {
          QuadrantSweepLiteral(logged_writes, logged_writes, coefficient, hooks, call.variant);
        } else {
          QuadrantSweepLiteral(in, out, coefficient, hooks, call.variant);
        }
      } else if (over) {
        if (call.before) call.before(written, written, hooks, options);
        QuadrantSweepOver(written, coefficient, hooks, options);
      } else if (in_place) {
        if (call.before) call.before(logged_writes, logged_writes, hooks, options);
        QuadrantSweep(logged_writes, logged_writes, coefficient, hooks, options);
      } else {
        if (call.before) call.before(in, out, hooks, options);
        QuadrantSweep(in, out, coefficient, hooks, options);
      }
    } catch (const Exception& e) {
      run.message = e.Message();
      if (dynamic_cast<const EMathError*>(&e) != nullptr) throw;
    }
  });
  run.result = CopyOf(written);
  return run;
}

}  // namespace tessmo::test
