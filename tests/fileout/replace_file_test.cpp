// A file replaced in one step: a new file beside the target renamed over it,
// so the name holds the old file or the whole new one, on real files.
#include "fileout/replace_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fileout/in_out_error.h"
#include "tests/support/case_name.h"
#include "tests/support/file_bytes.h"
#include "tests/support/limit_guard.h"
#include "tests/support/private_tmpfs.h"
#include "tests/support/temp_folder.h"
#include "workers/thread_group.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::LimitGuard;
using test::NamesIn;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

const Bytes kOldContents(1000, 0x5A);
// More than the file sink buffers, so part of it is on disk when a failure comes.
const Bytes kNewContents = test::PatternBytes(600 * 1024);

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

void WriteBytes(ByteSink& sink, const Bytes& bytes) { sink.Write(bytes.data(), bytes.size()); }

void Replace(const fs::path& target, const Bytes& bytes) {
  ReplaceFile(target.string(), bytes.size(), [&](ByteSink& sink) { WriteBytes(sink, bytes); });
}

// The code of the EInOutError that Replace raises; 0 for none.
int CodeOfReplace(const fs::path& target, const Bytes& bytes) {
  try {
    Replace(target, bytes);
  } catch (const EInOutError& e) {
    return e.Code();
  }
  return 0;
}

// The one name in `folder` besides `target`'s, or "" when there is none or more.
std::string OtherName(const fs::path& folder, const fs::path& target) {
  std::set<std::string> names = NamesIn(folder);
  names.erase(target.filename().string());
  return names.size() == 1 ? *names.begin() : "";
}

// What the write sees while it runs: the folder's names and the new file's
// mode, which is private while it replaces an existing file, whatever the
// umask lets through, and ordinary for a new one.
struct TemporaryCase {
  std::string name;
  bool old_file;
  mode_t old_mode;
  mode_t mode_while_written;
};

std::ostream& operator<<(std::ostream& os, const TemporaryCase& c) {
  return os << (c.old_file ? "over an old file" : "a new file") << ", temporary " << std::oct << c.mode_while_written;
}

using ReplaceFileTemporary = testing::TestWithParam<TemporaryCase>;

TEST_P(ReplaceFileTemporary, IsWrittenBesideTheTargetAndRenamedOverIt) {
  const TemporaryCase& c = GetParam();
  TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  ino_t old_inode = 0;
  if (c.old_file) {
    WriteFileBytes(target, kOldContents);
    ASSERT_EQ(::chmod(target.c_str(), c.old_mode), 0);
    old_inode = StatOf(target).st_ino;
  }
  const mode_t previous = ::umask(022);
  std::string temporary;
  mode_t mode_while_written = 0;
  ReplaceFile(target.string(), kNewContents.size(), [&](ByteSink& sink) {
    WriteBytes(sink, kNewContents);
    temporary = OtherName(folder.Path(), target);
    if (!temporary.empty()) mode_while_written = StatOf(folder / temporary).st_mode & 07777;
    if (c.old_file) {
      EXPECT_EQ(ReadFileBytes(target), kOldContents) << "the target changed before the new file was complete";
    }
  });
  ::umask(previous);
  EXPECT_TRUE(std::regex_match(temporary, std::regex(R"(\.tile\.bmp\.tessmo-unfinished-[A-Za-z0-9]{6})"))) << temporary;
  EXPECT_EQ(mode_while_written, c.mode_while_written) << std::oct << mode_while_written;
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
  if (c.old_file) {
    EXPECT_NE(StatOf(target).st_ino, old_inode);
    EXPECT_EQ(StatOf(target).st_mode & 07777, c.old_mode);
  }
  EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"tile.bmp"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Modes, ReplaceFileTemporary, testing::Values(
    TemporaryCase{"OverAPrivateFile",  true,  0600, 0600},
    TemporaryCase{"OverAPublicFile",   true,  0644, 0600},
    TemporaryCase{"NewFile",           false, 0,    0644}
), test::CaseName());
// clang-format on

TEST(ReplaceFile, NameAtTheLengthLimitStillGetsItsTemporaryFile) {
  TempFolder folder;
  const fs::path target = folder / std::string(NAME_MAX, 'n');
  WriteFileBytes(target, kOldContents);
  std::string temporary;
  ReplaceFile(target.string(), kNewContents.size(), [&](ByteSink& sink) {
    WriteBytes(sink, kNewContents);
    temporary = OtherName(folder.Path(), target);
  });
  EXPECT_EQ(temporary.size(), static_cast<std::size_t>(NAME_MAX));
  EXPECT_NE(temporary.find(".tessmo-unfinished-"), std::string::npos) << temporary;
  EXPECT_EQ(ReadFileBytes(target), kNewContents);
  EXPECT_EQ(NamesIn(folder.Path()).size(), 1u);
}

// A write that raises anything, after some of its bytes reached the disk.
struct WriteAborted : std::runtime_error {
  WriteAborted() : std::runtime_error("aborted") {}
};

TEST(ReplaceFile, FailingWriteLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder folder;
  const fs::path target = folder / "kept.bmp";
  WriteFileBytes(target, kOldContents);
  EXPECT_THROW(ReplaceFile(target.string(), kNewContents.size(),
                           [&](ByteSink& sink) {
                             WriteBytes(sink, kNewContents);
                             throw WriteAborted();
                           }),
               WriteAborted);
  EXPECT_EQ(ReadFileBytes(target), kOldContents);
  EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"kept.bmp"});
}

// A file-size limit makes a write store only what fits, as a disk filling up
// does; a write starting at the limit raises SIGXFSZ, which a process that
// writes files ignores. The bytes go in pieces of a few kilobytes, as rows.
struct LimitCase {
  std::string name;
  rlim_t limit;
  std::size_t size;
  bool old_file;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) {
  return os << c.size << " bytes under a " << c.limit << "-byte limit" << (c.old_file ? " over an old file" : "");
}

using ReplaceFileLimit = testing::TestWithParam<LimitCase>;

TEST_P(ReplaceFileLimit, RaisesDiskFullAndLeavesWhatWasThere) {
  const LimitCase& c = GetParam();
  constexpr std::size_t kPiece = 3000;
  TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  if (c.old_file) WriteFileBytes(target, kOldContents);
  const Bytes bytes = test::PatternBytes(c.size);
  int code = 0;
  std::string message;
  {
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    LimitGuard cap(RLIMIT_FSIZE, c.limit);
    ASSERT_TRUE(cap.Ok());
    try {
      ReplaceFile(target.string(), bytes.size(), [&](ByteSink& sink) {
        for (std::size_t at = 0; at < bytes.size(); at += kPiece)
          sink.Write(bytes.data() + at, std::min(kPiece, bytes.size() - at));
      });
    } catch (const EInOutError& e) {
      code = e.Code();
      message = e.Message();
    }
    std::signal(SIGXFSZ, previous);
  }
  EXPECT_EQ(code, kDiskFull);
  EXPECT_EQ(message, "ディスクがいっぱいです");
  if (c.old_file) {
    EXPECT_EQ(ReadFileBytes(target), kOldContents);
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"tile.bmp"});
  } else {
    EXPECT_TRUE(NamesIn(folder.Path()).empty());
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FileSizeLimit, ReplaceFileLimit, testing::Values(
    LimitCase{"InsideTheFirstPiece",          20,      118, true},
    LimitCase{"AtTheOldFilesSize",          1000,     2814, true},
    LimitCase{"AfterAFullBuffer",         300000,   364866, true},
    LimitCase{"NewFileInsideTheFirstPiece",  100,      354, false},
    LimitCase{"NewFileAfterABuffer",      300000,   364866, false},
    // Past the first megabytes, which the writeback was handed on its thread.
    LimitCase{"AfterTheWritebackStarted", 9000000, 12000054, true}
), test::CaseName());
// clang-format on

TEST(ReplaceFileDisk, FullDiskLeavesTheOldFileByteForByte) {
  TempFolder folder;
  const test::PrivateTmpfs disk(folder / "disk", "size=64k");
  if (!disk.Ok()) GTEST_SKIP() << "mounting a small tmpfs needs root; the file-size limit rows cover the rest";
  const fs::path target = disk.Path() / "tile.bmp";
  WriteFileBytes(target, kOldContents);
  EXPECT_EQ(CodeOfReplace(target, test::PatternBytes(120 * 1024)), kDiskFull);
  EXPECT_EQ(ReadFileBytes(target), kOldContents);
  EXPECT_EQ(NamesIn(disk.Path()), std::set<std::string>{"tile.bmp"});
  // And the space came back: a file that fits replaces the old one.
  const Bytes fits = test::PatternBytes(1200, 3);
  Replace(target, fits);
  EXPECT_EQ(ReadFileBytes(target), fits);
}

// No inode left for the temporary file is no refusal of the folder: the old
// file stays as it is and the failure is reported, never rewritten in place.
TEST(ReplaceFileDisk, NoInodeLeftKeepsTheOldFileAndReportsAFullDisk) {
  TempFolder folder;
  const test::PrivateTmpfs disk(folder / "disk", "size=1m,nr_inodes=16");
  if (!disk.Ok()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path target = disk.Path() / "tile.bmp";
  WriteFileBytes(target, kOldContents);
  const ino_t inode = StatOf(target).st_ino;
  disk.FillInodes();
  const std::set<std::string> before = NamesIn(disk.Path());
  EXPECT_EQ(CodeOfReplace(target, kNewContents), kDiskFull);
  EXPECT_EQ(ReadFileBytes(target), kOldContents);
  EXPECT_EQ(StatOf(target).st_ino, inode);
  EXPECT_EQ(NamesIn(disk.Path()), before);
}

// An existing target's bits survive whatever the umask.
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
  ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
  const mode_t previous = ::umask(077);
  Replace(target, kNewContents);
  ::umask(previous);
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
  ASSERT_EQ(::chown(target.c_str(), kNobody, kNogroup), 0);
  Replace(target, kNewContents);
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
  auto text_of = [&](const std::string& text) { return text == kAbsolute ? folder / c.file : fs::path(text); };
  for (const auto& [link, text] : c.links) fs::create_symlink(text_of(text), folder / link);
  Replace(folder / c.given, kNewContents);
  for (const auto& [link, text] : c.links) {
    ASSERT_TRUE(fs::is_symlink(folder / link)) << link;
    EXPECT_EQ(fs::read_symlink(folder / link), text_of(text)) << link;
  }
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / c.file)));
  EXPECT_EQ(ReadFileBytes(folder / c.file), kNewContents);
  EXPECT_EQ(NamesIn(folder / "real"), std::set<std::string>{fs::path(c.file).filename().string()});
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
  fs::create_symlink("b.bmp", folder / "a.bmp");
  fs::create_symlink("a.bmp", folder / "b.bmp");
  try {
    Replace(folder / "a.bmp", kNewContents);
    FAIL() << "a loop was written through";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Code(), kInvalidFileName);
  }
  EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{"a.bmp", "b.bmp"}));
}

// The window keeps its one message for a folder; the tools say what it is.
TEST(ReplaceFile, FolderAsTheTargetSaysItIsAFolder) {
  TempFolder folder;
  const fs::path target = folder / "tiles";
  fs::create_directory(target);
  fs::create_symlink("tiles", folder / "link");
  for (const fs::path& given : {target, folder / "link"}) {
    try {
      Replace(given, kNewContents);
      ADD_FAILURE() << "a folder was written: " << given;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code(), kAccessDenied);
      EXPECT_EQ(e.Message(), "ファイルへのアクセスが拒否されました");
      EXPECT_EQ(e.Specific(), given.string() + ": Is a directory");
    }
  }
  EXPECT_TRUE(fs::is_empty(target));
}

TEST(ReplaceFile, DeviceIsWrittenAsItIsAndStaysADevice) {
  FileReplacement file("/dev/null", kNewContents.size());
  EXPECT_FALSE(file.InPlace());
  WriteBytes(file.Sink(), kNewContents);
  file.Commit();
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
}

// Two writers of one name: each finishes, and the name holds one complete file.
TEST(ReplaceFile, ConcurrentWritersLeaveOneCompleteFile) {
  TempFolder folder;
  const fs::path target = folder / "tile.bmp";
  const Bytes first(300 * 1024, 0x11);
  const Bytes second(200 * 1024, 0x22);
  std::atomic<int> next{0};
  RunOnThreads(2, [&] {
    const Bytes& bytes = next.fetch_add(1) == 0 ? first : second;
    for (int i = 0; i < 20; ++i) Replace(target, bytes);
  });
  ASSERT_EQ(next.load(), 2) << "the system gave no second thread";
  const Bytes result = ReadFileBytes(target);
  EXPECT_TRUE(result == first || result == second) << "a mixed file of " << result.size() << " bytes";
  EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"tile.bmp"});
}

}  // namespace
}  // namespace tessmo
