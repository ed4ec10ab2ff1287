#pragma once

#include <string>

#include "fileout/file_error.h"

namespace tessmo {

// A picture file that is missing, unreadable or not a regular file. Its
// message is the window's one for every cause; Specific() gives the cause.
class EFOpenError : public EFileError {
 public:
  using EFileError::EFileError;
};

// `reason`, where given, is the cause beside the file's name in Specific():
// the system's error text, or what kind of file it is instead of a regular one.
[[noreturn]] void RaiseCannotOpen(const std::string& file_name, const std::string& reason = {});

}  // namespace tessmo
