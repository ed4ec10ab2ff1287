// Copies between controls and bitmaps that share pixels where a copy covers
// its target whole: what each side holds afterwards must be what a copy of
// the pixels would leave, also after either side is written.
#include <gtest/gtest.h>

#include <QImage>

#include "picture/picture.h"
#include "platform/bitmap.h"
#include "platform/detail/shared_copy.h"
#include "platform/image_control.h"

namespace tessmo {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

QImage Sample(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 40 + 1, y * 50 + 2, x * 7 + y * 11 + 3));
  }
  return image;
}

// A control holding `image`, or none (white at first use) when it is null.
struct Control {
  explicit Control(QSize size, const QImage& image = {}) : control(nullptr) {
    control.resize(size);
    if (!image.isNull()) control.SetPicture(Picture::FromBitmap(image));
  }
  ImageControl control;
};

TEST(SharedCopy, WholeCopyLeavesBothSidesIndependent) {
  const QImage pixels = Sample(5, 3);
  Control from({5, 3}, pixels);
  Control onto({5, 3});
  onto.control.Canvas().CopyRect({0, 0, 5, 3}, from.control.Canvas(), {0, 0, 5, 3});
  EXPECT_EQ(onto.control.Canvas().Image(), pixels);

  // A write on either side after the copy stays on that side.
  from.control.Canvas().SetPixel(1, 1, 0x000000);
  onto.control.Canvas().SetPixel(2, 2, 0x0000FF);
  EXPECT_EQ(onto.control.Canvas().Image().pixel(1, 1), pixels.pixel(1, 1));
  EXPECT_EQ(from.control.Canvas().Image().pixel(2, 2), pixels.pixel(2, 2));
  EXPECT_EQ(onto.control.Canvas().Image().pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(from.control.Canvas().Image().pixel(1, 1), qRgb(0, 0, 0));
}

struct PartCase {
  const char* name;
  PixelRect target;
  PixelRect source;
  QSize target_size;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class SharedCopyParts : public ::testing::TestWithParam<PartCase> {};

// Copies that do not cover their target whole, or come from part of their
// source, copy pixels as any copy does: the rest of the target stays.
TEST_P(SharedCopyParts, CopyOnlyTheRectangle) {
  const PartCase& c = GetParam();
  const QImage pixels = Sample(5, 3);
  Control from({5, 3}, pixels);
  Control onto(c.target_size);
  onto.control.Canvas().CopyRect(c.target, from.control.Canvas(), c.source);
  QImage expected(c.target_size, QImage::Format_RGB32);
  expected.fill(Qt::white);
  CopyRect(expected, c.target, pixels, c.source);
  EXPECT_EQ(onto.control.Canvas().Image(), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rectangles, SharedCopyParts, ::testing::Values(
    PartCase{"WholeSourceIntoLargerTarget", {0, 0, 5, 3}, {0, 0, 5, 3}, {6, 3}},
    PartCase{"WholeSourceIntoTallerTarget", {0, 0, 5, 3}, {0, 0, 5, 3}, {5, 4}},
    PartCase{"WholeSourceAtAnOffset",       {1, 0, 6, 3}, {0, 0, 5, 3}, {5, 3}},
    PartCase{"PartOfTheSource",             {0, 0, 4, 3}, {0, 0, 4, 3}, {5, 3}},
    PartCase{"StretchedOverTheTarget",      {0, 0, 5, 3}, {0, 0, 3, 2}, {5, 3}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(SharedCopy, PreviewCellsAllShowTheSource) {
  const QImage pixels = Sample(4, 3);
  Control from({4, 3}, pixels);
  Control preview({12, 9});
  preview.control.SetRepeat(3, 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) preview.control.Canvas().CopyRect({i * 4, j * 3, i * 4 + 4, j * 3 + 3}, from.control.Canvas(), {0, 0, 4, 3});
  }
  EXPECT_EQ(preview.control.Canvas().Image(), pixels);
}

TEST(Bitmap, WhiteUntilCopiedOnto) {
  Bitmap bitmap;
  bitmap.SetSize(3, 2);
  ASSERT_EQ(bitmap.Image().size(), QSize(3, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(bitmap.Image().pixel(x, y), kWhite);
  }
}

// A bitmap of `size` with the whole of `from` (5 x 3) copied to its top left.
Bitmap CopiedOnto(QSize size, Control& from) {
  Bitmap bitmap;
  bitmap.SetSize(size.width(), size.height());
  bitmap.CopyRect({0, 0, 5, 3}, from.control.Canvas(), {0, 0, 5, 3});
  return bitmap;
}

TEST(Bitmap, WholeCopyHoldsTheSourceAndStaysItsOwn) {
  const QImage pixels = Sample(5, 3);
  Control from({5, 3}, pixels);
  Bitmap bitmap = CopiedOnto({5, 3}, from);
  from.control.Canvas().SetPixel(0, 0, 0x000000);
  EXPECT_EQ(bitmap.Image(), pixels);
}

TEST(Bitmap, PartCopyLeavesTheRestWhite) {
  const QImage pixels = Sample(5, 3);
  Control from({5, 3}, pixels);
  Bitmap bitmap = CopiedOnto({6, 3}, from);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(bitmap.Image().pixel(5, y), kWhite);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(bitmap.Image().pixel(x, y), pixels.pixel(x, y));
  }
}

}  // namespace
}  // namespace tessmo
