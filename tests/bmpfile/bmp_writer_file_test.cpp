/*
 * Saves pictures with WriteBmp24 to real paths and checks what is then on disk, after success and
 * after failure. The success tests compare the file with Encode's bytes, its size or its mode
 * bits. The failure cases share one body: a prepare function builds the obstacle in a temporary
 * folder and returns the target, the save must raise EInOutError with the listed code, and the
 * target's state is checked afterwards. Cases that depend on permission bits run in a child under
 * another user id when the tests run as root. The last test takes away file descriptors through a
 * process limit.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "bmpfile/bmp_writer.h"
#include "fileout/in_out_error.h"
#include "fileout/memory_sink.h"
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
using test::TempFolder;

// Longer than the 70-byte and 54-byte files saved over it below, so a save that did not cut the
// old tail would show in the size.
const test::Bytes kOldContents(1000, 0x5A);

TEST(BmpWriterFile, FileHoldsExactlyTheEncodedBytes) {
  // A row is 403 * 3 = 1209 bytes plus 3 of padding, so the file is 54 + 301 * 1212 = 364866
  // bytes.
  TempFolder folder;
  // Larger than the writer's buffer, so the file is stored in several writes.
  const MemorySurface source = test::PatternSurface(403, 301);
  const fs::path target = folder / "tile.bmp";
  WriteBmp24(target.string(), 403, 301, source);
  EXPECT_EQ(test::ReadFileBytes(target), Encode(403, 301, source));
}

TEST(BmpWriterFile, ReplacesALongerFileEntirely) {
  TempFolder folder;
  const fs::path target = folder / "old.bmp";
  test::WriteFileBytes(target, kOldContents);
  const MemorySurface source = test::PatternSurface(2, 2);
  WriteBmp24(target.string(), 2, 2, source);
  const Bytes bytes = test::ReadFileBytes(target);
  // 54 header bytes and two rows of 6 pixel bytes plus 2 pad bytes: 54 + 16.
  EXPECT_EQ(bytes.size(), 70u);
  EXPECT_EQ(bytes, Encode(2, 2, source));
}

TEST(BmpWriterFile, EmptyPictureGivesTheHeaderAlone) {
  TempFolder folder;
  const fs::path target = folder / "empty.bmp";
  test::WriteFileBytes(target, kOldContents);
  // With width 0 no row has bytes, whatever the height, so the 0 x 0 source is enough.
  WriteBmp24(target.string(), 0, 7, MemorySurface(0, 0));
  EXPECT_EQ(fs::file_size(target), 54u);
}

TEST(BmpWriterFile, NewFileIsAnOrdinaryFileUnderTheUmask) {
  TempFolder folder;
  const fs::path target = folder / "new.bmp";
  // The umask belongs to the whole process, so it is put back right after the save, before an
  // ASSERT can leave the test. Mode 0666 without the bits of 022 gives the 0644 expected below.
  const mode_t previous = ::umask(022);
  WriteBmp24(target.string(), 1, 1, MemorySurface(1, 1));
  ::umask(previous);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// Real failures of the creation or the first write, and what they leave behind.
enum class Leaves { kNothing, kOldContents, kFolder, kUnchecked };

struct FailureCase {
  std::string name;
  // Called once the temporary folder exists; builds the obstacle there and returns the path to
  // save to.
  fs::path (*prepare)(const TempFolder&);
  // Must be 1 to 254: it also travels as a child's exit status, where 0 means no error and 255
  // another failure.
  int code;
  std::string message;
  Leaves leaves;
  bool needs_permission_checks;  // root passes them: run as another user
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) {
  return os << c.name << " -> " << c.code << " \"" << c.message << "\"";
}

fs::path MissingFolder(const TempFolder& f) { return f / "absent" / "tile.bmp"; }
// The parent of the target is a regular file, so the path lookup itself fails although the parent
// exists.
fs::path ThroughAFile(const TempFolder& f) {
  test::WriteFileBytes(f / "plain", kOldContents);
  return f / "plain" / "tile.bmp";
}
fs::path EmptyName(const TempFolder&) { return ""; }
// 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
fs::path NameTooLong(const TempFolder& f) { return f / std::string(300, 'n'); }
fs::path AFolder(const TempFolder& f) {
  fs::create_directory(f / "sub");
  return f / "sub";
}
fs::path ReadOnlyFile(const TempFolder& f) {
  test::WriteFileBytes(f / "kept.bmp", kOldContents);
  // permissions() replaces the whole mode by default, so this leaves 0444 and no write bit for the
  // owner either.
  fs::permissions(f / "kept.bmp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  return f / "kept.bmp";
}
fs::path ReadOnlyFolder(const TempFolder& f) {
  fs::create_directory(f / "locked");
  // The owner may still list and enter the folder; what is refused is creating an entry in it.
  fs::permissions(f / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  return f / "locked" / "tile.bmp";
}
// The Linux device opens normally and answers writes with a full disk, so this error comes from
// storing, not from opening.
fs::path FullDisk(const TempFolder&) { return "/dev/full"; }

using BmpWriterFailure = testing::TestWithParam<FailureCase>;

// Root passes every permission check, so there the write runs in a child
// that has become an ordinary user, owner of the folder; its exit status is
// the error code (0: no error).
int CodeAsOrdinaryUser(const TempFolder& folder, const fs::path& target, const PixelSurface& source) {
  constexpr uid_t kNobody = 65534;
  constexpr gid_t kNogroup = 65534;
  constexpr int kOtherFailure = 255;
  // The child must own the folder and its entries. Otherwise it would be denied as a stranger, and
  // the owner's permission bits that the case sets would not be what is tested.
  if (::lchown(folder.Path().c_str(), kNobody, kNogroup) != 0) return kOtherFailure;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    if (::lchown(entry.path().c_str(), kNobody, kNogroup) != 0) return kOtherFailure;
  }
  const pid_t pid = ::fork();
  // The child leaves through _exit on each path, so it runs no destructors or exit handlers on its
  // copy of the parent's state and does not carry on with the test.
  if (pid == 0) {
    // The group goes first: once setuid has given up root, setgid would no longer be permitted.
    if (::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(kOtherFailure);
    try {
      WriteBmp24(target.string(), 3, 3, source);
      ::_exit(0);
    } catch (const EInOutError& e) {
      ::_exit(e.Code());
    } catch (...) {
      ::_exit(kOtherFailure);
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child killed by a signal counts as 255, which matches no case's code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : kOtherFailure;
}

TEST_P(BmpWriterFailure, RaisesItsCodeAndMessage) {
  const FailureCase& c = GetParam();
  TempFolder folder;
  const fs::path target = c.prepare(folder);
  const MemorySurface source = test::PatternSurface(3, 3);
  if (c.needs_permission_checks && ::geteuid() == 0) {
    // An exit status carries just a number, so the message is compared in the other branch alone.
    EXPECT_EQ(CodeAsOrdinaryUser(folder, target, source), c.code);
  } else {
    try {
      WriteBmp24(target.string(), 3, 3, source);
      // FAIL returns from the test, so the check of what is left behind is skipped when nothing
      // was raised.
      FAIL() << "no error for " << target;
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Code(), c.code);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  switch (c.leaves) {
    case Leaves::kNothing: {
      // For the 300-character name the status query itself fails. With an error_code exists() then
      // returns false; without one it would throw.
      std::error_code ec;
      EXPECT_FALSE(fs::exists(target, ec));
      break;
    }
    case Leaves::kOldContents: EXPECT_EQ(test::ReadFileBytes(target), kOldContents); break;
    case Leaves::kFolder: EXPECT_TRUE(fs::is_directory(target)); break;
    case Leaves::kUnchecked: break;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(BadName, BmpWriterFailure, testing::Values(
    FailureCase{"MissingFolder",  MissingFolder,  3, "不正なファイル名です", Leaves::kNothing, false},
    FailureCase{"ThroughAFile",   ThroughAFile,   3, "不正なファイル名です", Leaves::kNothing, false},
    FailureCase{"EmptyName",      EmptyName,      3, "不正なファイル名です", Leaves::kNothing, false},
    FailureCase{"NameTooLong",    NameTooLong,    3, "不正なファイル名です", Leaves::kNothing, false}
), test::CaseName());

// A folder cannot be opened for writing by root either, so that case needs no child; the other two
// rest on permission bits that root passes.
INSTANTIATE_TEST_SUITE_P(Denied, BmpWriterFailure, testing::Values(
    FailureCase{"FolderAsTarget", AFolder,        5, "ファイルへのアクセスが拒否されました", Leaves::kFolder,      false},
    FailureCase{"ReadOnlyFile",   ReadOnlyFile,   5, "ファイルへのアクセスが拒否されました", Leaves::kOldContents, true},
    FailureCase{"ReadOnlyFolder", ReadOnlyFolder, 5, "ファイルへのアクセスが拒否されました", Leaves::kNothing,     true}
), test::CaseName());

INSTANTIATE_TEST_SUITE_P(Full, BmpWriterFailure, testing::Values(
    FailureCase{"DevFull",        FullDisk,     101, "ディスクがいっぱいです", Leaves::kUnchecked, false}
), test::CaseName());
// clang-format on

TEST(BmpWriterLimits, TooManyOpenFilesLeavesTheOldFile) {
  TempFolder folder;
  const fs::path target = folder / "kept.bmp";
  test::WriteFileBytes(target, kOldContents);
  // Stays 0 if the save raises nothing, which the comparison with 4 then reports.
  int code = 0;
  std::string message;
  // clang's UBSan checks each polymorphic type the first time it meets one,
  // through a pipe, which cannot be opened once files run out: meet the
  // writer's types (a surface, the file sink, the error) before the limit.
  WriteBmp24((folder / "warm-up.bmp").string(), 1, 1, MemorySurface(1, 1));
  try {
    WriteBmp24((folder / "missing" / "warm-up.bmp").string(), 1, 1, MemorySurface(1, 1));
  } catch (const EInOutError& e) {
    (void)e.Code();
    (void)e.Message();
  }
  {
    // Descriptors already open stay usable, but a new open fails. The inner scope ends the guard
    // before ReadFileBytes below, which has to open the file.
    LimitGuard no_new_files(RLIMIT_NOFILE, 0);
    ASSERT_TRUE(no_new_files.Ok());
    try {
      WriteBmp24(target.string(), 2, 2, MemorySurface(2, 2));
    } catch (const EInOutError& e) {
      code = e.Code();
      message = e.Message();
    }
  }
  EXPECT_EQ(code, 4);
  EXPECT_EQ(message, "オープンしたファイルが多すぎます");
  EXPECT_EQ(test::ReadFileBytes(target), kOldContents);
}

}  // namespace
}  // namespace tessmo
