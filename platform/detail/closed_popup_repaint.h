#pragma once

#include <QObject>

namespace tessmo {

// When a popup (a menu) closes, the windows it lay over get the area it
// uncovered marked as waiting to be repainted at once. The window system says
// so too, but only through the event loop, which a running handler does not
// reach: this way the handler's first Update paints it.
class ClosedPopupRepaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tessmo
