// What an image control shows on its window: its picture, and beneath it the
// window wherever the picture does not reach (a picture smaller than the
// control, or one not covering it while centred).
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "picture/picture.h"
#include "platform/image_control.h"

namespace tessmo {
namespace {

const QColor kBackground(0x20, 0x80, 0x40);
const QColor kPicture(0xC0, 0x10, 0x90);

struct PaintCase {
  const char* name;
  QSize picture;
  QSize control;
  bool centre;
};

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class ImageControlPaint : public ::testing::TestWithParam<PaintCase> {};

// Compares the window as the screen has it, pixel by pixel, with the picture
// where the control shows it and the background everywhere else.
TEST_P(ImageControlPaint, ShowsThePictureAndTheWindowBeneath) {
  const PaintCase& c = GetParam();
  QWidget window;
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, kBackground);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  window.resize(60, 40);
  auto* control = new ImageControl(&window);
  control->SetParent(&window);
  control->move(5, 5);
  control->resize(c.control);
  control->SetCenter(c.centre);
  QImage pixels(c.picture, QImage::Format_RGB32);
  pixels.fill(kPicture);
  control->SetPicture(Picture::FromBitmap(pixels));
  control->show();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A second size after the first paint: the control must not keep what it was.
  control->resize(c.control + QSize(3, 2));
  control->Update();

  // The screen itself: a widget's own grab() paints afresh, and would not show
  // what a repaint left.
  const QImage screen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(screen.size(), window.size());
  const QSize shown_size = c.control + QSize(3, 2);
  const QPoint origin = c.centre ? QPoint((shown_size.width() - c.picture.width()) / 2,
                                          (shown_size.height() - c.picture.height()) / 2)
                                 : QPoint(0, 0);
  const QRect picture_area = QRect(QPoint(5, 5) + origin, c.picture) & QRect(QPoint(5, 5), shown_size);
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const QColor expected = picture_area.contains(x, y) ? kPicture : kBackground;
      ASSERT_EQ(screen.pixelColor(x, y), expected) << "(" << x << ", " << y << ")";
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, ImageControlPaint, ::testing::Values(
    PaintCase{"PictureSmallerThanTheControl", {10, 8},  {20, 12}, false},
    PaintCase{"PictureLargerThanTheControl",  {40, 30}, {20, 12}, false},
    PaintCase{"PictureCoversOnlyBeforeTheResize", {21, 13}, {20, 12}, false},
    PaintCase{"CentredSmallPicture",          {6, 4},   {20, 12}, true},
    PaintCase{"CentredLargePicture",          {40, 30}, {20, 12}, true},
    PaintCase{"CentredCoversOnlyBeforeTheResize", {21, 13}, {20, 12}, true}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace tessmo
