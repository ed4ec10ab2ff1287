#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/file_bytes.h"

namespace tessmo::test {

constexpr uid_t kUnusedUid = 65534;  // nobody: a user with no other process
constexpr gid_t kUnusedGid = 65534;

// In a child process, just before the work that must meet the permission
// checks: where the tests run as root, which passes them all, the child
// becomes the unused user. False when it cannot.
inline bool BecomeUnprivileged() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kUnusedGid) == 0 && ::setuid(kUnusedUid) == 0;
}

// A folder in which a process that called BecomeUnprivileged may rewrite the
// files Put makes but may make no new file: root's own folder where the
// tests run as root, else one without write permission once locked. The
// folders above it must let that user through.
class RefusingFolder {
 public:
  explicit RefusingFolder(const std::filesystem::path& path) : path_(path) {
    std::filesystem::create_directories(path_);
    ::chmod(path_.c_str(), 0755);
  }
  ~RefusingFolder() { ::chmod(path_.c_str(), 0755); }
  RefusingFolder(const RefusingFolder&) = delete;
  RefusingFolder& operator=(const RefusingFolder&) = delete;

  // A file the unprivileged writer may write.
  std::filesystem::path Put(const std::string& name, const Bytes& bytes, mode_t mode = 0644) const {
    const std::filesystem::path file = path_ / name;
    WriteFileBytes(file, bytes);
    ::chmod(file.c_str(), mode);
    if (::geteuid() == 0 && ::chown(file.c_str(), kUnusedUid, kUnusedGid) != 0) {
      throw std::system_error(errno, std::generic_category(), "chown " + file.string());
    }
    return file;
  }

  // From here on no new file may be made in it (by the writer).
  void Lock() const {
    if (::geteuid() != 0) ::chmod(path_.c_str(), 0555);
  }

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tessmo::test
