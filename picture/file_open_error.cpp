#include "picture/file_open_error.h"

namespace tessmo {

void RaiseCannotOpen(const std::string& fileName) { throw EFOpenError("ファイル " + fileName + " は開けません"); }

}  // namespace tessmo
