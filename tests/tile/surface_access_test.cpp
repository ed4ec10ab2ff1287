// The engine's own pictures against the pixel-surface contract, and the strip
// layout against the row-major one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/surface_contract.h"
#include "tile/memory_surface.h"
#include "tile/strip_surface.h"

namespace tessmo {
namespace {

using namespace test;

const SurfaceKind kMemory{"Memory", [] { return std::make_shared<MemorySurface>(kContractWidth, kContractHeight); }};
const SurfaceKind kStrips{"Strips", [] { return std::make_shared<StripSurface>(kContractWidth, kContractHeight); }};

INSTANTIATE_TEST_SUITE_P(Spans, SurfaceContract,
                         ::testing::Combine(::testing::Values(kMemory, kStrips), ContractSpans()), CaseName());
INSTANTIATE_TEST_SUITE_P(Points, OutsideAccess,
                         ::testing::Combine(::testing::Values(kMemory, kStrips), ContractOutsidePoints()), CaseName());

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

}  // namespace
}  // namespace tessmo
