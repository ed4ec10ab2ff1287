// The viewer's Open on pictures cut in half: the same refusal as tessmo-tile's,
// raised to the window's error box, and the window keeps what it showed.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "picture/graphic_error.h"
#include "tests/formats/picture_files.h"
#include "tests/support/temp_folder.h"
#include "view/view_window.h"

namespace tessmo {
namespace {

TEST(ViewerOpen, APictureCutInHalfRaisesTheBadPictureMessage) {
  test::TempFolder folder;
  ViewWindow window;
  test::MakePicture("png", folder / "whole.png");
  window.OpenFile(QString::fromStdString((folder / "whole.png").string()));
  const QImage shown = window.Source();
  for (const char* kind : {"jpeg-big", "gif-big"}) {
    const std::filesystem::path file = folder / kind;
    test::MakePicture(kind, file);
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    try {
      window.OpenFile(QString::fromStdString(file.string()));
      ADD_FAILURE() << kind << ": opened";
    } catch (const EInvalidGraphic& error) {
      EXPECT_EQ(error.Message(), "ファイル " + file.string() + " の画像が不正です (画像の途中でファイルが終わっています)") << kind;
    }
    EXPECT_EQ(window.Source(), shown) << kind;
  }
}

}  // namespace
}  // namespace tessmo
