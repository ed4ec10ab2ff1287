#include "platform/control_sweep.h"

#include <utility>

#include <QImage>
#include <QRect>

#include "picture/bitmap_surface.h"
#include "platform/detail/bitmap_memory.h"
#include "platform/image_control.h"
#include "tile/quadrant_sweep.h"
#include "tile/sweep_order.h"

namespace tessmo {

namespace {

// A bitmap of the control's size that the workers write by columns and rows
// in any order. The control takes it as its picture at the first repaint and
// shows one finished column at each repaint after that.
class DirectBitmap final : public PixelSurface {
 public:
  DirectBitmap(ImageControl& control, QImage image)
      : control_(control),
        image_(std::move(image)),
        bits_(image_.bits()),
        line_(image_.bytesPerLine()),
        width_(static_cast<std::int16_t>(image_.width())),
        height_(static_cast<std::int16_t>(image_.height())),
        half_w_(static_cast<std::int16_t>(width_ / 2)),
        half_h_(static_cast<std::int16_t>(height_ / 2)),
        x_(FirstOf(kPasses[0].right, half_w_)) {
    SkipEmptyPasses();
  }

  std::int16_t Width() const override { return width_; }
  std::int16_t Height() const override { return height_; }
  TColor Pixel(int x, int y) const override { return Contains(x, y) ? ColorFromRgb(*At(x, y)) : kOutsideColor; }
  void SetPixel(int x, int y, TColor color) override {
    if (Contains(x, y)) *At(x, y) = RgbFromColor(color);
  }
  void WriteColumn(int x, int y0, int count, const TColor* colors) override {
    const InsideSpan rows = SpanInside(y0, x, count, height_, width_);
    for (int y = rows.first; y < rows.last; ++y) *At(x, y) = RgbFromColor(colors[y - y0]);
  }
  void WriteRow(int x0, int y, int count, const TColor* colors) override {
    const InsideSpan columns = SpanInside(x0, y, count, width_, height_);
    if (columns.last == columns.first) return;
    QRgb* line = At(0, y);
    for (int x = columns.first; x < columns.last; ++x) line[x] = RgbFromColor(colors[x - x0]);
  }
  bool AcceptsUnorderedColumnWrites() const override { return true; }

  // The next column in sweep order is written whole.
  void ShowNextColumn() {
    Adopt();
    const Pass& pass = kPasses[pass_];
    const int first_y = FirstOf(pass.bottom, half_h_);
    const int last_y = LastOf(pass.bottom, height_, half_h_);
    if (last_y >= first_y) control_.Canvas().MarkWritten(QRect(x_, first_y, 1, last_y - first_y + 1));
    if (++x_ > LastOf(pass.right, width_, half_w_)) NextPass();
  }

  // The sweep is done: the bitmap is the control's picture.
  void Adopt() {
    if (adopted_) return;
    control_.AdoptBitmap(image_);
    adopted_ = true;
  }

  // The bitmap may hold pixels past a fault: the control lets go of it.
  void Withdraw() {
    if (adopted_) control_.DropPicture();
    adopted_ = false;
  }

 private:
  QRgb* At(int x, int y) const { return reinterpret_cast<QRgb*>(bits_ + y * line_) + x; }

  void NextPass() {
    ++pass_;
    if (pass_ < kPasses.size()) x_ = FirstOf(kPasses[pass_].right, half_w_);
    SkipEmptyPasses();
  }
  // Passes without columns hand out no repaint.
  void SkipEmptyPasses() {
    while (pass_ < kPasses.size() && x_ > LastOf(kPasses[pass_].right, width_, half_w_)) {
      ++pass_;
      if (pass_ < kPasses.size()) x_ = FirstOf(kPasses[pass_].right, half_w_);
    }
  }

  ImageControl& control_;
  QImage image_;
  uchar* bits_;
  qsizetype line_;
  std::int16_t width_;
  std::int16_t height_;
  std::int16_t half_w_;
  std::int16_t half_h_;
  std::size_t pass_ = 0;
  int x_;
  bool adopted_ = false;
};

// Where a run stopped, told by the hook call that the run made again stops at.
struct StopHere {};

// Which of the caller's hooks is running.
enum class InHook { kNone, kProgress, kRepaint };

}  // namespace

void SweepIntoControl(const PixelSurface& source, ImageControl& result, std::int32_t coefficient,
                      const SweepHooks& hooks) {
  QImage image = NewBitmapImage(result.CellSize());
  if (image.isNull() && !result.CellSize().isEmpty()) {
    // No room now: the canvas makes its own bitmap at the first write and
    // fails there, as any write would.
    QuadrantSweep(source, result.Canvas(), coefficient, hooks);
    return;
  }
  DirectBitmap bitmap(result, std::move(image));
  int progressed = 0;  // progress calls begun
  int repainted = 0;   // repaint calls begun
  InHook in_hook = InHook::kNone;
  SweepHooks direct;
  direct.progress = [&](std::int32_t value) {
    ++progressed;
    in_hook = InHook::kProgress;
    if (hooks.progress) hooks.progress(value);
    in_hook = InHook::kNone;
  };
  direct.repaint = [&] {
    ++repainted;
    in_hook = InHook::kRepaint;
    bitmap.ShowNextColumn();
    if (hooks.repaint) hooks.repaint();
    in_hook = InHook::kNone;
  };
  try {
    QuadrantSweep(source, bitmap, coefficient, direct);
  } catch (...) {
    // The faulting column's own fault stops the run made again inside it; a
    // hook's fault is put where the hook stopped the first run.
    bitmap.Withdraw();
    const int stop_progress = in_hook == InHook::kProgress ? progressed : -1;
    const int stop_repaint = in_hook == InHook::kRepaint ? repainted : repainted + 1;
    int progress_calls = 0;
    int repaint_calls = 0;
    SweepHooks again;
    again.progress = [&](std::int32_t) {
      if (++progress_calls == stop_progress) throw StopHere{};
    };
    again.repaint = [&] {
      if (++repaint_calls == stop_repaint) throw StopHere{};
    };
    try {
      QuadrantSweep(source, result.Canvas(), coefficient, again);
    } catch (...) {
      // It stops where the first run stopped; what stopped the first run is raised.
    }
    throw;
  }
  bitmap.Adopt();
}

}  // namespace tessmo
