// Where the system gives no thread, every writer that would use one stores
// the same bytes on the calling thread: the rows stored as they are
// finished, and the writeback handed on every few megabytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "bmpfile/bmp_row_writer.h"
#include "fileout/file_sink.h"
#include "tests/bmpfile/bmp_bytes.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tile/packed_surface.h"

namespace tessmo {
namespace {

// Large enough for several pieces of rows and for the writeback's thread.
constexpr std::int16_t kWidth = 1500;
constexpr std::int16_t kHeight = 1200;

TEST(BmpWithoutThreads, EveryWriterStoresTheOneThreadWritersBytes) {
  test::TempFolder folder;
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::all);  // for the unused user
  const MemorySurface picture = test::RandomPicture(kWidth, kHeight, 21);
  const test::Bytes expected = test::Encode(kWidth, kHeight, picture);
  const std::filesystem::path rows_file = folder / "rows.bmp";
  const test::ChildEnd end = test::RunWithoutThreads([&] {
    const PackedSurface packed(picture);
    FileSink file(rows_file.string());
    BmpRowWriter writer(file, packed);
    writer.RowsDone(0, kHeight);
    writer.Finish();
    file.Close();
    return 0;
  });
  EXPECT_EQ(end, test::ChildEnd::Exit(0)) << test::kChildRaised << ": a writer raised";
  EXPECT_EQ(test::ReadFileBytes(rows_file), expected);
}

}  // namespace
}  // namespace tessmo
