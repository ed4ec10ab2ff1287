/*
 * Keeps the texts and throws of picture faults in one place, so loaders only state a condition or
 * name the fault. The two size checks are separate: one limits each side, the other the product of
 * both.
 */
#include "picture/graphic_error.h"

#include <string>

namespace tessmo {

void RaiseInvalidBitmap() { throw EInvalidGraphic("ビットマップイメージが不正です"); }

void RequireValidBitmap(bool condition) {
  if (!condition) RaiseInvalidBitmap();
}

void RaiseInvalidIcon() { throw EInvalidGraphic("アイコンイメージが不正です"); }

void RaiseInvalidMetafile() { throw EInvalidGraphic("メタファイルが不正です"); }

void RaiseUnknownExtension(const std::string& extension) {
  throw EInvalidGraphic("拡張子 ." + extension + " の画像形式は処理できません");
}

void RaiseNotABitmap() { throw EInvalidGraphicOperation("ビットマップを持っている時のみイメージの変更が可能です"); }

namespace {

[[noreturn]] void RaiseTooLarge(long long width, long long height, const std::string& limit) {
  throw EPictureTooLarge("画像の大きさ " + std::to_string(width) + " x " + std::to_string(height) + " は処理できません (" +
                         limit + ")");
}

}  // namespace

void CheckPictureSides(long long width, long long height) {
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    RaiseTooLarge(width, height, "幅と高さは " + std::to_string(kMaxPictureSide) + " まで");
  }
}

// A size can pass CheckPictureSides and still fail here: 20000 x 20000 is 400000000 pixels, above
// the limit of 268435456.
void CheckDecodablePixels(long long width, long long height) {
  if (width * height > kMaxDecodedPixels) RaiseTooLarge(width, height, "画素数は " + std::to_string(kMaxDecodedPixels) + " まで");
}

}  // namespace tessmo
