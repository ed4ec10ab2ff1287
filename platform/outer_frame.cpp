#include "platform/outer_frame.h"

#include <QEvent>
#include <QWidget>

namespace tessmo {

OuterFrame::OuterFrame(QWidget* window, QRect outer) : QObject(window), window_(window), outer_(outer) {
  window_->installEventFilter(this);
  Fit();
}

bool OuterFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
        Fit();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void OuterFrame::Fit() {
  const QRect frame = window_->frameGeometry();
  const QRect inner = window_->geometry();
  const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                         frame.bottom() - inner.bottom());
  if (margins == fitted_for_) return;
  fitted_for_ = margins;
  window_->setGeometry(outer_.marginsRemoved(margins));
}

}  // namespace tessmo
