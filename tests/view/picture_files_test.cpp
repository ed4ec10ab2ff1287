// The viewer's Open and Save say what is wrong with the file itself, as
// tessmo-tile does, where the window has one message for every cause.
#include "view/detail/picture_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <QImage>

#include "tests/formats/picture_files.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"
#include "tile/exception.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;

// The message the error box shows for `work`, or "" when nothing was raised.
template <typename Work>
std::string MessageOf(const Work& work) {
  try {
    work();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

enum class Made { kFolder, kFifo, kNothing };

struct OpenCase {
  std::string name;
  Made made;
  std::string file;  // in the test's folder
  std::string said;  // after the file's path and ": "; empty for the plain message
};

std::ostream& operator<<(std::ostream& os, const OpenCase& c) { return os << c.file; }

using ViewerOpen = testing::TestWithParam<OpenCase>;

TEST_P(ViewerOpen, SaysWhatTheFileIs) {
  const OpenCase& c = GetParam();
  test::TempFolder folder;
  const fs::path file = folder / c.file;
  if (c.made == Made::kFolder) fs::create_directory(file);
  if (c.made == Made::kFifo) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
  }
  const std::string expected = c.said.empty() ? "ファイル " + file.string() + " は開けません" : file.string() + ": " + c.said;
  EXPECT_EQ(MessageOf([&] { LoadPictureFile(QString::fromStdString(file.string())); }), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, ViewerOpen, testing::Values(
    OpenCase{"Folder",  Made::kFolder,  "pictures.png", "Is a directory"},
    OpenCase{"Fifo",    Made::kFifo,    "pipe.bmp",     "is a FIFO, not a regular file"},
    OpenCase{"Missing", Made::kNothing, "absent.png",   ""}
), test::CaseName());
// clang-format on

TEST(ViewerSave, FolderAsTheTargetSaysItIsAFolder) {
  test::TempFolder folder;
  const fs::path target = folder / "tiles.png";
  fs::create_directory(target);
  QImage tile(4, 4, QImage::Format_RGB32);
  tile.fill(Qt::gray);
  EXPECT_EQ(MessageOf([&] { SaveTileFile(tile, {}, QString::fromStdString(target.string())); }),
            target.string() + ": Is a directory");
  EXPECT_TRUE(fs::is_empty(target));
}

class ViewerProfile : public testing::TestWithParam<const char*> {};

// The tile is in the source's colours: saved in a format that holds a
// profile, it carries the source's, byte for byte, as tessmo-tile's does.
TEST_P(ViewerProfile, SavedTileKeepsTheSourceProfile) {
  test::TempFolder folder;
  const fs::path source = folder / "profiled.png";
  test::MakePicture("png-icc", source);
  const std::vector<std::uint8_t> expected = test::ProfileOf(source);
  ASSERT_FALSE(expected.empty()) << "the source holds a profile";
  const ProfiledImage opened = LoadPictureFile(QString::fromStdString(source.string()));
  EXPECT_EQ(opened.icc_profile, expected);
  const fs::path target = folder / (std::string("tile.") + GetParam());
  SaveTileFile(opened.image, opened.icc_profile, QString::fromStdString(target.string()));
  EXPECT_EQ(test::ProfileOf(target), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, ViewerProfile, testing::Values("png", "tif", "jpg", "webp"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace tessmo
