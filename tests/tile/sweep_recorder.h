/*
 * Runs a sweep and captures what can be observed of it, so that two runs can be compared step by
 * step. The input and output surfaces and both hooks append to one log, which therefore keeps the
 * order in which reads, writes, progress calls and repaints interleave. The resulting picture and
 * any math fault with its message are returned beside that log.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/tile/fault_of.h"
#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"

namespace tessmo {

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

  // Compares all four fields, so the ones a kind does not use must stay at their zero defaults:
  // two repaints are then equal.
  bool operator==(const SweepEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SweepEvent& e) {
  switch (e.kind) {
    // The hex flag stays set on a stream, so it is put back to decimal for later output; value 255
    // at column 3, row 1 prints as "read(3,1)=ff".
    case SweepEvent::kRead: return os << "read(" << e.x << "," << e.y << ")=" << std::hex << e.value << std::dec;
    case SweepEvent::kWrite: return os << "write(" << e.x << "," << e.y << ")=" << std::hex << e.value << std::dec;
    case SweepEvent::kProgress: return os << "progress " << e.value;
    case SweepEvent::kRepaint: return os << "repaint";
  }
  return os;
}

// A memory picture that logs every read (source) or write (result).
class RecordingSurface final : public PixelSurface {
 public:
  RecordingSurface(MemorySurface& pixels, std::vector<SweepEvent>& log) : pixels_(pixels), log_(log) {}

  std::int16_t Width() const override { return pixels_.Width(); }
  std::int16_t Height() const override { return pixels_.Height(); }
  TColor Pixel(int x, int y) const override {
    const TColor c = pixels_.Pixel(x, y);
    log_.push_back(SweepEvent::Read(x, y, c));
    return c;
  }
  void SetPixel(int x, int y, TColor color) override {
    // Logged before the store, so a write that throws still leaves its event; a read is logged
    // only after it has succeeded.
    log_.push_back(SweepEvent::Write(x, y, color));
    pixels_.SetPixel(x, y, color);
  }

 private:
  MemorySurface& pixels_;
  std::vector<SweepEvent>& log_;
};

enum class SweepPath { kLiteral, kFast };

inline std::ostream& operator<<(std::ostream& os, SweepPath path) {
  return os << (path == SweepPath::kFast ? "Fast" : "Literal");
}

struct SweepRun {
  std::vector<SweepEvent> log;
  std::optional<MathFault> fault;
  std::string message;
  MemorySurface result{0, 0};
};

// Runs one path on one thread on `source` with every observable recorded.
inline SweepRun RecordSweep(SweepPath path, MemorySurface source, std::int32_t coefficient) {
  SweepRun run;
  // Sized before the sweep because `out` keeps a reference to this very object.
  run.result = MemorySurface(source.Width(), source.Height());
  RecordingSurface in(source, run.log);
  RecordingSurface out(run.result, run.log);
  SweepHooks hooks;
  hooks.progress = [&run](std::int32_t v) { run.log.push_back(SweepEvent::Progress(v)); };
  hooks.repaint = [&run] { run.log.push_back(SweepEvent::Repaint()); };
  run.fault = FaultOf([&] {
    try {
      if (path == SweepPath::kFast) {
        // One thread, as the shared log is a plain vector without a lock.
        QuadrantSweep(in, out, coefficient, hooks, SweepOptions{1});
      } else {
        QuadrantSweepLiteral(in, out, coefficient, hooks);
      }
    } catch (const EMathError& e) {
      run.message = e.Message();
      // Rethrown so that the fault still reaches FaultOf; events logged before it remain in the
      // run.
      throw;
    }
  });
  return run;
}

// Every pixel from a fixed generator, so the picture is the same everywhere.
inline MemorySurface RandomPicture(std::int16_t w, std::int16_t h, std::uint32_t seed) {
  MemorySurface picture(w, h);
  std::mt19937 random(seed);
  for (int y = 0; y < h; ++y) {
    // Draws go row by row, one per pixel, so changing the loop order changes the picture for a
    // given seed.
    for (int x = 0; x < w; ++x) picture.SetPixel(x, y, static_cast<TColor>(random() & 0xFFFFFFu));
  }
  return picture;
}

inline TColor Grey(std::int32_t level) { return MakeColor(level, level, level); }

}  // namespace tessmo
