// The engine's own pictures against the pixel-surface contract, and the strip
// layout against the row-major one.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/instruction_sets.h"
#include "tests/support/surface_contract.h"
#include "tile/detail/packed_runs.h"
#include "tile/memory_surface.h"
#include "tile/packed_surface.h"
#include "tile/strip_surface.h"

namespace tessmo {
namespace {

using namespace test;

const SurfaceKind kMemory{"Memory", [] { return std::make_shared<MemorySurface>(kContractWidth, kContractHeight); }};
const SurfaceKind kStrips{"Strips", [] { return std::make_shared<StripSurface>(kContractWidth, kContractHeight); }};
const SurfaceKind kPacked{"Packed", [] { return std::make_shared<PackedSurface>(kContractWidth, kContractHeight); }};

INSTANTIATE_TEST_SUITE_P(Spans, SurfaceContract,
                         ::testing::Combine(::testing::Values(kMemory, kStrips, kPacked), ContractSpans()), CaseName());
INSTANTIATE_TEST_SUITE_P(Points, OutsideAccess,
                         ::testing::Combine(::testing::Values(kMemory, kStrips, kPacked), ContractOutsidePoints()), CaseName());

constexpr std::int16_t kWidth = 37;  // three strips, the last one partial
constexpr std::int16_t kHeight = 4;

template <class Surface>
Surface Numbered() {
  Surface picture(kWidth, kHeight);
  Number(picture);
  return picture;
}

TEST(StripSurface, HoldsWhatARowMajorPictureHolds) {
  const auto strips = Numbered<StripSurface>();
  EXPECT_EQ(AllPixels(strips), AllPixels(Numbered<MemorySurface>()));
  EXPECT_EQ(StripSurface(3, 2, 0x123456).Pixel(2, 1), 0x123456u) << "filled";
  EXPECT_EQ(AllPixels(StripSurface(Numbered<MemorySurface>())), AllPixels(strips)) << "copied";
  EXPECT_EQ(strips.Pixel(kWidth, 0), kOutsideColor);
  EXPECT_EQ(strips.Pixel(0, kHeight), kOutsideColor);
  EXPECT_EQ(strips.Pixel(-1, 0), kOutsideColor);
}

// Widths around the strips of 64 columns: one partial strip, one whole, a
// whole one and a pixel more.
class PackedWidth : public ::testing::TestWithParam<int> {};

TEST_P(PackedWidth, HoldsWhatARowMajorPictureHoldsAsFileBytes) {
  const auto width = static_cast<std::int16_t>(GetParam());
  constexpr int kRows = 3;
  MemorySurface plain(width, kRows);
  PackedSurface packed(width, kRows);
  Number(plain);
  Number(packed);
  EXPECT_EQ(AllPixels(packed), AllPixels(plain));
  EXPECT_EQ(AllPixels(PackedSurface(plain)), AllPixels(plain)) << "copied";
  EXPECT_EQ(AllPixels(PackedSurface(width, kRows, 0xABCDEF)), AllPixels(MemorySurface(width, kRows, 0xABCDEF)))
      << "filled";

  // The rows as a file holds them, bottom-up through a negative step, and back.
  const std::size_t row_bytes = packed.RowBytes();
  ASSERT_EQ(row_bytes, static_cast<std::size_t>(width) * 3);
  std::vector<std::uint8_t> file(row_bytes * kRows);
  packed.GetRows(0, kRows, file.data() + row_bytes * (kRows - 1), -static_cast<std::ptrdiff_t>(row_bytes));
  for (int y = 0; y < kRows; ++y) {
    const std::uint8_t* row = file.data() + row_bytes * static_cast<std::size_t>(kRows - 1 - y);
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(MakeColor(row[3 * x], row[3 * x + 1], row[3 * x + 2]), plain.Pixel(x, y)) << "(" << x << ", " << y << ")";
    }
  }
  PackedSurface copy = PackedSurface::Unset(width, kRows);
  copy.PutRows(1, kRows - 1, file.data() + row_bytes * (kRows - 2), -static_cast<std::ptrdiff_t>(row_bytes));
  copy.PutRows(0, 1, file.data() + row_bytes * (kRows - 1), 0);
  EXPECT_EQ(AllPixels(copy), AllPixels(plain)) << "put back";
}

INSTANTIATE_TEST_SUITE_P(StripWidths, PackedWidth, ::testing::Values(1, 63, 64, 65, 129, 4096));

// Runs are converted four pixels at a time: every start and length around
// the groups and the strips, and no byte beside a written run changes.
TEST(PackedSurface, RowRunsOfEveryStartAndLength) {
  constexpr std::int16_t kRunWidth = 150;
  PackedSurface numbered(kRunWidth, 2);
  Number(numbered);
  std::vector<TColor> colors(kRunWidth);
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = MakeColor(0xC0, static_cast<std::int32_t>(i), 0x3C);
  for (int x0 = -2; x0 < 70; ++x0) {
    for (int count = 0; count <= kRunWidth - 68; ++count) {
      std::vector<TColor> row(static_cast<std::size_t>(count));
      numbered.ReadRow(x0, 1, count, row.data());
      for (int i = 0; i < count; ++i) ASSERT_EQ(row[i], numbered.Pixel(x0 + i, 1)) << x0 << "+" << i << " of " << count;
      PackedSurface bulk(static_cast<const PixelSurface&>(numbered));
      PackedSurface single(static_cast<const PixelSurface&>(numbered));
      bulk.WriteRow(x0, 1, count, colors.data());
      for (int i = 0; i < count; ++i) single.SetPixel(x0 + i, 1, colors[i]);
      ASSERT_EQ(AllPixels(bulk), AllPixels(single)) << "written from " << x0 << ", " << count;
    }
  }
}

TEST(PackedSurface, KeepsTheColourBitsAndNothingOfTheNeighbours) {
  PackedSurface packed(kWidth, kHeight);
  Number(packed);
  const std::vector<TColor> before = AllPixels(packed);
  packed.SetPixel(5, 1, 0xFF123456u);
  EXPECT_EQ(packed.Pixel(5, 1), 0x123456u) << "bits 24-31 dropped";
  const std::vector<TColor> column(kHeight, kOutsideColor);
  packed.WriteColumn(6, 0, kHeight, column.data());
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(packed.Pixel(6, y), 0xFFFFFFu);
    // Each pixel's three bytes alone: the columns beside may be another thread's.
    EXPECT_EQ(packed.Pixel(4, y), before[static_cast<std::size_t>(y * kWidth + 4)]);
    EXPECT_EQ(packed.Pixel(7, y), before[static_cast<std::size_t>(y * kWidth + 7)]);
  }
}

// The run code of each instruction set (a packed surface takes the default
// one) against the three bytes of each pixel: every length around its groups
// of four, the pack writing no byte beside its run and the unpack reading
// none (an exact buffer, which the sanitizer guards).
using PackedRunCodeTest = ::testing::TestWithParam<InstructionSet>;

TEST_P(PackedRunCodeTest, RunsAsPixelByPixel) {
  const InstructionSet set = GetParam();
  TESSMO_SKIP_UNLESS_SUPPORTED(set);
  const PackedRunCode& code = PackedRunCodeFor(set);
  constexpr int kMost = 40;
  constexpr std::size_t kGuard = 16;
  constexpr std::uint8_t kBeside = 0xA5;
  std::mt19937 random(17);
  std::vector<TColor> colors(kMost);
  for (TColor& c : colors) c = static_cast<TColor>(random());  // bits 24-31 set too
  for (int count = 0; count <= kMost; ++count) {
    const auto bytes = static_cast<std::size_t>(count) * 3;
    std::vector<std::uint8_t> packed(bytes + 2 * kGuard, kBeside);
    code.pack(colors.data(), count, packed.data() + kGuard);
    for (int i = 0; i < count; ++i) {
      const std::uint8_t* at = packed.data() + kGuard + 3 * static_cast<std::size_t>(i);
      ASSERT_EQ(MakeColor(at[0], at[1], at[2]), colors[static_cast<std::size_t>(i)] & 0xFFFFFFu) << i << " of " << count;
    }
    for (std::size_t b = 0; b < kGuard; ++b) {
      ASSERT_EQ(packed[b], kBeside) << "before a run of " << count;
      ASSERT_EQ(packed[kGuard + bytes + b], kBeside) << "past a run of " << count;
    }
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes]);
    std::copy_n(packed.data() + kGuard, bytes, exact.get());
    std::vector<TColor> out(static_cast<std::size_t>(count) + 2, 0xDEADBEEF);
    code.unpack(exact.get(), count, out.data() + 1);
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(out[static_cast<std::size_t>(i) + 1], colors[static_cast<std::size_t>(i)] & 0xFFFFFFu) << i << " of " << count;
    }
    ASSERT_EQ(out.front(), 0xDEADBEEF);
    ASSERT_EQ(out.back(), 0xDEADBEEF);
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, PackedRunCodeTest, test::kInstructionSets,
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace tessmo
