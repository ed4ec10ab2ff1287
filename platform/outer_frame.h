#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace tessmo {

// Keeps a top-level window's outer rectangle, frame and title bar included,
// where it was asked to be. The frame's size is known only once the window
// system has framed the window, so the fit is redone when it changes.
class OuterFrame : public QObject {
 public:
  OuterFrame(QWidget* window, QRect outer);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit();

  QWidget* window_;
  QRect outer_;
  QMargins fitted_for_{-1, -1, -1, -1};
};

}  // namespace tessmo
