// The watch that lets an Update skip its search for posted "update later"
// events: it must answer yes after anything that can post one.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "platform/detail/late_repaint_watch.h"

namespace tessmo {
namespace {

class LateRepaintWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(120, 80);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    child_->setGeometry(10, 10, 30, 20);
    LateRepaintMayWait();
  }

  QWidget window_;
  QWidget* child_ = new QWidget(&window_);
};

TEST_F(LateRepaintWatchTest, NothingSinceTheLastCall) { EXPECT_FALSE(LateRepaintMayWait()); }

TEST_F(LateRepaintWatchTest, AWidgetShown) {
  child_->hide();
  LateRepaintMayWait();
  child_->show();
  EXPECT_TRUE(LateRepaintMayWait());
  EXPECT_FALSE(LateRepaintMayWait()) << "a second call without anything between";
}

TEST_F(LateRepaintWatchTest, AWidgetPainted) {
  child_->repaint();
  EXPECT_TRUE(LateRepaintMayWait());
}

}  // namespace
}  // namespace tessmo
