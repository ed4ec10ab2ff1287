/*
 * Registers substitutes for two font names and builds the window font from one of those names, so
 * a missing face is resolved through Qt's substitution table.
 */
#include "platform/fonts.h"

#include <QStringList>

namespace tessmo {

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(QString::fromUtf8(kWindowFaceName),
                             {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP")});
  QFont::insertSubstitutions(QString::fromUtf8(kGaugeFaceName),
                             {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")});
}

QFont WindowFont() {
  QFont font(QString::fromUtf8(kWindowFaceName));
  // Unlike a point size, a pixel size does not change with the screen's resolution.
  font.setPixelSize(kFontPixelSize);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  return font;
}

}  // namespace tessmo
