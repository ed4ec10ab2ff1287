#pragma once

class QWidget;

namespace tessmo {

// The hourglass over a window for as long as this lives; the default cursor
// comes back also when an error ends the work early.
class WaitCursor {
 public:
  explicit WaitCursor(QWidget* window);
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  QWidget* window_;
};

}  // namespace tessmo
