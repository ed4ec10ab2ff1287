// Rows stored at their places as a sweep finishes them, in any order: the
// file must hold the one-thread writer's bytes, and a failure must surface
// as the writer in file order raises it.
#include "bmpfile/bmp_row_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bmpfile/bmp_writer.h"
#include "fileout/in_out_error.h"
#include "fileout/memory_sink.h"
#include "fileout/replace_file.h"
#include "tests/bmpfile/bmp_bytes.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_pictures.h"
#include "tile/memory_surface.h"
#include "tile/packed_surface.h"

namespace tessmo {
namespace {

using test::Bytes;
using test::Encode;

// How the rows are handed on before Finish.
enum class Order {
  kNone,       // all left to Finish
  kAscending,  // picture rows top-down, the file's end first
  kScattered,  // ranges of any length in a random order, a few left out
  kRefused,    // the sink stores in order only
};

std::vector<std::pair<int, int>> Ranges(Order order, int height, unsigned seed) {
  std::vector<std::pair<int, int>> ranges;
  if (order == Order::kNone || order == Order::kRefused) return ranges;
  std::mt19937 random(seed);
  for (int y = 0; y < height;) {
    const int count = std::min(height - y, order == Order::kAscending ? 16 : 1 + static_cast<int>(random() % 40));
    ranges.emplace_back(y, count);
    y += count;
  }
  if (order == Order::kScattered) {
    std::shuffle(ranges.begin(), ranges.end(), random);
    ranges.resize(ranges.size() - ranges.size() / 8);  // Finish stores the rest
  }
  return ranges;
}

// The file of `packed`, its rows handed on in `order` before Finish.
void WriteRows(ByteSink& sink, const PackedSurface& packed, Order order, unsigned seed) {
  BmpRowWriter writer(sink, packed);
  for (const auto& [first, count] : Ranges(order, packed.Height(), seed)) writer.RowsDone(first, count);
  writer.Finish();
}

struct RowsCase {
  const char* name;
  std::int16_t width;
  std::int16_t height;
  Order order;
};

void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

using BmpRowWriterBytes = testing::TestWithParam<RowsCase>;

TEST_P(BmpRowWriterBytes, SameBytesAsTheWriterInFileOrder) {
  const RowsCase& c = GetParam();
  const MemorySurface pixels = test::RandomPicture(c.width, c.height, 7);
  const PackedSurface packed(pixels);
  MemorySink sink;
  if (c.order == Order::kRefused) sink.RefusePlacedWrites();
  WriteRows(sink, packed, c.order, 8);
  const Bytes expected = Encode(c.width, c.height, pixels);
  const Bytes& bytes = sink.Bytes();
  ASSERT_EQ(bytes.size(), expected.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], expected[i]) << "byte " << i;
}

// Pads of 0 to 3 bytes, rows across strips, pieces of about half a
// megabyte cut by the ranges, one row and one column.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, BmpRowWriterBytes, testing::Values(
    RowsCase{"OnePixel",              1,     1,    Order::kAscending},
    RowsCase{"PadTwoScattered",       2,     300,  Order::kScattered},
    RowsCase{"StripAndAPixel",        65,    77,   Order::kScattered},
    RowsCase{"ManyPiecesAscending",   1001,  3000, Order::kAscending},
    RowsCase{"ManyPiecesScattered",   1001,  3000, Order::kScattered},
    RowsCase{"ManyPiecesAtFinish",    1001,  3000, Order::kNone},
    RowsCase{"ManyPiecesRefused",     1001,  3000, Order::kRefused},
    RowsCase{"WidestRowsScattered",   16383, 40,   Order::kScattered},
    RowsCase{"OneColumnScattered",    1,     5000, Order::kScattered},
    RowsCase{"ZeroWidth",             0,     50,   Order::kAscending},
    RowsCase{"ZeroHeight",            50,    0,    Order::kAscending}
), test::CaseName());
// clang-format on

// A sink whose placed writes fail after a few.
class FailingSink final : public ByteSink {
 public:
  explicit FailingSink(int good_writes) : good_writes_(good_writes) {}
  void Write(const std::uint8_t*, std::size_t) override {}
  bool BeginPlacedWrites(std::uint64_t) override { return true; }
  void WriteAt(std::uint64_t, const std::uint8_t*, std::size_t) override {
    if (good_writes_-- <= 0) throw EInOutError(kDiskFull);
  }

 private:
  int good_writes_;
};

TEST(BmpRowWriterFailure, FinishRaisesTheFirstFailedStore) {
  const PackedSurface packed(test::RandomPicture(1001, 3000, 9));
  for (int good : {0, 3}) {
    for (bool reported : {false, true}) {
      FailingSink sink(good);
      BmpRowWriter writer(sink, packed);
      if (reported) {
        for (const auto& [first, count] : Ranges(Order::kAscending, 3000, 10)) writer.RowsDone(first, count);
      }
      int code = 0;
      try {
        writer.Finish();
      } catch (const EInOutError& e) {
        code = e.Code();
      }
      EXPECT_EQ(code, kDiskFull) << good << " good writes, rows " << (reported ? "reported" : "left to Finish");
    }
  }
}

TEST(BmpRowWriterFailure, DestroyedWithRowsWaitingOnAnErrorPath) {
  const PackedSurface packed(test::RandomPicture(1001, 3000, 11));
  MemorySink sink;
  {
    BmpRowWriter writer(sink, packed);
    for (const auto& [first, count] : Ranges(Order::kScattered, 3000, 12)) writer.RowsDone(first, count);
  }
  SUCCEED() << "the thread stopped without Finish";
}

// Through the file the tool replaces: rows handed on in the sweep's order,
// the old file's bytes replaced whole.
TEST(BmpRowWriterFile, ReplacesTheFileWithTheWritersBytes) {
  const test::TempFolder folder;
  const auto target = folder / "tile.bmp";
  test::WriteFileBytes(target, Bytes(20'000'000, 0x77));
  const MemorySurface pixels = test::RandomPicture(2000, 1500, 13);
  const PackedSurface packed(pixels);
  ReplaceFile(
      target.string(), BmpFileSize(2000, 1500), [&](ByteSink& sink) { WriteRows(sink, packed, Order::kScattered, 14); },
      ReplaceSync::kNone);
  EXPECT_EQ(test::ReadFileBytes(target), Encode(2000, 1500, pixels));
}

// Under a file-size limit the file would pass, the rows go in file order,
// so that no write starts beyond the limit: that would raise SIGXFSZ, which
// kills a process that does not ignore it. Run in a child with the signal's
// own action: the child must exit, not be killed, with a full disk.
TEST(BmpRowWriterFile, FileSizeLimitIsAFullDiskNeverASignal) {
  const test::TempFolder folder;
  const auto target = folder / "tile.bmp";
  const PackedSurface packed(test::RandomPicture(1001, 3000, 15));  // 9 MB
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 2'000'000;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    int code = 0;
    try {
      ReplaceFile(
          target.string(), BmpFileSize(1001, 3000),
          [&](ByteSink& sink) { WriteRows(sink, packed, Order::kAscending, 16); }, ReplaceSync::kNone);
    } catch (const EInOutError& e) {
      code = e.Code();
    }
    ::_exit(code == kDiskFull ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no full disk raised";
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace tessmo
