// The sweep into an image control, whose workers write the control's bitmap
// ahead of the hooks, against the literal sweep into a white picture: the
// same hook calls, the same fault, and the same pixels before it, white
// after it, whether the fault lies in a block the workers computed ahead, is
// met by a hook, or comes before any pixel.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "picture/bitmap_surface.h"
#include "platform/control_sweep.h"
#include "platform/image_control.h"
#include "tests/support/failing_source.h"
#include "tests/support/test_pictures.h"
#include "tile/exception.h"
#include "tile/memory_surface.h"
#include "tile/quadrant_sweep.h"

namespace tessmo {
namespace {

constexpr TColor kWhite = 0xFFFFFF;
constexpr int kNever = -1;

struct Case {
  const char* name;
  std::int16_t width, height;
  int bad_x = kNever, bad_y = kNever;  // the pixel whose read fails
  int progress_fault_at = kNever;      // the column (from 1) whose progress call throws
  int repaint_fault_at = kNever;       // the column (from 1) whose repaint throws
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// What a caller sees of a run: the hook calls in order, what ended it, and
// the picture (none when no pixel was written).
struct Seen {
  std::vector<std::int32_t> calls;  // progress values; kRepaint for a repaint
  std::string message;
  std::optional<MemorySurface> picture;
};

constexpr std::int32_t kRepaint = -1000;

SweepHooks Recording(const Case& c, Seen& run) {
  SweepHooks hooks;
  hooks.progress = [&c, &run, columns = 0](std::int32_t value) mutable {
    run.calls.push_back(value);
    if (++columns == c.progress_fault_at) throw Exception("the gauge broke");
  };
  hooks.repaint = [&c, &run, columns = 0]() mutable {
    run.calls.push_back(kRepaint);
    if (++columns == c.repaint_fault_at) throw Exception("the repaint broke");
  };
  return hooks;
}

// The reference: the literal sweep into a picture that starts white, which
// counts its writes.
Seen Literal(const Case& c, const PixelSurface& source) {
  class Counted final : public PixelSurface {
   public:
    explicit Counted(MemorySurface& pixels) : pixels_(pixels) {}
    std::int16_t Width() const override { return pixels_.Width(); }
    std::int16_t Height() const override { return pixels_.Height(); }
    TColor Pixel(int x, int y) const override { return pixels_.Pixel(x, y); }
    void SetPixel(int x, int y, TColor color) override {
      ++writes;
      pixels_.SetPixel(x, y, color);
    }
    long writes = 0;

   private:
    MemorySurface& pixels_;
  };
  Seen run;
  MemorySurface pixels(c.width, c.height, kWhite);
  Counted result(pixels);
  try {
    QuadrantSweepLiteral(source, result, 20, Recording(c, run));
  } catch (const Exception& e) {
    run.message = e.Message();
  }
  if (result.writes > 0) run.picture = pixels;
  return run;
}

Seen IntoControl(const Case& c, const PixelSurface& source) {
  Seen run;
  ImageControl control(nullptr);
  control.resize(c.width, c.height);
  try {
    SweepIntoControl(source, control, 20, Recording(c, run));
  } catch (const Exception& e) {
    run.message = e.Message();
  }
  if (control.CurrentPicture().IsBitmap()) {
    QImage image = control.CurrentPicture().Bitmap();
    run.picture = MemorySurface(c.width, c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) run.picture->SetPixel(x, y, ColorFromRgb(image.pixel(x, y)));
    }
  }
  return run;
}

class ControlSweepTest : public ::testing::TestWithParam<Case> {};

TEST_P(ControlSweepTest, SameAsTheLiteralSweepIntoWhite) {
  const Case& c = GetParam();
  const test::FailingSource source(test::RandomPicture(c.width, c.height, 71), c.bad_x, c.bad_y);
  const Seen expected = Literal(c, source);
  const Seen actual = IntoControl(c, source);
  EXPECT_EQ(actual.message, expected.message);
  EXPECT_EQ(actual.calls, expected.calls);
  ASSERT_EQ(actual.picture.has_value(), expected.picture.has_value()) << "whether the control has a bitmap";
  if (!expected.picture) return;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      ASSERT_EQ(actual.picture->Pixel(x, y), expected.picture->Pixel(x, y)) << "(" << x << ", " << y << ")";
    }
  }
}

// 520 x 260 is swept by two threads, 601 x 301 by two more: blocks past the
// fault are computed, and written, before the fault is met.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Reads, ControlSweepTest, ::testing::Values(
    Case{"NoFault",                520, 260},
    Case{"OddSizesNoFault",        601, 301},
    Case{"FirstPixel",             520, 260, 0,   0},
    Case{"InAFirstColumn",         520, 260, 0,   77},
    Case{"InALaterBlockOfPassOne", 520, 260, 200, 50},
    Case{"CentreColumn",           601, 301, 300, 0},
    Case{"InPassFour",             601, 301, 450, 200},
    Case{"LastPixel",              601, 301, 600, 300},
    Case{"SmallPictureInPassTwo",  37,  21,  30,  4}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Hooks, ControlSweepTest, ::testing::Values(
    Case{"ProgressOfTheFirstColumn", 520, 260, kNever, kNever, 1},
    Case{"ProgressInPassThree",      520, 260, kNever, kNever, 700},
    Case{"ProgressOfTheLastColumn",  520, 260, kNever, kNever, 1040},
    Case{"RepaintOfTheFirstColumn",  520, 260, kNever, kNever, kNever, 1},
    Case{"RepaintInPassTwo",         601, 301, kNever, kNever, kNever, 400},
    Case{"RepaintOfTheLastColumn",   601, 301, kNever, kNever, kNever, 1202}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Shapes, ControlSweepTest, ::testing::Values(
    Case{"OnePixelWide",        1,   40},
    Case{"OnePixelHigh",        40,  1},
    Case{"TwoByTwo",            2,   2},
    Case{"TwoWideFaultInPassThree", 2, 9, 1, 7}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tessmo
