#include "fileout/replace_file.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fileout/host_error_code.h"
#include "fileout/in_out_error.h"

namespace tessmo {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinks = 40;  // the kernel's own limit for one path
constexpr int kTempAttempts = 100;
constexpr std::size_t kSuffixLength = 6;
constexpr std::size_t kNameMax = NAME_MAX;
// What the name of a file left by a killed run says it is.
constexpr const char* kTempMark = ".tessmo-unfinished-";
constexpr mode_t kPrivateMode = 0600;   // until it has the target's bits
constexpr mode_t kPermissionBits = 07777;
constexpr std::uint64_t kStatBlockBytes = 512;  // st_blocks counts these

// The path a chain of symbolic links ends at; a dangling link ends at the
// name it points to, which a new file then takes, as an open would.
fs::path FollowLinks(fs::path path) {
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::error_code error;
    const fs::path next = fs::read_symlink(path, error);
    if (error) return path;  // the open that follows reports it
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  RaiseHostError(ELOOP);
}

std::uint64_t Mix(std::uint64_t z) {  // splitmix64's finaliser
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Random enough that another process's name collides rarely; a collision only
// costs another try, since the file is created exclusively. Opens nothing, so
// it works when no descriptor is left.
std::string Suffix() {
  static std::atomic<std::uint64_t> counter{0};
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::uint64_t bits = Mix(now ^ (static_cast<std::uint64_t>(::getpid()) << 32) ^ Mix(counter.fetch_add(1)));
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i, bits /= sizeof kAlphabet - 1)
    suffix += kAlphabet[bits % (sizeof kAlphabet - 1)];
  return suffix;
}

// ".NAME.tessmo-unfinished-XXXXXX", NAME cut so that the whole stays a valid name.
std::string TempPathFor(const fs::path& target) {
  const std::string name = target.filename().string();
  const std::size_t room = kNameMax - 1 - std::strlen(kTempMark) - kSuffixLength;
  std::string temp_name(1, '.');
  temp_name.append(name, 0, room).append(kTempMark).append(Suffix());
  return (target.parent_path() / temp_name).string();
}

// Only a folder that refuses new files leads to rewriting the old one; any
// other failure (no inode left, no descriptor) leaves it alone.
bool FolderRefuses(int host_errno) { return host_errno == EACCES || host_errno == EPERM || host_errno == EROFS; }

// Best effort: a process that may not give the file away keeps it, and the
// bits then still never exceed the private mode's.
void TakeOwnerAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The file stays the process's own, its bits still no wider than the old file's.
  }
  (void)::fchmod(fd, old.st_mode & kPermissionBits);
}

// Where the file system cannot reserve, the free space says in advance
// whether the bytes the file does not hold yet fit; the blocks it holds are
// overwritten. Conservative for root, whose reserved blocks are not counted.
bool FitsFreeSpace(int fd, std::uint64_t size) {
  struct stat info {};
  struct statvfs disk {};
  if (::fstat(fd, &info) != 0 || ::fstatvfs(fd, &disk) != 0) RaiseHostError(errno);
  const std::uint64_t held = static_cast<std::uint64_t>(info.st_blocks) * kStatBlockBytes;
  if (size <= held) return true;
  return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize >= size - held;
}

// Gives back what a reservation took beyond `size` bytes; the bytes stay
// whether it succeeds or not, so a failure has nothing to report.
void GiveBackBeyond(int fd, off_t size) {
  const int failed = ::ftruncate(fd, size);
  (void)failed;
}

// Makes sure that `size` bytes can be written over the open file without a
// full disk or the size limit stopping them, before the file changes.
void ReserveRoom(int fd, std::uint64_t size) {
  if (!FitsSizeLimit(size)) throw EInOutError(kDiskFull);
  if (size == 0) return;
  int result;
  do {
    result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return;
  const int error = errno;
  if (error == EOPNOTSUPP || error == ENOSYS) {
    if (!FitsFreeSpace(fd, size)) throw EInOutError(kDiskFull);
    return;
  }
  // A partial reservation is given back.
  struct stat info {};
  if (::fstat(fd, &info) == 0) GiveBackBeyond(fd, info.st_size);
  RaiseHostError(error);
}

[[noreturn]] void RaiseIsDirectory(const std::string& file_name) {
  throw EInOutError(InOutCodeFromErrno(EISDIR), file_name + ": " + std::strerror(EISDIR));
}

}  // namespace

FileReplacement::FileReplacement(const std::string& file_name, std::uint64_t size, ReplaceSync sync)
    : size_(size), sync_(sync) {
  const fs::path target = FollowLinks(file_name);
  target_ = target.string();
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) RaiseHostError(errno);
  if (exists && S_ISDIR(old.st_mode)) RaiseIsDirectory(file_name);
  const std::string base = target.filename().string();
  if (base.empty() || base == "." || base == ".." || (exists && !S_ISREG(old.st_mode))) {
    way_ = Way::kAsItIs;
    sink_ = std::make_unique<FileSink>(file_name);
    return;
  }
  if (exists) {
    // A file the process may not write stays as it is, though its folder
    // would let a new one take its name.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) RaiseHostError(errno);
    old_ = old;
  }
  MakeTemporary(target_);
}

void FileReplacement::MakeTemporary(const std::string& target) {
  const mode_t mode = old_ ? kPrivateMode : FileSink::kCreatedMode;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    const std::string temp = TempPathFor(target);
    entry_.emplace(temp);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      temp_ = temp;
      sink_ = std::make_unique<FileSink>(fd);
      return;
    }
    const int error = errno;
    entry_.reset();
    if (error == EEXIST) continue;
    if (old_ && FolderRefuses(error)) return OpenForRewrite(target);
    RaiseHostError(error);
  }
  RaiseHostError(EEXIST);
}

void FileReplacement::OpenForRewrite(const std::string& target) {
  way_ = Way::kRewrite;
  // No O_TRUNC: the old bytes stay until the new ones are sure to fit.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) RaiseHostError(errno);
  try {
    ReserveRoom(fd, size_);
  } catch (...) {
    ::close(fd);
    throw;
  }
  sink_ = std::make_unique<FileSink>(fd);
}

FileReplacement::~FileReplacement() {
  // An old file no byte was written to gives back what was reserved.
  if (way_ == Way::kRewrite && sink_ && !hold_) GiveBackBeyond(sink_->Descriptor(), old_->st_size);
  sink_.reset();  // closes unchecked
  if (!temp_.empty()) ::unlink(temp_.c_str());
  entry_.reset();
  hold_.reset();  // a signal that waited ends the process now
}

ByteSink& FileReplacement::Sink() {
  if (way_ == Way::kRewrite && !hold_) hold_.emplace();
  return *sink_;
}

void FileReplacement::Commit() {
  switch (way_) {
    case Way::kNewFile:
      if (old_) TakeOwnerAndMode(sink_->Descriptor(), *old_);
      sink_->Flush(sync_ == ReplaceSync::kBeforeRename);
      sink_->Close();
      if (::rename(temp_.c_str(), target_.c_str()) != 0) RaiseHostError(errno);
      temp_.clear();
      entry_.reset();
      break;
    case Way::kRewrite:
      // No sync: there is no rename to order the bytes before.
      sink_->Flush(false);
      if (::ftruncate(sink_->Descriptor(), static_cast<off_t>(size_)) != 0) RaiseHostError(errno);
      sink_->Close();
      hold_.reset();
      break;
    case Way::kAsItIs:
      // Devices and pipes refuse a sync, and there is no rename to wait for.
      sink_->Close();
      break;
  }
}

void ReplaceFile(const std::string& file_name, std::uint64_t size, const std::function<void(ByteSink&)>& write,
                 ReplaceSync sync) {
  FileReplacement file(file_name, size, sync);
  write(file.Sink());
  file.Commit();
}

}  // namespace tessmo
