#pragma once

#include <QFont>

#include "controls/typefaces.h"

namespace tessmo {


// Lets the two Japanese face names find a real face on Linux: IPA first
// (fonts-ipafont), then Noto CJK.
void InstallFontSubstitutes();

// The window's font: kWindowFaceName, 13 pixels, regular.
QFont WindowFont();

}  // namespace tessmo
