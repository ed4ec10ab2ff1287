// The pieces a view paints: every visible content pixel exactly once, from the
// picture pixel the repeat (and the half roll) puts there.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "view/copy_layout.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// One layout to check. The visible rectangle is in content pixels, where the content is the
// picture repeated along both axes, and it may reach past the content's edges.
struct LayoutCase {
  std::string name;
  QSize picture;
  int repeat;
  bool half_offset;
  QRect visible;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class CopyLayout : public ::testing::TestWithParam<LayoutCase> {};

// Which picture pixel the content shows at (x, y), from the definition: copy
// after copy, and rolled by half the picture when asked.
QPoint Expected(const LayoutCase& c, int x, int y) {
  const int w = c.picture.width();
  const int h = c.picture.height();
  // Halves round down: a 5 x 3 picture is rolled by (2, 1), so content pixel (4, 2) shows picture
  // pixel ((4 + 2) % 5, (2 + 1) % 3) = (1, 0). A side of one pixel is not rolled.
  const int dx = c.half_offset ? w / 2 : 0;
  const int dy = c.half_offset ? h / 2 : 0;
  return {(x + dx) % w, (y + dy) % h};
}

TEST_P(CopyLayout, CoversWhatIsVisibleOnceFromTheRightPixels) {
  const LayoutCase& c = GetParam();
  const QRect content(0, 0, c.repeat * c.picture.width(), c.repeat * c.picture.height());
  const QRect shown = c.visible.intersected(content);
  // One counter per content pixel, row after row, including those outside the visible part, which
  // must stay at 0.
  std::vector<int> hits(static_cast<std::size_t>(content.width() * content.height()), 0);
  for (const CopyPiece& piece : CopyPieces(c.picture, c.repeat, c.half_offset, c.visible)) {
    ASSERT_EQ(piece.source.size(), piece.target.size());
    ASSERT_TRUE(QRect(QPoint(0, 0), c.picture).contains(piece.source)) << "source outside the picture";
    // Also keeps the counter index below in range, since the shown part lies within the content.
    // It has to be a fatal assertion, placed before the loops.
    ASSERT_TRUE(shown.contains(piece.target)) << "painted outside what is visible";
    // QRect's bottom and right are the last row and column inside the rectangle, so both loops
    // include them.
    for (int y = piece.target.top(); y <= piece.target.bottom(); ++y) {
      for (int x = piece.target.left(); x <= piece.target.right(); ++x) {
        ++hits[static_cast<std::size_t>(y * content.width() + x)];
        // Pieces are copied unscaled, so a pixel keeps its offset from the top left corner: with
        // source (0, 0) and target (5, 4), content pixel (7, 5) comes from (2, 1).
        const QPoint from = piece.source.topLeft() + QPoint(x, y) - piece.target.topLeft();
        ASSERT_EQ(from, Expected(c, x, y)) << "at " << x << "," << y;
      }
    }
  }
  // The loop above sees only what was painted; gaps and overlaps show up here. For the 6 x 5
  // window on 15 x 12 content, 30 counters must be 1 and the other 150 must be 0.
  for (int y = 0; y < content.height(); ++y)
    for (int x = 0; x < content.width(); ++x)
      ASSERT_EQ(hits[static_cast<std::size_t>(y * content.width() + x)], shown.contains(x, y) ? 1 : 0)
          << "at " << x << "," << y;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Plain, CopyLayout, ::testing::Values(
  LayoutCase{"one_copy_whole",            {4, 3}, 1, false, {0, 0, 4, 3}},
  LayoutCase{"three_by_three_whole",      {5, 4}, 3, false, {0, 0, 15, 12}},
  LayoutCase{"window_across_four_copies", {5, 4}, 3, false, {3, 2, 6, 5}},
  LayoutCase{"window_past_the_content",   {5, 4}, 2, false, {-7, -3, 30, 30}},
  LayoutCase{"one_pixel",                 {1, 1}, 5, false, {0, 0, 5, 5}}
), test::CaseName());
// The roll moves the seams off the copy boundaries. In the far corner case 7 x 6 is rolled by (3,
// 3), so the picture wraps inside the window, at x = 32 and y = 27.
INSTANTIATE_TEST_SUITE_P(HalfOffset, CopyLayout, ::testing::Values(
  LayoutCase{"even_sides_one_copy",       {4, 2}, 1, true, {0, 0, 4, 2}},
  LayoutCase{"odd_sides_three_copies",    {5, 3}, 3, true, {0, 0, 15, 9}},
  LayoutCase{"odd_sides_window_in_middle",{5, 3}, 3, true, {4, 1, 7, 6}},
  LayoutCase{"one_wide",                  {1, 6}, 2, true, {0, 0, 2, 12}},
  LayoutCase{"five_copies_far_corner",    {7, 6}, 5, true, {30, 26, 5, 4}}
), test::CaseName());
// clang-format on

TEST(CopyLayoutEmpty, NothingOutsideTheContentOrWithoutAPicture) {
  // Three copies of 4 pixels fill columns 0 to 11, so a window starting at 12 touches the content
  // but shares no pixel with it.
  EXPECT_TRUE(CopyPieces({4, 4}, 3, true, QRect(12, 0, 5, 5)).empty());
  EXPECT_TRUE(CopyPieces({0, 0}, 3, false, QRect(0, 0, 5, 5)).empty());
}

}  // namespace
}  // namespace tessmo
