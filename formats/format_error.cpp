#include "formats/format_error.h"

#include "picture/graphic_error.h"

namespace tessmo {

namespace {
constexpr const char* kWritable = "bmp, png, tif, tiff, webp, jpg, jpeg";
}

void RaiseUnknownOutputExtension(const std::string& extension) {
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

void RaiseEncodeFailure(const std::string& format, const std::string& reason) {
  throw Exception("タイルを " + format + " 形式で書けません (" + reason + ")");
}

}  // namespace tessmo
