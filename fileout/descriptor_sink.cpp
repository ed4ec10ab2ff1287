#include "fileout/descriptor_sink.h"

#include <unistd.h>

#include <cerrno>

#include "fileout/host_error_code.h"
#include "fileout/in_out_error.h"

namespace tessmo {

void DescriptorSink::Write(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t stored = ::write(fd_, bytes, count);
    if (stored < 0 && errno == EINTR) continue;
    if (stored < 0) RaiseHostError(errno);
    // A pipe takes what fits and then more; a file that takes nothing is full.
    if (stored == 0) throw EInOutError(kDiskFull);
    bytes += stored;
    count -= static_cast<std::size_t>(stored);
  }
}

}  // namespace tessmo
