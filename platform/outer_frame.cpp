/*
 * Gives a window its outer rectangle at once, then shrinks the client area by the frame's widths
 * when these become known. The constructor picks one of two watches: a native event filter on the
 * application if the X11 atom can be had, otherwise an event filter on the window. Either watch is
 * taken off at its first usable answer and leads to FitInside, on X11 by way of the event queue.
 */
#include "platform/outer_frame.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace tessmo {

namespace {

// xcb hands out replies allocated with malloc, so they go back through free, not delete.
template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
  XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  if (!reply) return XCB_ATOM_NONE;
  return reply->atom;
}

// Left, right, top, bottom, as the manager wrote them; none while it has not.
std::optional<QMargins> FrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t atom) {
  // The length 4 counts 32-bit units, so a complete answer is 16 bytes; the check below must hold
  // before side[0] to side[3] are read.
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, atom, XCB_ATOM_CARDINAL, 0, 4);
  XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) return std::nullopt;
  const auto* side = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // QMargins takes left, top, right, bottom, so the middle two change places: 4, 4, 30, 4 becomes
  // QMargins(4, 30, 4, 4).
  return QMargins(static_cast<int>(side[0]), static_cast<int>(side[2]), static_cast<int>(side[1]),
                  static_cast<int>(side[3]));
}

}  // namespace

OuterFrame::OuterFrame(QWidget* window, QRect outer) : QObject(window), window_(window), outer_(outer) {
  window_->setGeometry(outer_);
  if (xcb_connection_t* connection = X11Connection()) extents_atom_ = Atom(connection, "_NET_FRAME_EXTENTS");
  if (extents_atom_ != XCB_ATOM_NONE) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    watching_ = true;
  } else {
    // Other platforms know their frame as soon as the window exists.
    window_->installEventFilter(this);
  }
}

OuterFrame::~OuterFrame() { StopWatching(); }

bool OuterFrame::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
  if (!watching_ || event_type != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only tells that another client sent the event; without the mask such events would
  // not match.
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
  const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
  // internalWinId does not create a native window, as winId would.
  if (change->atom != extents_atom_ || change->state != XCB_PROPERTY_NEW_VALUE ||
      change->window != static_cast<xcb_window_t>(window_->internalWinId())) {
    return false;
  }
  const std::optional<QMargins> frame = FrameExtents(X11Connection(), change->window, extents_atom_);
  if (!frame) return false;
  // Stopped before the fit is queued, so a second change of the property cannot queue another.
  StopWatching();
  // Not from inside the platform's own event handling.
  QMetaObject::invokeMethod(this, [this, margins = *frame] { FitInside(margins); }, Qt::QueuedConnection);
  return false;
}

bool OuterFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show) {
    window_->removeEventFilter(this);
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    FitInside(QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                       frame.bottom() - inner.bottom()));
  }
  return QObject::eventFilter(watched, event);
}

// An outer 800x600 at 0,0 with margins 4, 30, 4, 4 leaves 792x566 at 4,30.
void OuterFrame::FitInside(QMargins frame) { window_->setGeometry(outer_.marginsRemoved(frame)); }

void OuterFrame::StopWatching() {
  if (!watching_) return;
  watching_ = false;
  // The application object may be gone before this one.
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeNativeEventFilter(this);
}

}  // namespace tessmo
