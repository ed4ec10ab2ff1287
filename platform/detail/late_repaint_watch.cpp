/*
 * An event filter on the application object notes Show and Paint events in one flag, and asking
 * reads the flag and clears it.
 */
#include "platform/detail/late_repaint_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

namespace tessmo {

namespace {

class Watch final : public QObject {
 public:
  Watch() { QCoreApplication::instance()->installEventFilter(this); }

  bool Take() {
    const bool seen = seen_;
    seen_ = false;
    return seen;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::Paint) seen_ = true;
    return false;
  }

 private:
  // Starts true because events before the watch was installed went unseen.
  bool seen_ = true;
};

}  // namespace

bool LateRepaintMayWait() {
  // Owned by the application object: a new one gets a new watch.
  static QPointer<Watch> watch;
  // The pointer turns null when the application destroys its child, so a dead watch is not asked.
  if (!watch) {
    watch = new Watch;
    watch->setParent(QCoreApplication::instance());
  }
  return watch->Take();
}

}  // namespace tessmo
