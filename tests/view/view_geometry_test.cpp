// Where the repeated picture lies in the viewport: fit shows every copy of
// the largest picture at the largest repeat, the zoom goes as low as fitting
// needs and no lower than 1/16 otherwise, and centred content starts on a
// whole pixel.
#include <cmath>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "view/view_geometry.h"

namespace tessmo {
namespace {

struct FitCase {
  std::string name;
  QSizeF content;
  QSizeF viewport;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitAtAnySize : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitAtAnySize, ShowsTheWholeContentCentredOnWholePixels) {
  const FitCase& c = GetParam();
  ViewGeometry geometry;
  geometry.SetViewportSize(c.viewport);
  geometry.SetContentSize(c.content);
  geometry.Fit();
  const QRectF visible = geometry.VisibleContent();
  EXPECT_DOUBLE_EQ(visible.width(), c.content.width());
  EXPECT_DOUBLE_EQ(visible.height(), c.content.height());
  const QPointF corner = geometry.ToView(QPointF(0, 0));
  const QPointF far_corner = geometry.ToView(QPointF(c.content.width(), c.content.height()));
  EXPECT_GE(corner.x(), -1e-9);
  EXPECT_GE(corner.y(), -1e-9);
  EXPECT_LE(far_corner.x(), c.viewport.width() + 1e-9);
  EXPECT_LE(far_corner.y(), c.viewport.height() + 1e-9);
  EXPECT_NEAR(corner.x(), std::round(corner.x()), 1e-6) << "first pixel off the pixel grid";
  EXPECT_NEAR(corner.y(), std::round(corner.y()), 1e-6) << "first pixel off the pixel grid";

  // Zooming out further stops at what shows the whole content, or at 1/16.
  geometry.ZoomAboutCentre(1e-9);
  EXPECT_DOUBLE_EQ(geometry.Zoom(), std::min(ViewGeometry::kMinZoom, geometry.FitZoom()));
  EXPECT_DOUBLE_EQ(geometry.VisibleContent().width(), c.content.width());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, FitAtAnySize, ::testing::Values(
  FitCase{"Largest5x5",              {16384.0 * 5, 16384.0 * 5}, {800, 600}},
  FitCase{"Large3x3",                {8192.0 * 3, 8192.0 * 3},   {1590, 880}},
  FitCase{"WideOddPicture5x5",       {16383.0 * 5, 7.0 * 5},     {1023, 767}},
  FitCase{"SmallPictureAbove1To16",  {96.0 * 3, 72.0 * 3},       {1024, 700}},
  FitCase{"OnePixelMagnified",       {1, 1},                     {640, 480}}
), test::CaseName());
// clang-format on

TEST(ViewGeometry, ZoomFloorIsASixteenthWhereFittingNeedsNoLess) {
  ViewGeometry geometry;
  geometry.SetViewportSize({1000, 800});
  geometry.SetContentSize({300, 200});
  geometry.ZoomAboutCentre(0.001);
  EXPECT_DOUBLE_EQ(geometry.Zoom(), 1.0 / 16);
  geometry.ZoomAboutCentre(1000);
  EXPECT_DOUBLE_EQ(geometry.Zoom(), ViewGeometry::kMaxZoom);
}

}  // namespace
}  // namespace tessmo
