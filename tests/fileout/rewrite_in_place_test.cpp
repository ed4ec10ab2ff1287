// A writable file in a folder that takes no new file is rewritten in place.
// What can be foreseen (a full disk, a file-size limit) must refuse before
// the first byte of the old file changes; the rest writes it whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "fileout/in_out_error.h"
#include "tests/fileout/rewrite_in_child.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/limit_guard.h"
#include "tests/support/private_tmpfs.h"
#include "tests/support/refusing_folder.h"
#include "tests/support/temp_folder.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ChildEnd;
using test::NamesIn;
using test::ReadFileBytes;

// A shell command whose outcome the test reads from the files, not from its
// status (a fill that stops at a full disk, an unmount on the way out).
void RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  (void)status;
}

ino_t InodeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Rewrites `target` with `bytes` in a child that may make no file in its
// folder, after `prepare` (limits, signals); exits 0 on success, else with
// the file error's code.
ChildEnd RewriteInChild(const fs::path& target, const Bytes& bytes, const std::function<void()>& prepare) {
  return test::RunInChild([&] {
    prepare();
    return test::RewriteInPlace(target, bytes.size(), [&](ByteSink& sink) { sink.Write(bytes.data(), bytes.size()); });
  });
}

// A TempFolder the unused user may pass through.
struct OpenTempFolder : test::TempFolder {
  OpenTempFolder() { ::chmod(Path().c_str(), 0755); }
};

// The old file's size against the new one's: the new bytes exactly, the old
// file's tail cut off after the last write, on the old file's inode.
struct SizesCase {
  std::string name;
  std::size_t old_size;
  std::size_t new_size;
};

std::ostream& operator<<(std::ostream& os, const SizesCase& c) { return os << c.old_size << " -> " << c.new_size << " bytes"; }

using RewriteInPlace = testing::TestWithParam<SizesCase>;

TEST_P(RewriteInPlace, LeavesExactlyTheNewBytesOnTheSameFile) {
  const SizesCase& c = GetParam();
  OpenTempFolder folder;
  const test::RefusingFolder locked(folder / "locked");
  const fs::path target = locked.Put("tile.bmp", test::PatternBytes(c.old_size, 1));
  const ino_t inode = InodeOf(target);
  locked.Lock();
  const Bytes fresh = test::PatternBytes(c.new_size, 2);
  EXPECT_EQ(RewriteInChild(target, fresh, [] {}), ChildEnd::Exit(0));
  EXPECT_EQ(ReadFileBytes(target), fresh);
  EXPECT_EQ(InodeOf(target), inode);
  EXPECT_EQ(NamesIn(locked.Path()), std::set<std::string>{"tile.bmp"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, RewriteInPlace, testing::Values(
    SizesCase{"Shorter",     5000,         1200},
    SizesCase{"Longer",      1000,   600 * 1024},
    SizesCase{"SameSize",    4096,         4096},
    SizesCase{"Empty",       3000,            0}
), test::CaseName());
// clang-format on

// A new name in such a folder still fails as it always did.
TEST(RewriteInPlace, NewFileInTheFolderIsRefused) {
  OpenTempFolder folder;
  const test::RefusingFolder locked(folder / "locked");
  locked.Lock();
  EXPECT_EQ(RewriteInChild(locked.Path() / "new.bmp", test::PatternBytes(100), [] {}), ChildEnd::Exit(kAccessDenied));
  EXPECT_TRUE(NamesIn(locked.Path()).empty());
}

// Failures foreseen from the new size: refused before a byte changes, as a
// full disk. SIGXFSZ is ignored as tessmo-tile ignores it (so a write cut
// by the limit would fail and leave the file short) or left to its default
// action as in the window (so it would kill).
struct ForeseenCase {
  std::string name;
  bool full_disk;
  rlim_t size_limit;  // RLIM_INFINITY: none
  bool ignore_sigxfsz;
  std::size_t new_size;
  ChildEnd end;  // the writer's
};

std::ostream& operator<<(std::ostream& os, const ForeseenCase& c) {
  os << c.new_size << " bytes over 1000";
  if (c.full_disk) os << " on a full disk";
  if (c.size_limit != RLIM_INFINITY) os << " under a " << c.size_limit << "-byte limit";
  return os << (c.ignore_sigxfsz ? ", SIGXFSZ ignored" : "");
}

using RewriteInPlaceForeseen = testing::TestWithParam<ForeseenCase>;

TEST_P(RewriteInPlaceForeseen, OldBytesStayUnlessTheNewOnesFit) {
  const ForeseenCase& c = GetParam();
  constexpr std::size_t kOldSize = 1000;
  OpenTempFolder folder;
  const test::PrivateTmpfs disk(folder / "disk", "size=64k");
  if (c.full_disk && !disk.Ok()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  // The limit rows on the ordinary disk: ext4 checks no limit when it reserves.
  const test::RefusingFolder locked((c.full_disk ? disk.Path() : folder.Path()) / "locked");
  const Bytes old = test::PatternBytes(kOldSize, 4);
  const fs::path target = locked.Put("tile.bmp", old);
  if (c.full_disk) disk.FillSpace();
  locked.Lock();
  const Bytes fresh = test::PatternBytes(c.new_size, 5);
  const ChildEnd end = RewriteInChild(target, fresh, [&] {
    if (c.ignore_sigxfsz) std::signal(SIGXFSZ, SIG_IGN);
    if (c.size_limit != RLIM_INFINITY) test::SetSoftLimit(RLIMIT_FSIZE, c.size_limit);
  });
  EXPECT_EQ(end, c.end);
  EXPECT_EQ(ReadFileBytes(target), c.end == ChildEnd::Exit(0) ? fresh : old);
  EXPECT_EQ(NamesIn(locked.Path()), std::set<std::string>{"tile.bmp"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Refused, RewriteInPlaceForeseen, testing::Values(
    ForeseenCase{"FullDisk",                true,  RLIM_INFINITY, true,  20000, ChildEnd::Exit(kDiskFull)},
    ForeseenCase{"FullDiskLargerThanIt",    true,  RLIM_INFINITY, true, 200000, ChildEnd::Exit(kDiskFull)},
    ForeseenCase{"LimitAboveTheOldSize",    false,          5000, true,  20000, ChildEnd::Exit(kDiskFull)},
    ForeseenCase{"LimitBelowTheOldSize",    false,           500, true,  20000, ChildEnd::Exit(kDiskFull)},
    ForeseenCase{"LimitWithSigxfszDefault", false,          5000, false, 20000, ChildEnd::Exit(kDiskFull)}
), test::CaseName());

// What fits is written, full disk or not: the old file's own blocks are reused.
INSTANTIATE_TEST_SUITE_P(Fits, RewriteInPlaceForeseen, testing::Values(
    ForeseenCase{"FullDiskInTheOldBlocks",  true,  RLIM_INFINITY, true,   4000, ChildEnd::Exit(0)},
    ForeseenCase{"LimitAtTheNewSize",       false,         20000, false, 20000, ChildEnd::Exit(0)}
), test::CaseName());
// clang-format on

// A file system that cannot reserve (ext2 through the ext4 driver refuses
// fallocate for files without extents): the free space decides in advance.
class Ext2Disk {
 public:
  explicit Ext2Disk(const fs::path& folder) : image_(folder / "disk.img"), at_(folder / "ext2") {
    if (!test::EnterPrivateMounts()) return;
    fs::create_directories(at_);
    const std::string make = "truncate -s 1M '" + image_.string() + "' && mkfs.ext2 -q -F '" + image_.string() +
                             "' && mount -o loop '" + image_.string() + "' '" + at_.string() + "'";
    mounted_ = std::system((make + " >/dev/null 2>&1").c_str()) == 0;
    if (mounted_) ::chmod(at_.c_str(), 0755);
  }
  ~Ext2Disk() {
    if (mounted_) RunShell("umount '" + at_.string() + "'");
  }
  Ext2Disk(const Ext2Disk&) = delete;
  Ext2Disk& operator=(const Ext2Disk&) = delete;

  bool Ok() const { return mounted_; }
  const fs::path& Path() const { return at_; }

 private:
  fs::path image_;
  fs::path at_;
  bool mounted_ = false;
};

TEST(RewriteInPlaceWithoutReservation, FreeSpaceDecides) {
  OpenTempFolder folder;
  const Ext2Disk disk(folder.Path());
  if (!disk.Ok()) GTEST_SKIP() << "needs root, mkfs.ext2 and a loop device";
  const test::RefusingFolder locked(disk.Path() / "locked");
  const Bytes old = test::PatternBytes(1000, 6);
  const fs::path target = locked.Put("tile.bmp", old);
  locked.Lock();
  // Half the disk fits; then the disk filled, and twice that does not.
  const Bytes fits = test::PatternBytes(500 * 1024, 7);
  EXPECT_EQ(RewriteInChild(target, fits, [] {}), ChildEnd::Exit(0));
  EXPECT_EQ(ReadFileBytes(target), fits);
  RunShell("cat /dev/zero > '" + (disk.Path() / "zeros").string() + "' 2>/dev/null");
  const Bytes too_large = test::PatternBytes(1000 * 1024, 8);
  EXPECT_EQ(RewriteInChild(target, too_large, [] {}), ChildEnd::Exit(kDiskFull));
  EXPECT_EQ(ReadFileBytes(target), fits);
}

}  // namespace
}  // namespace tessmo
