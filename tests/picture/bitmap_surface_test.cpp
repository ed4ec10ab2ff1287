// The engine's view of a QImage, and rectangle copies between QImages.
#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "picture/bitmap_surface.h"
#include "picture/copy_rect.h"

namespace tessmo {
namespace {

// 3 x 2, every pixel a different colour.
QImage Sample() {
  QImage image(3, 2, QImage::Format_RGB32);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(10 + x, 20 + y, 30 + x + 3 * y));
  }
  return image;
}

TEST(BitmapSurface, ReadsAndWritesTColorWithRedInTheLowByte) {
  QImage image = Sample();
  BitmapSurface surface(image);
  EXPECT_EQ(surface.Width(), 3);
  EXPECT_EQ(surface.Height(), 2);
  EXPECT_EQ(surface.Pixel(2, 1), MakeColor(30 + 2 + 3, 21, 12));
  surface.SetPixel(1, 0, MakeColor(0x33, 0x22, 0x11));
  EXPECT_EQ(image.pixel(1, 0), qRgb(0x11, 0x22, 0x33));
  EXPECT_EQ(surface.Pixel(1, 0), 0x00332211u);
}

struct Outside {
  int x;
  int y;
};

void PrintTo(const Outside& c, std::ostream* os) { *os << "(" << c.x << ", " << c.y << ")"; }

using OutsideReads = testing::TestWithParam<Outside>;

TEST_P(OutsideReads, GiveTheOutsideColourAndWritesChangeNothing) {
  QImage image = Sample();
  const QImage before = image.copy();
  BitmapSurface surface(image);
  EXPECT_EQ(surface.Pixel(GetParam().x, GetParam().y), kOutsideColor);
  surface.SetPixel(GetParam().x, GetParam().y, 0);
  EXPECT_EQ(image, before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Edges, OutsideReads, testing::Values(
    Outside{-1, 0}, Outside{0, -1}, Outside{3, 0}, Outside{0, 2}, Outside{3, 2}
));
INSTANTIATE_TEST_SUITE_P(Far, OutsideReads, testing::Values(
    Outside{INT_MIN, 0}, Outside{0, INT_MAX}, Outside{32767, 32767}, Outside{-32768, -32768}
));
// clang-format on

// Row reads and column writes, against one Pixel() or SetPixel() per pixel.
struct Span {
  const char* name;
  int start, line, count;  // a row read: x0, y; a column write: y0, x
};

void PrintTo(const Span& c, std::ostream* os) { *os << c.name; }

using BulkAccess = testing::TestWithParam<Span>;

TEST_P(BulkAccess, RowReadGivesWhatPixelGives) {
  const Span& c = GetParam();
  QImage image = Sample();
  const BitmapSurface surface(image);
  std::vector<TColor> row(static_cast<std::size_t>(c.count) + 1, 0x77);
  surface.ReadRow(c.start, c.line, c.count, row.data());
  for (int i = 0; i < c.count; ++i) EXPECT_EQ(row[i], surface.Pixel(c.start + i, c.line)) << "pixel " << i;
  EXPECT_EQ(row.back(), 0x77u) << "nothing past the count";
}

TEST_P(BulkAccess, ColumnWriteDoesWhatSetPixelDoes) {
  const Span& c = GetParam();
  std::vector<TColor> colors;
  for (int i = 0; i < c.count; ++i) colors.push_back(MakeColor(0xAB, i, 0x10 + i));
  QImage bulk = Sample();
  QImage single = Sample();
  BitmapSurface(bulk).WriteColumn(c.line, c.start, c.count, colors.data());
  BitmapSurface one(single);
  for (int i = 0; i < c.count; ++i) one.SetPixel(c.line, c.start + i, colors[i]);
  EXPECT_EQ(bulk, single);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Spans, BulkAccess, testing::Values(
    Span{"Inside",          1,  1, 1},
    Span{"Whole",           0,  0, 2},
    Span{"AcrossTheStart", -2,  1, 3},
    Span{"AcrossTheEnd",    1,  2, 4},
    Span{"BothEnds",       -1,  0, 6},
    Span{"PastTheEnd",      3,  1, 2},
    Span{"OffTheOtherAxis", 0,  5, 2},
    Span{"Empty",           1,  1, 0}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

QImage White(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

TEST(CopyRect, ThreeByThreeFillRepeatsTheSourceInEveryCell) {
  const QImage source = Sample();
  QImage preview = White(9, 6);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) CopyRect(preview, {i * 3, j * 2, i * 3 + 3, j * 2 + 2}, source, {0, 0, 3, 2});
  }
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) ASSERT_EQ(preview.pixel(x, y), source.pixel(x % 3, y % 2)) << "at (" << x << ", " << y << ")";
  }
}

TEST(CopyRect, RightAndBottomAreExclusive) {
  const QImage source = Sample();
  QImage dest = White(3, 3);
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
  EXPECT_EQ(dest.pixel(0, 0), source.pixel(2, 1));
  EXPECT_EQ(dest.pixel(1, 0), qRgb(255, 255, 255));  // source column 3 does not exist
  EXPECT_EQ(dest.pixel(0, 1), qRgb(255, 255, 255));
}

TEST(CopyRect, StretchesByRepeatingSourcePixels) {
  const QImage source = Sample();
  QImage dest = White(4, 2);
  CopyRect(dest, {0, 0, 4, 2}, source, {0, 0, 2, 1});
  EXPECT_EQ(dest.pixel(0, 1), source.pixel(0, 0));
  EXPECT_EQ(dest.pixel(1, 0), source.pixel(0, 0));
  EXPECT_EQ(dest.pixel(2, 1), source.pixel(1, 0));
  EXPECT_EQ(dest.pixel(3, 0), source.pixel(1, 0));
}

}  // namespace
}  // namespace tessmo
