#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tessmo::test {

// This process's mounts from here on are its own (and its children's), so
// what a test mounts goes away with it. Needs root.
inline bool EnterPrivateMounts() {
  return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A small tmpfs (a real full disk, or no inode left), mounted among this
// process's private mounts; child processes see it too. Needs root.
class PrivateTmpfs {
 public:
  // `options` as mount(8) takes them: "size=64k", "nr_inodes=8".
  PrivateTmpfs(const std::filesystem::path& at, const std::string& options) : at_(at) {
    if (!EnterPrivateMounts()) return;
    std::filesystem::create_directories(at_);
    mounted_ = ::mount("tessmo-test", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~PrivateTmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  PrivateTmpfs(const PrivateTmpfs&) = delete;
  PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

  bool Ok() const { return mounted_; }
  const std::filesystem::path& Path() const { return at_; }

  // Takes every byte still free with one file.
  void FillSpace() const {
    const int fd = ::open((at_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::vector<char> zeros(4096, 0);
    while (fd >= 0 && ::write(fd, zeros.data(), zeros.size()) > 0) {
    }
    ::close(fd);
  }

  // Takes every inode still free with empty files.
  void FillInodes() const {
    for (int i = 0;; ++i) {
      const int fd = ::open((at_ / ("inode-" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return;
      ::close(fd);
    }
  }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

}  // namespace tessmo::test
