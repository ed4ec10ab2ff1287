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
// A reader recognised the content but could not decode it; `reason` is its own word.
[[noreturn]] void RaiseUndecodablePicture(const std::string& name, const std::string& reason);
// The encoder for `format` refused the tile.
[[noreturn]] void RaiseEncodeFailure(const std::string& format, const std::string& reason);

}  // namespace tessmo
