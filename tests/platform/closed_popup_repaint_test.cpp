// A menu closed while a handler runs: the window's next Update, with no event
// loop in between, paints the area the menu uncovered.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include "platform/detail/closed_popup_repaint.h"
#include "platform/image_control.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// Collects what a widget is asked to paint.
class PaintLog : public QObject {
 public:
  QRegion painted;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// Everything the window and the menu were waiting for, painted.
void Drain() {
  for (int pass = 0; pass < 3; ++pass) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

struct Covered {
  const char* name;
  QPoint menu_at;  // Within the window.
};

void PrintTo(const Covered& covered, std::ostream* out) { *out << covered.name; }

class ClosedPopupRepaintTest : public ::testing::TestWithParam<Covered> {};

TEST_P(ClosedPopupRepaintTest, NextUpdatePaintsWhatTheMenuUncovered) {
  ClosedPopupRepaint repaint;
  qApp->installEventFilter(&repaint);
  QWidget window;
  window.setGeometry(100, 100, 300, 200);
  auto* control = new ImageControl(&window);
  control->SetParent(&window);
  control->setGeometry(window.rect());
  control->show();
  window.show();
  QMenu menu;
  menu.addAction(QStringLiteral("Execute"));
  menu.popup(window.mapToGlobal(GetParam().menu_at));
  Drain();
  ASSERT_TRUE(menu.isVisible());
  const QRect covered = QRect(window.mapFromGlobal(menu.geometry().topLeft()), menu.size()) & window.rect();
  ASSERT_FALSE(covered.isEmpty());

  PaintLog log;
  control->installEventFilter(&log);
  menu.hide();
  control->Update();

  EXPECT_EQ(log.painted.intersected(covered), QRegion(covered));
  // Only the uncovered area: the rest of the window did not wait.
  EXPECT_TRUE(log.painted.subtracted(covered).isEmpty());
}

// clang-format off
const Covered kCovered[] = {
    {"MenuInsideTheWindow",    {20, 20}},
    {"MenuOverTheRightEdge",   {260, 40}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Menus, ClosedPopupRepaintTest, ::testing::ValuesIn(kCovered),
                         test::CaseName());

}  // namespace
}  // namespace tessmo
