// The engine's view of a QImage, and rectangle copies between QImages.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/bitmap_surface.h"
#include "picture/copy_rect.h"
#include "tests/support/case_name.h"
#include "tests/support/surface_contract.h"

namespace tessmo {
namespace {

using namespace test;

// 3 x 2, every pixel a different colour.
QImage Sample() {
  // Blue is 30 + x + 3 * y, so it runs from 30 to 35 without repeating and by itself tells which
  // pixel was read. Pixel (2, 1) is red 12, green 21, blue 35.
  QImage image(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(10 + x, 20 + y, 30 + x + 3 * y));
  }
  return image;
}

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

TEST(BitmapSurface, ReadsAndWritesTColorWithRedInTheLowByte) {
  QImage image = Sample();
  BitmapSurface surface(image);
  EXPECT_EQ(surface.Width(), 3);
  EXPECT_EQ(surface.Height(), 2);
  // MakeColor takes blue first and red last, the reverse of qRgb.
  EXPECT_EQ(surface.Pixel(2, 1), MakeColor(30 + 2 + 3, 21, 12));
  surface.SetPixel(1, 0, MakeColor(0x33, 0x22, 0x11));
  // Writing through the surface must change the caller's own image, not a copy of it.
  EXPECT_EQ(image.pixel(1, 0), qRgb(0x11, 0x22, 0x33));
  EXPECT_EQ(surface.Pixel(1, 0), 0x00332211u);
}

// The contract compares through Pixel(); the image itself, alpha included,
// must come out the same too.
TEST(BitmapSurface, ColumnWriteLeavesTheImageAsSetPixelDoes) {
  const TColor colors[] = {MakeColor(1, 2, 3), MakeColor(4, 5, 6), MakeColor(7, 8, 9), MakeColor(10, 11, 12)};
  QImage bulk = Sample();
  QImage single = Sample();
  // The column starts one row above the image and ends one row below it. Of the four colours only
  // colors[1] and colors[2] land, in rows 0 and 1; a clipped write must still skip colors[0]
  // instead of starting with it.
  BitmapSurface(bulk).WriteColumn(2, -1, 4, colors);
  BitmapSurface one(single);
  for (int i = 0; i < 4; ++i) one.SetPixel(2, i - 1, colors[i]);
  EXPECT_EQ(bulk, single);
  EXPECT_EQ(bulk.pixel(2, 0), qRgb(6, 5, 4));
}

// A white Format_RGB32 image of the contract's size, owned with its surface.
const SurfaceKind kBitmap{"Bitmap", [] {
  // The surface is built from the image, so image has to be declared first: members are
  // constructed in that order and destroyed in reverse.
  struct Owned {
    QImage image = White(kContractWidth, kContractHeight);
    BitmapSurface surface{image};
  };
  auto owned = std::make_shared<Owned>();
  // This pointer shares ownership of the whole Owned while pointing at its surface, so the image
  // lives as long as the caller holds the surface.
  return std::shared_ptr<PixelSurface>(owned, &owned->surface);
}};

INSTANTIATE_TEST_SUITE_P(Spans, SurfaceContract, ::testing::Combine(::testing::Values(kBitmap), ContractSpans()),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(Points, OutsideAccess,
                         ::testing::Combine(::testing::Values(kBitmap), ContractOutsidePoints()), CaseName());

TEST(CopyRect, ThreeByThreeFillRepeatsTheSourceInEveryCell) {
  const QImage source = Sample();
  QImage preview = White(9, 6);
  for (int i = 0; i < 3; ++i) {
    // Here i counts cells across and j down. Cell i = 2, j = 1 is the target {6, 2, 9, 4}, exactly
    // as large as the source.
    for (int j = 0; j < 3; ++j) CopyRect(preview, {i * 3, j * 2, i * 3 + 3, j * 2 + 2}, source, {0, 0, 3, 2});
  }
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(preview.pixel(x, y), source.pixel(x % 3, y % 2)) << "at (" << x << ", " << y << ")";
  }
}

TEST(CopyRect, RightAndBottomAreExclusive) {
  const QImage source = Sample();
  QImage dest = White(3, 3);
  // Both rectangles hold one pixel. Were right and bottom inclusive, the copy would also reach
  // column 2 and row 2 of dest.
  CopyRect(dest, {1, 1, 2, 2}, source, {2, 1, 3, 2});
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(dest.pixel(x, y), x == 1 && y == 1 ? source.pixel(2, 1) : qRgb(255, 255, 255)) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST(CopyRect, SkipsWhatFallsOutsideEitherImage) {
  const QImage source = Sample();
  QImage dest = White(2, 2);
  // Target hangs off the top-left, source off the bottom-right.
  CopyRect(dest, {-1, -1, 2, 1}, source, {1, 0, 4, 2});
  // Both rectangles are 3 x 2, so dest (x, y) pairs with source (x + 2, y + 1). Clipping must keep
  // that pairing and not restart at the source corner.
  EXPECT_EQ(dest.pixel(0, 0), source.pixel(2, 1));
  EXPECT_EQ(dest.pixel(1, 0), qRgb(255, 255, 255));  // source column 3 does not exist
  // Row 1 is the target's exclusive bottom, so it stays white.
  EXPECT_EQ(dest.pixel(0, 1), qRgb(255, 255, 255));
}

TEST(CopyRect, StretchesByRepeatingSourcePixels) {
  const QImage source = Sample();
  QImage dest = White(4, 2);
  // The scale is two in both directions: dest (x, y) takes source (x / 2, y / 2), so (3, 0) reads
  // (1, 0).
  CopyRect(dest, {0, 0, 4, 2}, source, {0, 0, 2, 1});
  EXPECT_EQ(dest.pixel(0, 1), source.pixel(0, 0));
  EXPECT_EQ(dest.pixel(1, 0), source.pixel(0, 0));
  EXPECT_EQ(dest.pixel(2, 1), source.pixel(1, 0));
  EXPECT_EQ(dest.pixel(3, 0), source.pixel(1, 0));
}

}  // namespace
}  // namespace tessmo
