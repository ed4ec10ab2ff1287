// The extension decides the picture kind before the file is opened.
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "bmp_bytes.h"
#include "picture/picture_loader.h"
#include "scratch_files.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

// A row with write true and a message in outcome proves that the name alone caused the refusal,
// because the bytes under it are a valid bitmap: "pic.bmpx" is such a row.
struct NameCase {
  const char* name;
  const char* file;     // inside a scratch folder
  bool write;           // whether a valid bitmap is written under that name
  const char* outcome;  // "" loads; else the message, "{path}" standing for the full name
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.file << (c.write ? " (written)" : " (absent)"); }

using FileNames = testing::TestWithParam<NameCase>;

// LoadFailure returns "" when the picture loads, so a single comparison serves both the rows that
// load and the rows that fail.
TEST_P(FileNames, ChooseTheKindByTheLastExtensionOfTheFileName) {
  const NameCase& c = GetParam();
  const test::TempFolder dir;
  // Both folders exist in every case. The first has a dot in its own name, which must not count as
  // the file's extension; the second is a directory whose name ends in .bmp, so it passes the
  // extension check and then fails to open.
  std::filesystem::create_directories(dir.Path("my.pictures"));
  std::filesystem::create_directories(dir.Path("folder.bmp"));
  const std::string path = dir.Path(c.file);
  if (c.write) dir.Write(c.file, test::BuildBmp({.pixels = test::Rows24(2, 2, 0x112233)}).Data());
  std::string expected = c.outcome;
  // The scratch folder's name is known only at run time, so the table holds a marker. The 6 is the
  // length of "{path}", and only its first occurrence is replaced.
  if (const auto at = expected.find("{path}"); at != std::string::npos) expected.replace(at, 6, path);
  EXPECT_EQ(test::LoadFailure(path), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bitmap, FileNames, testing::Values(
    NameCase{"LowerCase",         "pic.bmp",             true,  ""},
    NameCase{"UpperCase",         "pic.BMP",             true,  ""},
    NameCase{"MixedCase",         "pic.Bmp",             true,  ""},
    NameCase{"OnlyLastCounts",    "pic.txt.bmp",         true,  ""},
    NameCase{"DottedFolder",      "my.pictures/pic.bmp", true,  ""}
), test::CaseName());
// The message shows the extension in upper case if it has one to three characters, and a bare dot
// otherwise. Characters count, not bytes: "ビット" is three characters but nine bytes in UTF-8 and is
// still quoted, while "ビットマ" and "jpeg", with four, are not.
INSTANTIATE_TEST_SUITE_P(NoKind, FileNames, testing::Values(
    NameCase{"OtherExtension",    "pic.png",             false, "拡張子 .PNG の画像形式は処理できません"},
    NameCase{"LastIsNotBmp",      "pic.bmp.txt",         true,  "拡張子 .TXT の画像形式は処理できません"},
    NameCase{"FourCharacters",    "pic.jpeg",            false, "拡張子 . の画像形式は処理できません"},
    NameCase{"BmpPlusOne",        "pic.bmpx",            true,  "拡張子 . の画像形式は処理できません"},
    NameCase{"NoDot",             "pic",                 false, "拡張子 . の画像形式は処理できません"},
    NameCase{"TrailingDot",       "pic.",                false, "拡張子 . の画像形式は処理できません"},
    NameCase{"DotOnlyInFolder",   "my.pictures/pic",     false, "拡張子 . の画像形式は処理できません"},
    NameCase{"ShortOther",        "pic.b",               false, "拡張子 .B の画像形式は処理できません"},
    NameCase{"ThreeWideCharacters", "pic.ビット",          false, "拡張子 .ビット の画像形式は処理できません"},
    NameCase{"FourWideCharacters", "pic.ビットマ",         false, "拡張子 . の画像形式は処理できません"}
), test::CaseName());
// These names pass the extension check, .ico and .WMF included, so the message is about opening
// and names the whole path instead of the extension.
INSTANTIATE_TEST_SUITE_P(CannotOpen, FileNames, testing::Values(
    NameCase{"MissingBitmap",     "missing.bmp",         false, "ファイル {path} は開けません"},
    NameCase{"MissingIcon",       "missing.ico",         false, "ファイル {path} は開けません"},
    NameCase{"MissingMetafile",   "missing.WMF",         false, "ファイル {path} は開けません"},
    NameCase{"MissingFolder",     "nowhere/pic.bmp",     false, "ファイル {path} は開けません"},
    NameCase{"FolderNamedBmp",    "folder.bmp",          false, "ファイル {path} は開けません"}
), test::CaseName());
// clang-format on

// The name goes into the message as the caller gave it, relative or not.
TEST(FileNamesAsGiven, RelativeNameIsQuotedUnchanged) {
  // The ".." must stay in the message: a loader that normalised the path first would report
  // "no/file.bmp" and fail here.
  EXPECT_EQ(test::LoadFailure("no/such/../file.bmp"), "ファイル no/such/../file.bmp は開けません");
}

}  // namespace
}  // namespace tessmo
