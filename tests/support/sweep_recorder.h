#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fault_of.h"
#include "tile/exception.h"
#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"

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

// The literal sweep; any other count is the fast one on that many threads,
// however small the picture.
inline constexpr int kLiteralSweep = 0;

struct SweepRecording {
  int threads = kLiteralSweep;
  // Reads are logged one Pixel() each, so only with at most one thread; the
  // fast sweep then reads in the literal order.
  bool reads = false;
  // Writes are logged one SetPixel() each, bypassing the result's column writes.
  bool writes = false;
  int progress_fault_at = 0;  // the column (counted from 1) whose progress call throws
  InstructionSet instructions = DefaultInstructionSet();
};

struct SweepRun {
  std::vector<SweepEvent> log;
  std::optional<MathFault> fault;
  std::string message;     // of any tessmo::Exception that ended the sweep
  int off_thread = 0;      // writes and hook calls made on another thread than the caller's
  MemorySurface result{0, 0};
};

// The colour a result starts with, so an unwritten pixel shows.
inline constexpr TColor kUnwritten = 0x5A5A5A;

// Runs a sweep of `source` into a fresh memory picture with the hook calls,
// and what `how` asks for, recorded.
inline SweepRun RecordSweep(const PixelSurface& source, std::int32_t coefficient, const SweepRecording& how) {
  SweepRun run;
  run.result = MemorySurface(source.Width(), source.Height(), kUnwritten);
  const std::thread::id caller = std::this_thread::get_id();
  auto note = [&](const SweepEvent& e) {
    if (std::this_thread::get_id() != caller) ++run.off_thread;
    run.log.push_back(e);
  };

  class ReadLog final : public PixelSurface {
   public:
    ReadLog(const PixelSurface& pixels, decltype(note)& log) : pixels_(pixels), log_(log) {}
    std::int16_t Width() const override { return pixels_.Width(); }
    std::int16_t Height() const override { return pixels_.Height(); }
    TColor Pixel(int x, int y) const override {
      const TColor c = pixels_.Pixel(x, y);
      log_(SweepEvent::Read(x, y, c));
      return c;
    }
    void SetPixel(int, int, TColor) override { ADD_FAILURE() << "the sweep wrote its source"; }

   private:
    const PixelSurface& pixels_;
    decltype(note)& log_;
  };
  class WriteLog final : public PixelSurface {
   public:
    WriteLog(MemorySurface& pixels, decltype(note)& log) : pixels_(pixels), log_(log) {}
    std::int16_t Width() const override { return pixels_.Width(); }
    std::int16_t Height() const override { return pixels_.Height(); }
    TColor Pixel(int x, int y) const override { return pixels_.Pixel(x, y); }
    void SetPixel(int x, int y, TColor color) override {
      log_(SweepEvent::Write(x, y, color));
      pixels_.SetPixel(x, y, color);
    }

   private:
    MemorySurface& pixels_;
    decltype(note)& log_;
  };

  const ReadLog logged_source(source, note);
  WriteLog logged_result(run.result, note);
  const PixelSurface& in = how.reads ? static_cast<const PixelSurface&>(logged_source) : source;
  PixelSurface& out = how.writes ? static_cast<PixelSurface&>(logged_result) : run.result;

  int columns = 0;
  SweepHooks hooks;
  hooks.progress = [&](std::int32_t v) {
    note(SweepEvent::Progress(v));
    if (++columns == how.progress_fault_at) throw Exception("the gauge broke");
  };
  hooks.repaint = [&] { note(SweepEvent::Repaint()); };
  run.fault = FaultOf([&] {
    try {
      if (how.threads == kLiteralSweep) {
        QuadrantSweepLiteral(in, out, coefficient, hooks);
      } else {
        QuadrantSweep(in, out, coefficient, hooks,
                      SweepOptions{.threads = how.threads,
                                   .reads_in_sweep_order = how.reads,
                                   .instructions = how.instructions,
                                   .pixels_per_thread = 1});
      }
    } catch (const Exception& e) {
      run.message = e.Message();
      if (dynamic_cast<const EMathError*>(&e) != nullptr) throw;
    }
  });
  return run;
}

// Everything a caller sees the same: fault, message, each step, the pixels;
// nothing from another thread.
inline void ExpectSameRun(const SweepRun& actual, const SweepRun& expected) {
  EXPECT_EQ(actual.off_thread, 0);
  EXPECT_EQ(actual.fault, expected.fault);
  EXPECT_EQ(actual.message, expected.message);
  const std::size_t common = std::min(actual.log.size(), expected.log.size());
  for (std::size_t i = 0; i < common; ++i) {
    ASSERT_EQ(actual.log[i], expected.log[i]) << "step " << i;
  }
  ASSERT_EQ(actual.log.size(), expected.log.size());
  EXPECT_EQ(actual.result.Pixels(), expected.result.Pixels());
}

}  // namespace tessmo::test
