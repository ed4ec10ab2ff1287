#pragma once

#include <string>

#include "tile/exception.h"

namespace tessmo {

// A file whose content is not a valid picture of the kind its extension names,
// or an extension that names no kind at all.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// A picture whose width or height does not fit the 16-bit sizes the window and
// the engine work with. Refused as a whole, never wrapped.
class EPictureTooLarge : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};

// The pixels of a picture that is not a bitmap (an icon, a metafile) were asked for.
class EInvalidGraphicOperation : public Exception {
 public:
  using Exception::Exception;
};

// The largest width or height a picture may have.
inline constexpr int kMaxPictureSide = 32767;

// Every fault of a picture's content is raised through these, so each message
// exists once.
[[noreturn]] void RaiseInvalidBitmap();
// RaiseInvalidBitmap unless `condition` holds: the BMP checks as what must be true.
void RequireValidBitmap(bool condition);
[[noreturn]] void RaiseInvalidIcon();
[[noreturn]] void RaiseInvalidMetafile();
[[noreturn]] void RaiseUnknownExtension(const std::string& extension);
[[noreturn]] void RaiseNotABitmap();
// Raises EPictureTooLarge when either side exceeds kMaxPictureSide.
void CheckPictureSides(long long width, long long height);
// Qt's BMP decoder takes at most this many pixels (16384 x 16384), fewer than
// 16-bit sides allow.
inline constexpr long long kMaxDecodedPixels = 16384LL * 16384;
// Raises EPictureTooLarge for a bitmap of more pixels than can be decoded.
void CheckDecodablePixels(long long width, long long height);

}  // namespace tessmo
