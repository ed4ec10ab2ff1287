#pragma once

#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace tessmo {

// Keeps a top-level window's outer rectangle, frame and title bar included,
// at `outer` from the start. Until a window manager frames the window its
// client area takes the whole rectangle; when the manager first publishes the
// frame's extents (_NET_FRAME_EXTENTS) the window is fitted inside them, once:
// whatever the user does to the window afterwards stays. Off X11 the fit is
// made at the first show, with the frame the platform reports.
class OuterFrame : public QObject, public QAbstractNativeEventFilter {
 public:
  OuterFrame(QWidget* window, QRect outer);
  ~OuterFrame() override;

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitInside(QMargins frame);
  void StopWatching();

  QWidget* window_;
  QRect outer_;
  std::uint32_t extents_atom_ = 0;
  bool watching_ = false;
};

}  // namespace tessmo
