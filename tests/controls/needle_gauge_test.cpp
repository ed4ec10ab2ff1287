#include "controls/needle_gauge.h"
#include "tests/support/case_name.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessmo {
namespace {

// Paints seen by the gauge, counted as they are delivered.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Colours that nothing else on the screen has, none of them white, so a
// pixel tells which part of the gauge it belongs to.
const QColor kFace(0x30, 0x60, 0x90);
const QColor kDial(0x80, 0x40, 0x20);
const QColor kRim(0x10, 0x10, 0x10);
const QColor kNeedle(0x00, 0xC0, 0x00);

// The gauge as the window has it: 73 x 25 on its parent.
class NeedleGaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QPalette palette = gauge_->palette();
    palette.setColor(QPalette::Button, kFace);
    palette.setColor(QPalette::Window, kFace);
    palette.setColor(QPalette::Dark, kDial);
    palette.setColor(QPalette::Shadow, kRim);
    palette.setColor(QPalette::WindowText, kNeedle);
    gauge_->setPalette(palette);
    gauge_->setGeometry(8, 208, 73, 25);
    window_.resize(200, 250);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    gauge_->installEventFilter(&counter_);
  }

  QImage Grab() const { return gauge_->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Settles every pending paint, so the counter then sees only new ones.
  void Settle() {
    QCoreApplication::processEvents();
    counter_.paints = 0;
  }

  QWidget window_;
  NeedleGauge* gauge_ = new NeedleGauge(&window_);
  PaintCounter counter_;
};

// Antialiasing blends the edges of the needle and of the text into what
// lies beneath, so these tell the parts by what dominates a pixel.
bool IsNeedle(const QColor& c) { return c.green() > c.red() + 0x30 && c.green() > c.blue() + 0x30; }
bool IsWhitish(const QColor& c) { return c.red() > 0xC0 && c.green() > 0xC0 && c.blue() > 0xC0; }

int CountPixels(const QImage& image, const QColor& color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == color;
  }
  return count;
}

struct NeedleSpan {
  double mean_x;
  int top_y;
};

// Where the needle's pixels lie: their mean column and their highest row.
std::optional<NeedleSpan> FindNeedle(const QImage& image) {
  long sum_x = 0;
  int count = 0;
  int top_y = image.height();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (!IsNeedle(image.pixelColor(x, y))) continue;
      sum_x += x;
      ++count;
      top_y = std::min(top_y, y);
    }
  }
  if (count == 0) return std::nullopt;
  return NeedleSpan{static_cast<double>(sum_x) / count, top_y};
}

TEST_F(NeedleGaugeTest, StartsAtZeroAndFitsItsPlace) {
  EXPECT_EQ(gauge_->Progress(), 0);
  EXPECT_EQ(gauge_->sizeHint(), QSize(73, 25));
}

TEST_F(NeedleGaugeTest, PaintsOnTheButtonFaceWithTheTextInWhite) {
  gauge_->SetProgress(50);
  const QImage image = Grab();
  EXPECT_EQ(image.pixelColor(0, 0), kFace);
  EXPECT_EQ(image.pixelColor(72, 0), kFace);
  EXPECT_GT(CountPixels(image, kDial), 100) << "no dial";
  int whitish = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) whitish += IsWhitish(image.pixelColor(x, y));
  }
  EXPECT_GE(whitish, 10) << "no white text";
}

// The gauge is kept as drawn for each value; a new size or new colours draw
// it again, also at a value drawn before.
TEST_F(NeedleGaugeTest, FollowsNewColoursAndSize) {
  gauge_->SetProgress(51);
  gauge_->SetProgress(50);
  const int dial_before = CountPixels(Grab(), kDial);
  const QColor face(0x50, 0x20, 0x70);
  const QColor dial(0x20, 0x70, 0x50);
  QPalette palette = gauge_->palette();
  palette.setColor(QPalette::Button, face);
  palette.setColor(QPalette::Dark, dial);
  gauge_->setPalette(palette);
  gauge_->resize(146, 50);
  gauge_->SetProgress(51);
  const QImage image = Grab();
  ASSERT_EQ(image.size(), QSize(146, 50));
  EXPECT_EQ(image.pixelColor(0, 0), face);
  EXPECT_EQ(image.pixelColor(145, 0), face);
  EXPECT_EQ(CountPixels(image, kDial), 0) << "the old dial shows";
  EXPECT_GT(CountPixels(image, dial), 3 * dial_before) << "the dial did not grow with the gauge";
}

// The needle turns from the left at 0 through straight up at 50 to the right
// at 100, moving right with every step between.
TEST_F(NeedleGaugeTest, NeedleSweepsFromLeftToRight) {
  std::vector<NeedleSpan> spans;
  for (const std::int32_t value : {0, 25, 50, 75, 100}) {
    gauge_->SetProgress(value);
    const auto needle = FindNeedle(Grab());
    ASSERT_TRUE(needle.has_value()) << "no needle at " << value;
    spans.push_back(*needle);
  }
  for (std::size_t i = 1; i < spans.size(); ++i) {
    EXPECT_GT(spans[i].mean_x, spans[i - 1].mean_x + 3) << "step " << i;
  }
  const double middle = (gauge_->width() - 1) / 2.0;
  const int low = gauge_->height() / 2;
  EXPECT_LT(spans[0].mean_x, middle - 5) << "at 0";
  EXPECT_GT(spans[0].top_y, low) << "at 0";
  EXPECT_NEAR(spans[2].mean_x, middle, 1.5) << "at 50";
  EXPECT_LT(spans[2].top_y, 6) << "at 50 the needle does not reach the rim";
  EXPECT_GT(spans[4].mean_x, middle + 5) << "at 100";
  EXPECT_GT(spans[4].top_y, low) << "at 100";
}

// --- Setting the value -------------------------------------------------------

struct SetCase {
  const char* name;
  std::int32_t value;
  bool stored;
};

void PrintTo(const SetCase& c, std::ostream* os) {
  *os << "from 50, set " << c.value << (c.stored ? " is stored" : " is ignored");
}

class NeedleGaugeSet : public NeedleGaugeTest, public ::testing::WithParamInterface<SetCase> {};

// A stored value is on the screen before the setter returns, without a trip
// through the event loop; an ignored one changes nothing and paints nothing.
TEST_P(NeedleGaugeSet, StoresAndPaintsAtOnceOrIgnores) {
  gauge_->SetProgress(50);
  Settle();
  const QImage before = Grab();
  counter_.paints = 0;

  gauge_->SetProgress(GetParam().value);
  const int paints_in_setter = counter_.paints;
  const QImage after = Grab();

  if (GetParam().stored) {
    EXPECT_EQ(gauge_->Progress(), GetParam().value);
    EXPECT_EQ(paints_in_setter, 1);
    EXPECT_NE(after, before);
  } else {
    EXPECT_EQ(gauge_->Progress(), 50);
    EXPECT_EQ(after, before);
    Settle();
    EXPECT_EQ(paints_in_setter + counter_.paints, 0) << "an ignored value asked for a paint";
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Stored, NeedleGaugeSet, ::testing::Values(
    SetCase{"OneMore",  51,  true},
    SetCase{"OneLess",  49,  true},
    SetCase{"Zero",     0,   true},
    SetCase{"Hundred",  100, true}
), test::CaseName());

INSTANTIATE_TEST_SUITE_P(Ignored, NeedleGaugeSet, ::testing::Values(
    SetCase{"Equal",        50,              false},
    SetCase{"BelowZero",    -1,              false},
    SetCase{"AboveHundred", 101,             false},
    SetCase{"Int32Min",     -2147483647 - 1, false},
    SetCase{"Int32Max",     2147483647,      false}
), test::CaseName());
// clang-format on

TEST_F(NeedleGaugeTest, ValueSurvivesHidingAndShowing) {
  gauge_->SetProgress(50);
  const QImage at_fifty = Grab();
  gauge_->hide();
  gauge_->show();
  ASSERT_TRUE(gauge_->isVisible());
  EXPECT_EQ(gauge_->Progress(), 50);
  EXPECT_EQ(Grab(), at_fifty);
}

// The sweep hands values to the gauge while it is still hidden; it must show
// the last of them when it appears.
TEST_F(NeedleGaugeTest, ValueSetWhileHiddenIsShownOnShowing) {
  gauge_->SetProgress(70);
  const QImage at_seventy = Grab();
  gauge_->SetProgress(20);
  gauge_->hide();
  gauge_->SetProgress(70);
  gauge_->show();
  EXPECT_EQ(gauge_->Progress(), 70);
  EXPECT_EQ(Grab(), at_seventy);
}

}  // namespace
}  // namespace tessmo
