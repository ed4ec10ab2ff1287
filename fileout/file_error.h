#pragma once

#include <string>
#include <utility>

#include "tile/exception.h"

namespace tessmo {

// A failure on a named file. Message() is the window's text, one for many
// causes; Specific() is what tessmo-tile and tessmo-view say: the file's name
// and the system's reason, where one is known.
class EFileError : public Exception {
 public:
  explicit EFileError(std::string message, std::string specific = {})
      : Exception(std::move(message)), specific_(std::move(specific)) {}

  const std::string& Specific() const noexcept { return specific_.empty() ? Message() : specific_; }

 private:
  std::string specific_;
};

}  // namespace tessmo
