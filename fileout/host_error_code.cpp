#include "fileout/host_error_code.h"

#include <cerrno>

#include "fileout/in_out_error.h"

namespace tessmo {

int InOutCodeFromErrno(int host_errno) noexcept {
  switch (host_errno) {
    // ENOENT on creation means a folder of the path is missing, not the file.
    case ENOENT:
    case ENOTDIR:
    case EINVAL:
    case ENAMETOOLONG:
    case ELOOP:
      return kInvalidFileName;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    default:
      return host_errno;
  }
}

void RaiseHostError(int host_errno) { throw EInOutError(InOutCodeFromErrno(host_errno)); }

}  // namespace tessmo
