#include "picture/file_open_error.h"

namespace tessmo {

void RaiseCannotOpen(const std::string& file_name) { throw EFOpenError("ファイル " + file_name + " は開けません"); }

}  // namespace tessmo
