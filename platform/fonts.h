#pragma once

#include <QFont>

namespace tessmo {

inline constexpr const char* kWindowFaceName = "ＭＳ ゴシック";
inline constexpr const char* kGaugeFaceName = "ＭＳ 明朝";
inline constexpr int kFontPixelSize = 13;

// Lets the two Japanese face names find a real face on Linux: IPA first
// (fonts-ipafont), then Noto CJK.
void InstallFontSubstitutes();

// The window's font: kWindowFaceName, 13 pixels, regular.
QFont WindowFont();

}  // namespace tessmo
