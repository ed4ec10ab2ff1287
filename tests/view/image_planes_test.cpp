// The planes of a 32-bit QImage the tile is swept through: the surface
// contract, colours and alpha of one image apart, and a reading plane that
// never writes or detaches the image it reads.
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tests/support/surface_contract.h"
#include "view/detail/image_planes.h"

namespace tessmo {
namespace {

QImage Numbered(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256));
  return image;
}

const test::SurfaceKind kColors{"Colors", [] {
  struct Owned {
    QImage image{test::kContractWidth, test::kContractHeight, QImage::Format_RGB32};
    ImagePlane plane = (image.fill(Qt::white), ImagePlane::Writing(image, ImagePlane::Channel::kColors));
  };
  auto owned = std::make_shared<Owned>();
  return std::shared_ptr<PixelSurface>(owned, &owned->plane);
}};

const test::SurfaceKind kAlpha{"AlphaInRed", [] {
  struct Owned {
    QImage image{test::kContractWidth, test::kContractHeight, QImage::Format_ARGB32};
    ImagePlane plane = (image.fill(Qt::white), ImagePlane::Writing(image, ImagePlane::Channel::kAlphaInRed));
  };
  auto owned = std::make_shared<Owned>();
  return std::shared_ptr<PixelSurface>(owned, &owned->plane);
}};

}  // namespace

namespace test {
INSTANTIATE_TEST_SUITE_P(Spans, SurfaceContract, ::testing::Combine(::testing::Values(kColors), ContractSpans()),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(Points, OutsideAccess, ::testing::Combine(::testing::Values(kColors), ContractOutsidePoints()),
                         CaseName());
}  // namespace test

namespace {

TEST(ImagePlane, ColoursAndAlphaOfOneImageApart) {
  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(10, 20, 30, 40));
  image.setPixel(1, 0, qRgba(50, 60, 70, 80));
  image.setPixel(2, 0, qRgba(90, 100, 110, 120));
  ImagePlane colors = ImagePlane::Writing(image, ImagePlane::Channel::kColors);
  ImagePlane alpha = ImagePlane::Writing(image, ImagePlane::Channel::kAlphaInRed);
  EXPECT_EQ(colors.Pixel(1, 0), MakeColor(70, 60, 50));
  EXPECT_EQ(alpha.Pixel(1, 0), MakeColor(0, 0, 80));
  // A colour written makes the pixel opaque; an alpha written keeps the colour.
  const TColor row[] = {MakeColor(3, 2, 1), MakeColor(6, 5, 4)};
  colors.WriteRow(0, 0, 2, row);
  EXPECT_EQ(image.pixel(0, 0), qRgba(1, 2, 3, 255));
  const TColor alphas[] = {MakeColor(0, 0, 7), MakeColor(0, 0, 9)};
  alpha.WriteRow(1, 0, 2, alphas);
  EXPECT_EQ(image.pixel(1, 0), qRgba(4, 5, 6, 7));
  EXPECT_EQ(image.pixel(2, 0), qRgba(90, 100, 110, 9));
}

// Rows are stored four pixels at a time from the first 16-byte boundary:
// every start and length must give what pixel-by-pixel writes give.
TEST(ImagePlane, RowWritesAtEveryAlignmentAsSetPixel) {
  std::vector<TColor> colors(40);
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = MakeColor(200 - 3 * i, 7 * i, 11 + i);
  for (int x0 = -2; x0 < 8; ++x0) {
    for (const int count : {1, 3, 4, 5, 8, 17, 40}) {
      QImage bulk = Numbered({37, 3});
      QImage single = bulk.copy();
      ImagePlane::Writing(bulk, ImagePlane::Channel::kColors).WriteRow(x0, 1, count, colors.data());
      ImagePlane one = ImagePlane::Writing(single, ImagePlane::Channel::kColors);
      for (int i = 0; i < count; ++i) one.SetPixel(x0 + i, 1, colors[static_cast<std::size_t>(i)]);
      ASSERT_EQ(bulk, single) << "from " << x0 << ", " << count << " pixels";
    }
  }
}

TEST(ImagePlane, AReadingPlaneNeitherWritesNorDetaches) {
  const QImage image = Numbered({4, 4});
  const QImage shared = image;
  ImagePlane plane = ImagePlane::Reading(shared, ImagePlane::Channel::kColors);
  EXPECT_THROW(plane.SetPixel(1, 1, 0), std::logic_error);
  EXPECT_EQ(shared.constBits(), image.constBits());
}

}  // namespace

namespace test {
INSTANTIATE_TEST_SUITE_P(AlphaSpans, SurfaceContract, ::testing::Combine(::testing::Values(kAlpha), ContractSpans()),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(AlphaPoints, OutsideAccess,
                         ::testing::Combine(::testing::Values(kAlpha), ContractOutsidePoints()), CaseName());
}  // namespace test

}  // namespace tessmo
