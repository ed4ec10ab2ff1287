#pragma once

#include <string>

#include "tile/exception.h"

namespace tessmo {

// An output name or format name that no writer stands behind; a usage error,
// found before any picture is read.
class EUnknownTileFormat : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void RaiseUnknownOutputExtension(const std::string& extension);
[[noreturn]] void RaiseUnknownFormatName(const std::string& name);
// No reader recognises the content of `name`.
[[noreturn]] void RaiseUnrecognisedPicture(const std::string& name);
// A reader recognised the content but could not decode it; `reason` says why.
[[noreturn]] void RaiseUndecodablePicture(const std::string& name, const std::string& reason);

// What a decoder found wrong with a picture it recognised, said to the user
// as the reason of RaiseUndecodablePicture.
enum class DecodeFault {
  kEndsEarly,  // the data stops before the last pixel
  kDamaged,    // the data is there but does not decode as the format says
  kBadHeader,  // the header states a picture that cannot be
};
[[noreturn]] void RaiseDecodeFault(const std::string& name, DecodeFault fault);
// A valid file of a kind no reader here takes; `kind` names it ("CMYK PSD").
[[noreturn]] void RaiseUnsupportedKind(const std::string& name, const std::string& kind);
// The encoder for `format` refused the tile.
[[noreturn]] void RaiseEncodeFailure(const std::string& format, const std::string& reason);

}  // namespace tessmo
