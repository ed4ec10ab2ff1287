#pragma once

namespace tessmo {

// The faces the window's design names, and the one text size it uses;
// platform/fonts.cpp gives the faces substitutes that Linux has.
inline constexpr const char* kWindowFaceName = "ＭＳ ゴシック";
inline constexpr const char* kGaugeFaceName = "ＭＳ 明朝";
inline constexpr int kFontPixelSize = 13;

}  // namespace tessmo
