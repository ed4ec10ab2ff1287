/*
 * Sets and unsets a window's cursor; the window must outlive the object.
 */
#include "platform/wait_cursor.h"

#include <QCursor>
#include <QWidget>

namespace tessmo {

WaitCursor::WaitCursor(QWidget* window) : window_(window) { window_->setCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { window_->unsetCursor(); }

}  // namespace tessmo
