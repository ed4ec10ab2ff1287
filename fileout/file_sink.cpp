#include "fileout/file_sink.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "fileout/detail/writeback_starter.h"
#include "fileout/host_error_code.h"
#include "fileout/in_out_error.h"

namespace tessmo {

namespace {

// Several of the longest rows (32767 pixels) at once; far fewer system calls
// than rows for any picture.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr int kClosed = -1;
// Large enough that a small file never starts the writeback's thread.
constexpr std::uint64_t kWritebackStep = 4 * 1024 * 1024;

bool IsRegular(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool FitsSizeLimit(std::uint64_t end) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  return limit.rlim_cur == RLIM_INFINITY || end <= limit.rlim_cur;
}

FileSink::FileSink(const std::string& file_name) {
  // O_TRUNC only takes effect once the open has succeeded, so a failed
  // creation leaves an existing file as it was.
  fd_ = ::open(file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kCreatedMode);
  if (fd_ < 0) RaiseHostError(errno);
  regular_ = IsRegular(fd_);
  buffer_.reserve(kBufferSize);
}

FileSink::FileSink(int fd) : fd_(fd), regular_(IsRegular(fd)) {
  try {
    buffer_.reserve(kBufferSize);
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

FileSink::~FileSink() {
  writeback_.reset();
  if (fd_ != kClosed) ::close(fd_);
}

void FileSink::Write(const std::uint8_t* bytes, std::size_t count) {
  if (buffer_.size() + count > kBufferSize) Flush(false);
  // As many bytes as the buffer holds gain nothing from a copy into it.
  if (count >= kBufferSize) return Store(bytes, count);
  buffer_.insert(buffer_.end(), bytes, bytes + count);
}

void FileSink::Close() {
  Flush(false);
  writeback_.reset();
  const int fd = fd_;
  fd_ = kClosed;
  if (::close(fd) != 0) RaiseHostError(errno);
}

void FileSink::Flush(bool sync) {
  Store(buffer_.data(), buffer_.size());
  buffer_.clear();
  if (sync && ::fsync(fd_) != 0) RaiseHostError(errno);
}

void FileSink::Store(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  ssize_t stored;
  do {
    stored = ::write(fd_, bytes, count);
  } while (stored < 0 && errno == EINTR);
  if (stored < 0) RaiseHostError(errno);
  // A short write is a full disk (or a file-size limit): the bytes that fit
  // stay, and asking again would only fail, or raise SIGXFSZ.
  if (static_cast<std::size_t>(stored) < count) throw EInOutError(kDiskFull);
  stored_ += count;
  if (regular_ && stored_ - handed_ >= kWritebackStep) StartWriteback();
}

bool FileSink::BeginPlacedWrites(std::uint64_t end) {
  if (!regular_ || !FitsSizeLimit(end)) return false;
  Flush(false);
  return true;
}

void FileSink::WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  StoreAt(offset, bytes, count);
  placed_ += count;
  // The ranges come in no order; the first few megabytes are left to the system.
  if (regular_ && placed_ >= kWritebackStep && HasWriteback()) writeback_->StoredRange(offset, count);
}

void FileSink::StoreAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  ssize_t stored;
  do {
    stored = ::pwrite(fd_, bytes, count, static_cast<off_t>(offset));
  } while (stored < 0 && errno == EINTR);
  if (stored < 0) RaiseHostError(errno);
  // A full disk, as Store has it.
  if (static_cast<std::size_t>(stored) < count) throw EInOutError(kDiskFull);
}

void FileSink::StartWriteback() {
  if (!HasWriteback()) return;
  writeback_->Stored(stored_);
  handed_ = stored_;
}

bool FileSink::HasWriteback() {
  if (writeback_) return true;
  auto starter = std::make_unique<WritebackStarter>(fd_);
  if (!starter->Running()) {
    regular_ = false;  // no thread to be had: the system writes back alone
    return false;
  }
  writeback_ = std::move(starter);
  return true;
}

}  // namespace tessmo
