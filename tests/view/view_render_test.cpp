// The view's pixels from the repeated picture, without a window: which
// picture pixel each view pixel shows at 1:1 and magnified, plain and rolled
// by half; area averages of the periodic picture when reduced, from the
// picture and from its reduced levels; and the weights of one axis.
#include <cmath>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "view/detail/area_taps.h"
#include "view/detail/reduced_levels.h"
#include "view/detail/view_render.h"

namespace tessmo {
namespace {

constexpr QRgb kBackground = 0xFF404040u;

// Every pixel a different colour.
QImage Numbered(QSize size, QImage::Format format = QImage::Format_RGB32) {
  QImage image(size, format);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256, 255));
  return image;
}

QImage Target(QSize size) { return QImage(size, QImage::Format_RGB32); }

// `direct_reads` 0 reads every reduced view below 1/4 from the levels.
QImage Render(const QImage& picture, const ViewMapping& mapping, QSize target_size,
              const ReducedLevels* levels = nullptr, double direct_reads = kDirectPixelReads) {
  QImage target = Target(target_size);
  RenderView(picture, levels, mapping, target, kBackground, direct_reads);
  return target;
}

// ---------------------------------------------------------------- layout

struct LayoutCase {
  std::string name;
  QSize picture;
  int copies;
  bool half_offset;
  QPointF origin;
  double zoom;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ViewLayout : public ::testing::TestWithParam<LayoutCase> {};

// Which picture pixel a view pixel shows, from the definition: the content
// point under the pixel's centre, copy after copy, rolled by half if asked.
TEST_P(ViewLayout, EveryPixelShowsThePicturePixelUnderItsCentre) {
  const LayoutCase& c = GetParam();
  const QImage picture = Numbered(c.picture);
  const QPoint roll = c.half_offset ? HalfRoll(c.picture) : QPoint();
  const QSize target_size(64, 48);
  const QImage shot = Render(picture, {c.origin, c.zoom, c.copies, roll}, target_size);
  const int w = c.picture.width();
  const int h = c.picture.height();
  for (int j = 0; j < target_size.height(); ++j) {
    for (int i = 0; i < target_size.width(); ++i) {
      const double x = c.origin.x() + (i + 0.5) / c.zoom;
      const double y = c.origin.y() + (j + 0.5) / c.zoom;
      QRgb expected = kBackground;
      if (x >= 0 && y >= 0 && x < c.copies * w && y < c.copies * h) {
        expected = picture.pixel((static_cast<int>(x) + roll.x()) % w, (static_cast<int>(y) + roll.y()) % h);
      }
      ASSERT_EQ(shot.pixel(i, j), expected) << "view pixel " << i << ", " << j;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Plain, ViewLayout, ::testing::Values(
  LayoutCase{"OneCopyWhole",              {4, 3}, 1, false, {0, 0},        1},
  LayoutCase{"ThreeByThreeCentred",       {5, 4}, 3, false, {-20, -10},    1},
  LayoutCase{"WindowAcrossFourCopies",    {5, 4}, 3, false, {3.5, 2.25},   1},
  LayoutCase{"MagnifiedAtAFraction",      {5, 4}, 3, false, {-1.3, 0.7},   3.7},
  LayoutCase{"PastTheContent",            {5, 4}, 2, false, {-7.2, -3.9},  2},
  LayoutCase{"OnePixel",                  {1, 1}, 5, false, {-1, -1},      4}
), test::CaseName());
INSTANTIATE_TEST_SUITE_P(HalfOffset, ViewLayout, ::testing::Values(
  LayoutCase{"EvenSidesOneCopy",          {4, 2}, 1, true, {0, 0},         1},
  LayoutCase{"OddSidesThreeCopies",       {5, 3}, 3, true, {-3, -2},       1},
  LayoutCase{"OddSidesMagnified",         {5, 3}, 3, true, {2.6, 1.1},     2.5},
  LayoutCase{"OneWide",                   {1, 6}, 2, true, {-0.5, 0},      3},
  LayoutCase{"FiveCopiesFarCorner",       {7, 6}, 5, true, {20, 18},       1.6}
), test::CaseName());
// clang-format on

TEST(ViewRender, NoPictureIsAllBackground) {
  const QImage shot = Render(QImage(), {{0, 0}, 1, 3, {}}, {8, 8});
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(shot.pixel(x, y), kBackground);
}

// ---------------------------------------------------------------- reduced

struct ZoomCase {
  std::string name;
  double zoom;
  QPointF origin;
};

void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class ReducedUniform : public ::testing::TestWithParam<ZoomCase> {};

// Weights that do not sum to one would show, at some zoom, as a pixel off
// the picture's colour, and a copy filtered apart from its neighbours as the
// background bleeding in.
TEST_P(ReducedUniform, UniformPictureStaysItsColourInside) {
  const ZoomCase& c = GetParam();
  QImage picture(37, 29, QImage::Format_RGB32);
  picture.fill(0xFFC82A5Au);
  const auto levels = ReducedLevels::Make(picture);
  const struct {
    const char* name;
    const ReducedLevels* levels;
    double direct_reads;
  } ways[] = {{"from the picture", nullptr, kDirectPixelReads},
              {"from the levels", levels.get(), 0},
              {"before the levels are made", nullptr, 0}};
  for (const auto& way : ways) {
    const QImage shot = Render(picture, {c.origin, c.zoom, 5, {18, 14}}, {80, 60}, way.levels, way.direct_reads);
    for (int j = 0; j < 60; ++j) {
      for (int i = 0; i < 80; ++i) {
        const double x = c.origin.x() + (i + 0.5) / c.zoom;
        const double y = c.origin.y() + (j + 0.5) / c.zoom;
        const bool inside = x >= 0 && y >= 0 && x < 5 * 37 && y < 5 * 29;
        ASSERT_EQ(shot.pixel(i, j), inside ? 0xFFC82A5Au : kBackground) << "view pixel " << i << ", " << j << " " << way.name;
      }
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Zooms, ReducedUniform, ::testing::Values(
  ZoomCase{"Half",              0.5,     {-10.3, -7.7}},
  ZoomCase{"ThreeTenths",       0.3,     {0.4, 12.9}},
  ZoomCase{"JustBelowAQuarter", 0.249,   {-20, -30}},
  ZoomCase{"OneSeventh",        1.0 / 7, {-100.25, -80.5}},
  ZoomCase{"ASixteenth",        0.0625,  {-300, -200}},
  ZoomCase{"Tiny",              0.013,   {-2000, -1500}}
), test::CaseName());
// clang-format on

// A checkerboard reduced by two, view pixels on whole content pixels: each
// averages two black and two white, across the copies' boundaries too.
TEST(ViewRender, HalfOfACheckerboardIsGreyEverywhere) {
  QImage checker(8, 6, QImage::Format_RGB32);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) checker.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  const QImage shot = Render(checker, {{0, 0}, 0.5, 4, {}}, {16, 12});
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(shot.pixel(x, y), qRgb(128, 128, 128)) << "view pixel " << x << ", " << y;
}

QImage LaidOut(const QImage& tile, int copies) {
  QImage laid_out(tile.size() * copies, tile.format());
  for (int y = 0; y < laid_out.height(); ++y)
    for (int x = 0; x < laid_out.width(); ++x) laid_out.setPixel(x, y, tile.pixel(x % tile.width(), y % tile.height()));
  return laid_out;
}

struct PeriodCase {
  std::string name;
  QSize tile;
  double zoom;
  bool half_offset;
  bool from_levels;
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class OnePeriodicPicture : public ::testing::TestWithParam<PeriodCase> {};

// The copies of a tile, reduced, against the tile laid out 3 x 3 as one
// picture: the same pixels everywhere, the wrap filtered with its real
// neighbours. Levels of sides that three copies divide alike are the same
// too, so the view from them is.
TEST_P(OnePeriodicPicture, CopiesEqualTheTileLaidOutAsOnePicture) {
  const PeriodCase& c = GetParam();
  const QImage tile = Numbered(c.tile);
  const QImage whole = LaidOut(tile, 3);
  const auto tile_levels = ReducedLevels::Make(tile);
  const auto whole_levels = ReducedLevels::Make(whole);
  const QPoint roll = c.half_offset ? HalfRoll(c.tile) : QPoint();
  const QPointF origin(-1.37, -2.61);
  const double direct_reads = c.from_levels ? 0 : kDirectPixelReads;
  const QImage copies = Render(tile, {origin, c.zoom, 3, roll}, {120, 90}, tile_levels.get(), direct_reads);
  const QImage one = Render(whole, {origin + roll, c.zoom, 1, {}}, {120, 90}, whole_levels.get(), direct_reads);
  // The one picture's content starts `roll` later: compare where both views
  // show their content.
  const auto shows_both = [&](int i, int extent, int shift, double start) {
    const double at = start + (i + 0.5) / c.zoom;
    return at >= 0 && at < 3 * extent - shift;
  };
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (!shows_both(x, c.tile.width(), roll.x(), origin.x()) || !shows_both(y, c.tile.height(), roll.y(), origin.y())) {
        continue;
      }
      ASSERT_EQ(copies.pixel(x, y), one.pixel(x, y)) << "view pixel " << x << ", " << y;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Picture, OnePeriodicPicture, ::testing::Values(
  PeriodCase{"EvenAtAHalf",            {16, 12},  0.5,    false, false},
  PeriodCase{"OddAtThreeTenths",       {15, 11},  0.3,    false, false},
  PeriodCase{"OddRolledAtAQuarter",    {15, 11},  0.26,   true,  false},
  PeriodCase{"OddAtATenth",            {37, 29},  0.1,    false, false}
), test::CaseName());
INSTANTIATE_TEST_SUITE_P(Levels, OnePeriodicPicture, ::testing::Values(
  PeriodCase{"EvenAtAnEighth",         {64, 48},  0.125,  false, true},
  PeriodCase{"EvenRolledAtAFifth",     {64, 48},  0.2,    true,  true},
  PeriodCase{"OddSidesAtASixteenth",   {255, 63}, 0.0625, false, true}
), test::CaseName());
// clang-format on

// ---------------------------------------------------------------- taps

float SumOf(const AxisTaps& taps, int i) {
  float sum = 0;
  for (int t = taps.first[static_cast<std::size_t>(i)]; t < taps.first[static_cast<std::size_t>(i) + 1]; ++t) {
    sum += taps.weight[static_cast<std::size_t>(t)];
  }
  return sum;
}

TEST(AreaTaps, AFootprintAcrossTheWrapReadsBothEnds) {
  // [3.5, 6.5) of a period of 5: half of 3, all of 4 and 0, half of 1.
  const AxisTaps taps = AreaTaps(3.5, 3.0, 1, 5);
  ASSERT_EQ(taps.Count(), 1);
  EXPECT_EQ(taps.index, (std::vector<int>{3, 4, 0, 1}));
  EXPECT_EQ(taps.weight, (std::vector<float>{0.5f / 3, 1.0f / 3, 1.0f / 3, 0.5f / 3}));
}

TEST(AreaTaps, WholePeriodsWeighEveryPixelAlike) {
  // [-1, 6.5) of a period of 3: two whole periods and half a pixel more.
  const AxisTaps taps = AreaTaps(-1.0, 7.5, 1, 3);
  EXPECT_EQ(taps.index, (std::vector<int>{0, 1, 2}));
  EXPECT_FLOAT_EQ(taps.weight[0], 2.5f / 7.5f);  // 0 and 3, and half of 6
  EXPECT_FLOAT_EQ(taps.weight[1], 2.0f / 7.5f);  // 1 and 4
  EXPECT_FLOAT_EQ(taps.weight[2], 3.0f / 7.5f);  // -1, 2 and 5
}

TEST(AreaTaps, WeightsSumToOneAtEveryStep) {
  for (const double step : {1.0, 1.3, 2.0, 3.999, 17.25}) {
    const AxisTaps taps = AreaTaps(-7.77, step, 50, 13);
    for (int i = 0; i < taps.Count(); ++i) EXPECT_NEAR(SumOf(taps, i), 1.0f, 1e-6f) << "step " << step << " pixel " << i;
  }
}

TEST(NearestTaps, ThePixelUnderTheCentreWrapped) {
  const AxisTaps taps = NearestTaps(-2.0, 0.5, 6, 3);  // centres -1.75 .. 0.75
  EXPECT_TRUE(taps.Single());
  EXPECT_EQ(taps.index, (std::vector<int>{1, 1, 2, 2, 0, 0}));
}

TEST(PeriodTaps, ExactSharesOfOnePeriod) {
  // 5 onto 2: 2.5 pixels each.
  const AxisTaps taps = PeriodTaps(5, 2);
  EXPECT_EQ(taps.first, (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(taps.index, (std::vector<int>{0, 1, 2, 2, 3, 4}));
  EXPECT_EQ(taps.weight, (std::vector<float>{0.4f, 0.4f, 0.2f, 0.2f, 0.4f, 0.4f}));
}

// ---------------------------------------------------------------- levels

TEST(ReducedLevels, SidesHalveRoundedUpFromAQuarter) {
  const auto levels = ReducedLevels::Make(Numbered({255, 9}));
  ASSERT_TRUE(levels);
  std::vector<QSize> sizes;
  for (const QImage& level : levels->Levels()) sizes.push_back(level.size());
  EXPECT_EQ(sizes, (std::vector<QSize>{{64, 3}, {32, 2}, {16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}}));
  // The smallest level at least the zoom's share of the picture.
  EXPECT_EQ(levels->For(0.3), nullptr);
  EXPECT_EQ(levels->For(0.25)->size(), QSize(64, 3));
  EXPECT_EQ(levels->For(0.2)->size(), QSize(64, 3));
  EXPECT_EQ(levels->For(0.1)->size(), QSize(32, 2));
  EXPECT_EQ(levels->For(0.001)->size(), QSize(1, 1));
  EXPECT_EQ(ReducedLevels::Make(Numbered({2, 2})), nullptr);
}

TEST(ReducedLevels, AreaAveragesOfThePicture) {
  // 4 x 4 of 0 and 200 in 2 x 2 blocks: the one pixel of level 2 is 100.
  QImage blocks(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) blocks.setPixel(x, y, (x / 2 + y / 2) % 2 ? qRgb(200, 200, 200) : qRgb(0, 0, 0));
  const auto levels = ReducedLevels::Make(blocks);
  ASSERT_TRUE(levels);
  ASSERT_EQ(levels->Levels().size(), 1u);
  EXPECT_EQ(levels->Levels()[0].pixel(0, 0), qRgb(100, 100, 100));
  // Straight alpha is averaged premultiplied: half transparent white over
  // transparent is a quarter-alpha white.
  QImage alpha(4, 4, QImage::Format_ARGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) alpha.setPixel(x, y, x < 2 ? qRgba(255, 255, 255, 128) : qRgba(0, 0, 0, 0));
  const QRgb mixed = ReducedLevels::Make(alpha)->Levels()[0].pixel(0, 0);
  EXPECT_EQ(qAlpha(mixed), 64);
  EXPECT_EQ(qRed(mixed), 64);  // premultiplied
}

TEST(ReducedLevels, AStopBeforeTheEndMakesNone) {
  const std::atomic<bool> stop{true};
  EXPECT_EQ(ReducedLevels::Make(Numbered({64, 64}), &stop), nullptr);
}

}  // namespace
}  // namespace tessmo
