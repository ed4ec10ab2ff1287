#pragma once

#include <string>

#include "fileout/file_error.h"

namespace tessmo {

// The failure codes a file error can carry; any other code is reported by number.
// Never raised here: a missing file or folder on creation is an invalid name (3);
// kept so the code reads its own text.
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFileName = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
// Never raised: Linux paths have no drives; kept so the code reads its own text.
inline constexpr int kInvalidDrive = 15;
// Never raised: the writer does not read; kept so the code reads its own text.
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
// Never raised: no input is parsed through this error; kept so the code reads its own text.
inline constexpr int kNotANumber = 106;

// A failed file operation: its code and the message the code chooses.
class EInOutError : public EFileError {
 public:
  explicit EInOutError(int code, std::string specific = {});

  int Code() const noexcept { return code_; }

  static std::string MessageFor(int code);

 private:
  int code_;
};

}  // namespace tessmo
