/*
 * Reacts to the Hide event of a popup window by marking what it covered in the other visible
 * windows, and lets the event go on to its receiver.
 */
#include "platform/detail/closed_popup_repaint.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace tessmo {

bool ClosedPopupRepaint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
  auto* popup = static_cast<QWidget*>(watched);
  if (!popup->isWindow() || popup->windowType() != Qt::Popup) return false;
  const QRect uncovered = popup->frameGeometry();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window == popup || !window->isVisible()) continue;
    // The frame is in screen coordinates: a popup at x 300 over a window whose contents start at
    // 200 begins at 100 there, then is clipped to the window.
    const QRect on_window = QRect(window->mapFromGlobal(uncovered.topLeft()), uncovered.size()) & window->rect();
    if (!on_window.isEmpty()) window->update(on_window);
  }
  return false;
}

}  // namespace tessmo
