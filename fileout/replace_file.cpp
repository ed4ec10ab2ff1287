#include "fileout/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "fileout/file_sink.h"
#include "fileout/host_error_code.h"

namespace tessmo {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxLinks = 40;  // the kernel's own limit for one path
constexpr int kTempAttempts = 100;
constexpr std::size_t kSuffixLength = 6;
constexpr std::size_t kNameMax = NAME_MAX;
constexpr mode_t kOrdinaryMode = 0666;  // narrowed by the umask
constexpr mode_t kPrivateMode = 0600;   // until it has the target's bits
constexpr mode_t kPermissionBits = 07777;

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

// ".NAME.XXXXXX", NAME cut so that the whole stays a valid name.
fs::path TempPathFor(const fs::path& target) {
  const std::string name = target.filename().string();
  const std::size_t room = kNameMax - 2 - kSuffixLength;
  return target.parent_path() / ("." + name.substr(0, room) + "." + Suffix());
}

// -1 with errno set when the folder takes no new file.
int CreateTemp(const fs::path& target, mode_t mode, fs::path& temp) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp = TempPathFor(target);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Best effort: a process that may not give the file away keeps it, and the
// bits then still never exceed the private mode's.
void TakeOwnerAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  (void)::fchmod(fd, old.st_mode & kPermissionBits);
}

// No sync here: there is no rename to wait for, and devices and pipes refuse it.
void WriteInPlace(const std::string& file_name, const std::function<void(ByteSink&)>& write) {
  FileSink sink(file_name);
  write(sink);
  sink.Close();
}

}  // namespace

void ReplaceFile(const std::string& file_name, const std::function<void(ByteSink&)>& write, ReplaceSync sync) {
  const fs::path target = FollowLinks(file_name);
  const std::string base = target.filename().string();
  if (base.empty() || base == "." || base == "..") return WriteInPlace(file_name, write);

  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) RaiseHostError(errno);
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(file_name, write);
  // A file the process may not write stays as it is, though its folder would
  // let a new one take its name.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) RaiseHostError(errno);

  fs::path temp;
  const int fd = CreateTemp(target, exists ? kPrivateMode : kOrdinaryMode, temp);
  if (fd < 0) {
    const int error = errno;
    if (exists && (error == EACCES || error == EPERM)) return WriteInPlace(target.string(), write);
    RaiseHostError(error);
  }
  try {
    FileSink sink(fd);
    write(sink);
    if (exists) TakeOwnerAndMode(fd, old);
    sink.Flush(sync == ReplaceSync::kBeforeRename);
    sink.Close();
    if (::rename(temp.c_str(), target.c_str()) != 0) RaiseHostError(errno);
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace tessmo
