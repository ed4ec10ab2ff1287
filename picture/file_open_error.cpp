/*
 * Throws EFOpenError, leaving its second text empty when no reason is given.
 */
#include "picture/file_open_error.h"

namespace tessmo {

void RaiseCannotOpen(const std::string& file_name, const std::string& reason) {
  throw EFOpenError("ファイル " + file_name + " は開けません", reason.empty() ? "" : file_name + ": " + reason);
}

}  // namespace tessmo
