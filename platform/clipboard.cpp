/*
 * Hands an image to Qt's clipboard, which needs a QGuiApplication to exist first.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tessmo {

void AssignToClipboard(const QImage& bitmap) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setImage(bitmap);
}

}  // namespace tessmo
