#pragma once

#include <string>

#include "tile/exception.h"

namespace tessmo {

// The failure codes a file error can carry; any other code is reported by number.
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFileName = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kNotANumber = 106;

// A failed file operation: its code and the message the code chooses.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);

  int Code() const noexcept { return code_; }

  static std::string MessageFor(int code);

 private:
  int code_;
};

}  // namespace tessmo
