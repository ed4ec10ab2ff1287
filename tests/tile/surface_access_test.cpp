// Row reads and column writes of the engine's own pictures against their
// one-pixel reads and writes, and the strip layout against the row-major one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tile/memory_surface.h"
#include "tile/strip_surface.h"

namespace tessmo {
namespace {

constexpr std::int16_t kWidth = 37;  // three strips, the last one partial
constexpr std::int16_t kHeight = 4;

struct SpanCase {
  const char* name;
  int start, line, count;  // a row read: x0, y; a column write: y0, x
};

std::ostream& operator<<(std::ostream& os, const SpanCase& c) { return os << c.name; }

struct Kind {
  const char* name;
  std::function<std::unique_ptr<PixelSurface>()> make;
};

std::ostream& operator<<(std::ostream& os, const Kind& k) { return os << k.name; }

// Every pixel different, set one by one.
std::unique_ptr<PixelSurface> Numbered(const Kind& kind) {
  auto picture = kind.make();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) picture->SetPixel(x, y, static_cast<TColor>(0x010000 * (y + 1) + x));
  return picture;
}

std::vector<TColor> AllPixels(const PixelSurface& picture) {
  std::vector<TColor> all;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) all.push_back(picture.Pixel(x, y));
  return all;
}

using SurfaceAccessTest = ::testing::TestWithParam<std::tuple<Kind, SpanCase>>;

TEST_P(SurfaceAccessTest, RowReadGivesWhatPixelGives) {
  const auto& [kind, c] = GetParam();
  const auto picture = Numbered(kind);
  std::vector<TColor> row(static_cast<std::size_t>(c.count) + 1, 0x77);
  picture->ReadRow(c.start, c.line, c.count, row.data());
  for (int i = 0; i < c.count; ++i) EXPECT_EQ(row[i], picture->Pixel(c.start + i, c.line)) << "pixel " << i;
  EXPECT_EQ(row.back(), 0x77u) << "nothing past the count";
}

TEST_P(SurfaceAccessTest, ColumnWriteDoesWhatSetPixelDoes) {
  const auto& [kind, c] = GetParam();
  std::vector<TColor> colors(static_cast<std::size_t>(c.count));
  for (int i = 0; i < c.count; ++i) colors[i] = 0xAB0000u + static_cast<TColor>(i);
  const auto bulk = Numbered(kind);
  const auto single = Numbered(kind);
  bulk->WriteColumn(c.line, c.start, c.count, colors.data());
  for (int i = 0; i < c.count; ++i) single->SetPixel(c.line, c.start + i, colors[i]);
  EXPECT_EQ(AllPixels(*bulk), AllPixels(*single));
}

const Kind kMemory{"Memory", [] { return std::make_unique<MemorySurface>(kWidth, kHeight); }};
const Kind kStrips{"Strips", [] { return std::make_unique<StripSurface>(kWidth, kHeight); }};

// clang-format off
INSTANTIATE_TEST_SUITE_P(Spans, SurfaceAccessTest, ::testing::Combine(::testing::Values(kMemory, kStrips), ::testing::Values(
    SpanCase{"InsideOneStrip",  1,  1, 3},
    SpanCase{"AcrossStrips",    14, 2, 20},
    SpanCase{"WholeRow",        0,  0, kWidth},
    SpanCase{"AcrossTheStart", -2,  2, 4},
    SpanCase{"AcrossTheEnd",    33, 1, 6},
    SpanCase{"BothEnds",       -1,  0, 40},
    SpanCase{"PastTheEnd",      37, 1, 3},
    SpanCase{"BeforeTheStart", -9, -9, 3},
    SpanCase{"OffTheOtherAxis", 0,  40, 5},
    SpanCase{"Empty",           2,  2, 0})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });
// clang-format on

TEST(StripSurface, HoldsWhatARowMajorPictureHolds) {
  const auto strips = Numbered(kStrips);
  EXPECT_EQ(AllPixels(*strips), AllPixels(*Numbered(kMemory)));
  EXPECT_EQ(StripSurface(3, 2, 0x123456).Pixel(2, 1), 0x123456u) << "filled";
  EXPECT_EQ(AllPixels(StripSurface(*Numbered(kMemory))), AllPixels(*strips)) << "copied";
  EXPECT_EQ(strips->Pixel(kWidth, 0), kOutsideColor);
  EXPECT_EQ(strips->Pixel(0, kHeight), kOutsideColor);
  EXPECT_EQ(strips->Pixel(-1, 0), kOutsideColor);
}

}  // namespace
}  // namespace tessmo
