// The viewer's Open on pictures cut in half: the same refusal as tessmo-tile's,
// in the window's error box once the read in the background has failed, and
// the window keeps what it showed.
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "tests/formats/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/modal_answerer.h"
#include "view/view_window.h"

namespace tessmo {
namespace {

constexpr int kWaitMs = 30000;

bool ProcessEventsUntil(const std::function<bool()>& done) {
  const QDeadlineTimer deadline(kWaitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TEST(ViewerOpen, APictureCutInHalfShowsTheBadPictureMessage) {
  test::TempFolder folder;
  ViewWindow window;
  window.show();
  ModalAnswerer answerer;
  test::MakePicture("png", folder / "whole.png");
  window.OpenFile(QString::fromStdString((folder / "whole.png").string()));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !window.Source().isNull(); })) << "the whole picture never showed";
  const QImage shown = window.Source();
  for (const char* kind : {"jpeg-big", "gif-big"}) {
    const std::filesystem::path file = folder / kind;
    test::MakePicture(kind, file);
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    answerer.Expect(ModalAnswerer::PressOk());
    window.OpenFile(QString::fromStdString(file.string()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return answerer.AllAnswered() && !QApplication::activeModalWidget(); }))
        << kind << ": no error box";
    ASSERT_FALSE(answerer.seen.empty());
    EXPECT_EQ(answerer.seen.back().text.toStdString(),
              "ファイル " + file.string() + " の画像が不正です (画像の途中でファイルが終わっています)。")
        << kind;
    EXPECT_EQ(window.Source(), shown) << kind;
  }
  EXPECT_EQ(answerer.unexpected, 0);
}

}  // namespace
}  // namespace tessmo
