/*
 * Replaces real files in temporary folders and checks that each name ends with the complete new
 * bytes or, after a failure, with what it held before. Most tests put down a known old file, let
 * ReplaceFile or WriteBmp24 write, then compare bytes and list the folder, so that a left-over
 * temporary file shows as an extra name. Inode numbers tell a rename from a write in place, which
 * is expected for a locked folder and a device. Some tests change the umask, a signal handler, a
 * size limit or the mounts, which belong to the process and not to one test.
 */
#include "fileout/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "fileout/in_out_error.h"
#include "tests/bmpfile/bmp_bytes.h"
#include "tests/support/limit_guard.h"
#include "tests/support/temp_folder.h"
#include "tile/memory_surface.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Encode;
using test::LimitGuard;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// Differs from kNewContents in both length and pattern, so a partly replaced file equals neither.
// The 1000 bytes also match the limit in the AtTheOldFilesSize row.
const Bytes kOldContents(1000, 0x5A);

// Names starting with a dot are listed too, which is what makes a forgotten temporary file
// visible. Subfolders are named but not entered.
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Uses lstat, so a link is described itself and not the file it points to. A failed call is
// recorded as a test failure and yields a zeroed struct, and the test goes on.
struct stat StatOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

void WriteBytes(ByteSink& sink, const Bytes& bytes) { sink.Write(bytes.data(), bytes.size()); }

// More than the file sink buffers, so part of it is on disk when a failure comes.
const Bytes kNewContents = [] {
  // The i / 251 term shifts the pattern as it goes, so a block stored at the wrong offset is
  // noticed. With i * 7 alone the bytes would repeat after 256: byte 0 is 0, and byte 256 is 1792
  // + 1, which is 1 in eight bits and not 0 again.
  Bytes bytes(600 * 1024);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return bytes;
}();

// What the write sees while it runs: the folder's names and the new file's mode.
TEST(ReplaceFile, WritesBesideTheTargetAndRenamesOverIt) {
  TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  WriteFileBytes(target, kOldContents);
  // Old and new file exist side by side before the rename, so they cannot share an inode number. A
  // changed number at the end therefore proves a new file took the name.
  const ino_t old_inode = StatOf(target).st_ino;
  std::set<std::string> during;
  ReplaceFile(target.string(), [&](ByteSink& sink) {
    WriteBytes(sink, kNewContents);
    // Listed from inside the callback, the one moment when the temporary file can be seen from
    // here.
    during = Entries(folder.Path());
    EXPECT_EQ(ReadFileBytes(target), kOldContents) << "the target changed before the new file was complete";
  });
  // Must stop the test on failure: after the target's name is erased, the next check dereferences
  // the first remaining name.
  ASSERT_EQ(during.size(), 2u);
  during.erase("tile.bmp");
  // The temporary name is a dot, the target's name, a dot and six letters or digits. The whole
  // name has to match, not a part of it.
  EXPECT_TRUE(std::regex_match(*during.begin(), std::regex(R"(\.tile\.bmp\.[A-Za-z0-9]{6})"))) << *during.begin();
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
  EXPECT_NE(StatOf(target).st_ino, old_inode);
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"tile.bmp"});
}

TEST(ReplaceFile, NameAtTheLengthLimitStillGetsItsTemporaryFile) {
  TempFolder folder;
  // NAME_MAX is 255 on Linux. Adding the two dots and six characters of the usual temporary name
  // would make 263, which the system refuses, so a name this long needs a shortened temporary one.
  const fs::path target = folder / std::string(NAME_MAX, 'n');
  WriteFileBytes(target, kOldContents);
  ReplaceFile(target.string(), [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
  EXPECT_EQ(Entries(folder.Path()).size(), 1u);
}

// A write that raises anything, after some of its bytes reached the disk.
struct WriteAborted : std::runtime_error {
  // A type of its own shows that the callback's exception comes out of ReplaceFile as it was
  // thrown, not turned into an EInOutError.
  WriteAborted() : std::runtime_error("aborted") {}
};

TEST(ReplaceFile, FailingWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder folder;
  const fs::path target = folder / "kept.bmp";
  WriteFileBytes(target, kOldContents);
  EXPECT_THROW(ReplaceFile(target.string(),
                           [&](ByteSink& sink) {
                             WriteBytes(sink, kNewContents);
                             throw WriteAborted();
                           }),
               WriteAborted);
  EXPECT_EQ(ReadFileBytes(target), kOldContents);
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"kept.bmp"});
}

// A file-size limit makes a write store only what fits, as a disk filling up
// does; a write starting at the limit raises SIGXFSZ, which a process that
// writes files ignores.
struct LimitCase {
  std::string name;
  // In bytes, counted for each file as RLIMIT_FSIZE does, not for the folder as a whole.
  rlim_t limit;
  std::int16_t w;
  std::int16_t h;
  // Decides what "what was there" means: the old bytes, or an empty folder.
  bool old_file;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) {
  return os << c.w << "x" << c.h << " under a " << c.limit << "-byte limit" << (c.old_file ? " over an old file" : "");
}

using ReplaceFileLimit = testing::TestWithParam<LimitCase>;

TEST_P(ReplaceFileLimit, RaisesDiskFullAndLeavesWhatWasThere) {
  const LimitCase& c = GetParam();
  TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  if (c.old_file) WriteFileBytes(target, kOldContents);
  const MemorySurface source = test::PatternSurface(c.w, c.h);
  // A row tests something only if the picture is larger than its limit. For 10 x 10 a row is 30
  // bytes padded to 32, so 320 bytes and a 54-byte header make 374, above the limit of 100.
  ASSERT_GT(Encode(c.w, c.h, source).size(), c.limit);
  int code = 0;
  std::string message;
  {
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error code that
    // can be turned into an exception.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    LimitGuard cap(RLIMIT_FSIZE, c.limit);
    ASSERT_TRUE(cap.Ok());
    try {
      WriteBmp24(target.string(), c.w, c.h, source);
    } catch (const EInOutError& e) {
      // Kept for checking after the block, since the limit holds for the whole process and would
      // also apply to a test report being written to a file.
      code = e.Code();
      message = e.Message();
    }
    std::signal(SIGXFSZ, previous);
  }
  // The code starts at 0, so a save that raises nothing fails here as well.
  EXPECT_EQ(code, 101);
  EXPECT_EQ(message, "ディスクがいっぱいです");
  if (c.old_file) {
    EXPECT_EQ(ReadFileBytes(target), kOldContents);
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"tile.bmp"});
  } else {
    // Neither a shortened target nor a temporary file may remain when there was no file to begin
    // with.
    EXPECT_TRUE(Entries(folder.Path()).empty());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FileSizeLimit, ReplaceFileLimit, testing::Values(
    LimitCase{"InsideTheHeader",        20,     4,   4, true},
    LimitCase{"InsideTheFirstRow",     100,    10,  10, true},
    LimitCase{"AtTheOldFilesSize",    1000,    30,  30, true},
    LimitCase{"AfterAFullBuffer",   300000,   403, 301, true},
    LimitCase{"NewFileInsideARow",     100,    10,  10, false},
    LimitCase{"NewFileAfterABuffer", 300000,  403, 301, false},
    // Past the first megabytes, which the writeback was handed on its thread.
    LimitCase{"AfterTheWritebackStarted", 9000000, 2000, 2000, true}
), test::CaseName());
// clang-format on

// A real full disk: a small tmpfs, mounted in this process's own mount
// namespace so that it goes away with the process whatever happens.
TEST(ReplaceFileDisk, FullDiskLeavesTheOldFileByteForByte) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root; the file-size limit rows cover the rest";
  // Gives the process its own copy of the mount table, which the kernel drops when the process
  // ends.
  ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "unshare";
  // A new namespace can still share mount events with the one it came from. Making the whole tree
  // private keeps the tmpfs below from appearing in the rest of the system.
  ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << "private mounts";
  TempFolder folder;
  const fs::path disk = folder / "disk";
  fs::create_directory(disk);
  // 64 KiB holds the 1000 old bytes but not the 200 x 200 picture, whose pixels alone take 200 *
  // 600 = 120000 bytes.
  ASSERT_EQ(::mount("tessmo-test", disk.c_str(), "tmpfs", 0, "size=64k"), 0) << "mount tmpfs";
  const fs::path target = disk / "tile.bmp";
  WriteFileBytes(target, kOldContents);
  const MemorySurface source = test::PatternSurface(200, 200);  // about 120 kB
  int code = 0;
  try {
    WriteBmp24(target.string(), 200, 200, source);
  } catch (const EInOutError& e) {
    code = e.Code();
  }
  EXPECT_EQ(code, 101);
  EXPECT_EQ(ReadFileBytes(target), kOldContents);
  // A temporary file left here would also keep the small disk full, and the second save below
  // would have no room.
  EXPECT_EQ(Entries(disk), std::set<std::string>{"tile.bmp"});
  // And the space came back: a picture that fits replaces the file.
  WriteBmp24(target.string(), 20, 20, source);
  // 20 x 20 takes 20 * 60 + 54 = 1254 bytes. The larger surface serves as the source on both sides
  // of the comparison, so both draw the same part of it.
  EXPECT_EQ(ReadFileBytes(target), Encode(20, 20, source));
  ::umount2(disk.c_str(), MNT_DETACH);
}

// An existing target's bits survive; a new file's come from the umask alone.
struct ModeCase {
  std::string name;
  mode_t mode;
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c) { return os << c.name << " " << std::oct << c.mode; }

using ReplaceFileMode = testing::TestWithParam<ModeCase>;

TEST_P(ReplaceFileMode, ExistingFileKeepsItsPermissionBits) {
  const ModeCase& c = GetParam();
  TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  WriteFileBytes(target, kOldContents);
  // Set by chmod after the file exists, because the umask may remove bits from a mode given at
  // creation.
  ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
  // A strict umask makes the test tell: a file newly created with 0666 would get 0666 & ~077 =
  // 0600, so the bits can match only if they were carried over from the old file. The umask
  // belongs to the process and is put back right after the call.
  const mode_t previous = ::umask(077);
  ReplaceFile(target.string(), [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
  ::umask(previous);
  // 07777 drops the file type and keeps the permission, set-id and sticky bits: a regular file's
  // 0100640 becomes 0640.
  EXPECT_EQ(StatOf(target).st_mode & 07777, c.mode);
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Modes, ReplaceFileMode, testing::Values(
    ModeCase{"Private",       0600},
    ModeCase{"GroupReadable", 0640},
    ModeCase{"WorldWritable", 0666},
    ModeCase{"Executable",    0755}
), test::CaseName());
// clang-format on

TEST(ReplaceFile, ExistingFileKeepsItsOwnerWhereTheProcessMaySetIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  TempFolder folder;
  const fs::path target = folder / "theirs.bmp";
  WriteFileBytes(target, kOldContents);
  // Root's own new files belong to root, so the ids checked below can come only from the old file.
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNogroup), 0);
  ReplaceFile(target.string(), [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
  const struct stat info = StatOf(target);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNogroup);
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
}

// Links stay links; the file at the end of the chain gets the bytes, and its
// temporary file is made in that file's folder.
constexpr const char* kAbsolute = "";  // the file's absolute path, known only in the test

struct LinkCase {
  std::string name;
  // A relative text is resolved from the link's own folder: ../real/t.bmp in links/ means
  // real/t.bmp. In the Chain row, links/a.bmp leads to links/b.bmp and from there to real/t.bmp.
  std::vector<std::pair<std::string, std::string>> links;  // link -> what it says, made in order
  std::string given;                                       // the name handed to ReplaceFile
  std::string file;                                        // where the bytes must land
  bool old_file;
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.given << " -> " << c.file; }

using ReplaceFileLink = testing::TestWithParam<LinkCase>;

TEST_P(ReplaceFileLink, ReplacesTheFileTheLinkPointsTo) {
  const LinkCase& c = GetParam();
  TempFolder folder;
  fs::create_directory(folder / "real");
  fs::create_directory(folder / "links");
  if (c.old_file) WriteFileBytes(folder / c.file, kOldContents);
  // Used for making the links and again for checking them, so both sides agree on the text a link
  // should hold.
  auto text_of = [&](const std::string& text) { return text == kAbsolute ? folder / c.file : fs::path(text); };
  // A link may be made before the file it names exists, which the Dangling row relies on.
  for (const auto& [link, text] : c.links) fs::create_symlink(text_of(text), folder / link);
  ReplaceFile((folder / c.given).string(), [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
  for (const auto& [link, text] : c.links) {
    // A rename onto the given name itself would have put a regular file where the link was. This
    // has to hold before read_symlink, which throws on anything but a link.
    ASSERT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_EQ(fs::read_symlink(folder / link), text_of(text)) << link;
  }
  // symlink_status does not follow links, so this is about the entry itself.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.file)));
  EXPECT_EQ(ReadFileBytes(folder / c.file), kNewContents);
  // Exactly one name in the real folder: the new file is there and its temporary file is gone.
  EXPECT_EQ(Entries(folder / "real"), std::set<std::string>{fs::path(c.file).filename().string()});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Links, ReplaceFileLink, testing::Values(
    LinkCase{"Relative", {{"links/a.bmp", "../real/t.bmp"}},                             "links/a.bmp", "real/t.bmp", true},
    LinkCase{"Absolute", {{"links/a.bmp", kAbsolute}},                                  "links/a.bmp", "real/t.bmp", true},
    LinkCase{"Chain",    {{"links/b.bmp", "../real/t.bmp"}, {"links/a.bmp", "b.bmp"}},   "links/a.bmp", "real/t.bmp", true},
    LinkCase{"Dangling", {{"links/a.bmp", "../real/new.bmp"}},                           "links/a.bmp", "real/new.bmp", false}
), test::CaseName());
// clang-format on

TEST(ReplaceFile, LinkLoopIsAnInvalidName) {
  TempFolder folder;
  // Each link names the other, so following them never arrives at a file.
  fs::create_symlink("b.bmp", folder / "a.bmp");
  fs::create_symlink("a.bmp", folder / "b.bmp");
  try {
    ReplaceFile((folder / "a.bmp").string(), [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
    // Reached only when nothing was thrown.
    FAIL() << "a loop was written through";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code(), 3);
  }
  // Both links survive, and no temporary file was left beside them.
  EXPECT_EQ(Entries(folder.Path()), (std::set<std::string>{"a.bmp", "b.bmp"}));
}

// A folder that takes no new file. Root passes permission checks, so it
// gets the immutable attribute instead, which binds root too.
class LockedFolder {
 public:
  explicit LockedFolder(const fs::path& path) : path_(path) {
    if (::geteuid() != 0) {
      // Without the write bit no entry can be added, removed or renamed. The execute bit stays, as
      // it is needed to open files inside. A failure throws, so ok_ is set only after success.
      fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
      ok_ = true;
      return;
    }
    // Here ok_ depends on the file system accepting the attribute, so the caller has to ask Ok()
    // before relying on the lock.
    SetImmutable(true);
  }
  ~LockedFolder() {
    // Must be undone before the temporary folder is cleaned up, because even root cannot delete
    // entries of an immutable folder.
    if (::geteuid() == 0) SetImmutable(false);
  }
  // A copy would lift the lock when it is destroyed, while the first object still counts on it.
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;

  bool Ok() const { return ok_; }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    int flags = 0;
    // Reads the flags first and changes one bit, so the folder's other attributes are kept. If the
    // open or this read fails, ok_ keeps its value, which is false during construction.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
  }

  fs::path path_;
  bool ok_ = false;
};

TEST(ReplaceFile, WritableFileInALockedFolderIsWrittenInPlace) {
  TempFolder folder;
  const fs::path locked = folder / "locked";
  fs::create_directory(locked);
  const fs::path target = locked / "tile.bmp";
  WriteFileBytes(target, kOldContents);
  // Compared the other way round from the rename test: the same inode afterwards means the old
  // file itself was rewritten.
  const ino_t inode = StatOf(target).st_ino;
  {
    LockedFolder lock(locked);
    // Leaving the test here still runs the destructor, so the folder does not stay locked.
    if (!lock.Ok()) GTEST_SKIP() << "this file system cannot lock a folder against new files";
    ReplaceFile(target.string(), [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
    // A new name there still fails as it always did.
    try {
      // Writing in place needs an existing file. For a new name there is none to fall back on, so
      // the error has to come out.
      ReplaceFile((locked / "new.bmp").string(), [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
      ADD_FAILURE() << "a new file appeared in a locked folder";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code(), 5);
    }
  }
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
  EXPECT_EQ(StatOf(target).st_ino, inode);
  EXPECT_EQ(Entries(locked), std::set<std::string>{"tile.bmp"});
}

TEST(ReplaceFile, DeviceIsWrittenInPlaceAndStaysADevice) {
  ReplaceFile("/dev/null", [&](ByteSink& sink) { WriteBytes(sink, kNewContents); });
  // A rename would have left a regular file under this name. The bytes are not checked, as the
  // null device discards them.
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
}

// Two writers of one name: each finishes, and the name holds one complete file.
TEST(ReplaceFile, ConcurrentWritersLeaveOneCompleteFile) {
  TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  // The two contents differ in length and in every byte, so a file mixed from both equals neither.
  const Bytes first(300 * 1024, 0x11);
  const Bytes second(200 * 1024, 0x22);
  auto writer = [&](const Bytes& bytes) {
    // Twenty rounds each give the two threads many chances to overlap. Which content is left
    // depends on the last rename, so either is accepted.
    for (int i = 0; i < 20; ++i) ReplaceFile(target.string(), [&](ByteSink& sink) { WriteBytes(sink, bytes); });
  };
  // std::cref hands over a reference instead of a copy; both joins come before the byte arrays go
  // out of scope.
  std::thread a(writer, std::cref(first));
  std::thread b(writer, std::cref(second));
  a.join();
  b.join();
  const Bytes result = ReadFileBytes(target);
  EXPECT_TRUE(result == first || result == second) << "a mixed file of " << result.size() << " bytes";
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"tile.bmp"});
}

}  // namespace
}  // namespace tessmo
