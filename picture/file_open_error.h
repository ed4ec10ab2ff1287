#pragma once

#include <string>

#include "tile/exception.h"

namespace tessmo {

// A picture file that is missing, unreadable or not a regular file.
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void RaiseCannotOpen(const std::string& file_name);

}  // namespace tessmo
