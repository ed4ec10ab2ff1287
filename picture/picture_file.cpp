#include "picture/picture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "picture/file_open_error.h"

namespace tessmo {

namespace {

// What a file is instead of a regular file.
std::string KindReason(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISCHR(mode)) return "is a character device, not a regular file";
  if (S_ISBLK(mode)) return "is a block device, not a regular file";
  if (S_ISFIFO(mode)) return "is a FIFO, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "is not a regular file";
}

// A missing file is what the plain message says; a socket or a device
// without a driver, which cannot be opened at all, is named for its kind;
// every other failure has the system's words (no permission, a loop of links).
std::string OpenFailureReason(const std::string& file_name, int host_errno) {
  if (host_errno == ENOENT || host_errno == ENOTDIR) return {};
  struct stat status {};
  if (host_errno == ENXIO && ::stat(file_name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return KindReason(status.st_mode);
  }
  return std::strerror(host_errno);
}

}  // namespace

PictureFile::PictureFile(const std::string& file_name) : name_(file_name) {
  // Without O_NONBLOCK a FIFO's open waits for a writer, for ever if none comes;
  // reads of a regular file ignore the flag.
  fd_ = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) RaiseCannotOpen(name_, OpenFailureReason(name_, errno));
  struct stat status {};
  const bool stated = ::fstat(fd_, &status) == 0;
  // A folder, a FIFO or a device opens but is no picture file.
  if (!stated || !S_ISREG(status.st_mode)) {
    const std::string reason = stated ? KindReason(status.st_mode) : std::strerror(errno);
    ::close(fd_);
    RaiseCannotOpen(name_, reason);
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
}

PictureFile::~PictureFile() { ::close(fd_); }

QByteArray PictureFile::ReadPrefix(std::uint64_t count) const {
  const auto wanted = static_cast<qsizetype>(std::min(count, size_));
  QByteArray bytes(wanted, Qt::Uninitialized);
  ReadAt(0, static_cast<std::uint64_t>(wanted), reinterpret_cast<std::uint8_t*>(bytes.data()));
  return bytes;
}

void PictureFile::ReadAt(std::uint64_t offset, std::uint64_t count, std::uint8_t* into) const {
  std::uint64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, into + done, static_cast<size_t>(count - done), static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Shrunk or failing under us: what was promised cannot be read.
    if (got <= 0) RaiseCannotOpen(name_);
    done += static_cast<std::uint64_t>(got);
  }
}

}  // namespace tessmo
