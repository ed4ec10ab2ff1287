/*
 * Turns the failures of readers and writers into exceptions with a message for the user. Unknown
 * output names, unreadable pictures and refused encodings each get their own exception type.
 * Decode faults and unsupported kinds both pass through RaiseUndecodablePicture, so they share its
 * wording and differ in the reason.
 */
#include "formats/format_error.h"

#include "picture/graphic_error.h"

namespace tessmo {

namespace {
constexpr const char* kWritable = "bmp, png, tif, tiff, webp, jpg, jpeg";
}

void RaiseUnknownOutputExtension(const std::string& extension) {
  // The dot is added here, so `extension` comes without one: "xyz" is shown as '.xyz'.
  throw EUnknownTileFormat("no tile format for the extension '." + extension + "' (known: " + kWritable + ")");
}

void RaiseUnknownFormatName(const std::string& name) {
  throw EUnknownTileFormat("unknown format '" + name + "' (known: " + kWritable + ")");
}

void RaiseUnrecognisedPicture(const std::string& name) {
  throw EInvalidGraphic("ファイル " + name + " の画像形式は認識できません");
}

void RaiseUndecodablePicture(const std::string& name, const std::string& reason) {
  throw EInvalidGraphic("ファイル " + name + " の画像が不正です (" + reason + ")");
}

void RaiseDecodeFault(const std::string& name, DecodeFault fault) {
  // The first two cases cannot fall through, as the call is [[noreturn]]. kDamaged leaves the
  // switch for the last line, so each path throws.
  switch (fault) {
    case DecodeFault::kEndsEarly: RaiseUndecodablePicture(name, "画像の途中でファイルが終わっています");
    case DecodeFault::kBadHeader: RaiseUndecodablePicture(name, "ヘッダーが壊れています");
    case DecodeFault::kDamaged: break;
  }
  RaiseUndecodablePicture(name, "画像データが壊れています");
}

void RaiseUnsupportedKind(const std::string& name, const std::string& kind) {
  RaiseUndecodablePicture(name, kind + " には対応していません");
}

void RaiseEncodeFailure(const std::string& format, const std::string& reason) {
  throw Exception("タイルを " + format + " 形式で書けません (" + reason + ")");
}

}  // namespace tessmo
