// Tiles written in every format and read back by PIL.
#include "formats/write_tile.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include "bmpfile/bmp_writer.h"
#include "fileout/in_out_error.h"
#include "fileout/memory_sink.h"
#include "formats/read_picture.h"
#include "picture/out_of_memory.h"
#include "tests/formats/picture_files.h"
#include "tests/support/address_sanitizer.h"
#include "tests/support/temp_folder.h"
#include "tile/memory_surface.h"


namespace tessmo {
namespace {

using test::TempFolder;

// Width and height differ, so a picture written with the two swapped cannot pass. Nine pixels also
// make BMP rows of 27 bytes, which need a byte of padding.
constexpr int kWidth = 9;
constexpr int kHeight = 6;

// Colours that JPEG keeps close (a smooth ramp) yet no symmetry hides; alpha
// from 0 (with a colour under it that must survive) to 255.
struct Fixture {
  MemorySurface colors{kWidth, kHeight};
  MemorySurface alpha{kWidth, kHeight};
  Fixture() {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // MakeColor takes blue first: blue runs from 40 to 140, green from 60 to 165 and red from
        // 100 to 220, so nothing wraps and neighbouring pixels stay close.
        colors.SetPixel(x, y, MakeColor(40 + 20 * y, 60 + 10 * x + 5 * y, 100 + 15 * x));
        // The alpha surface carries its values in red, the channel Rgba reads back. The first
        // column is fully transparent over real colours, which a writer that clears or
        // premultiplies them would lose.
        alpha.SetPixel(x, y, MakeColor(0, 0, x == 0 ? 0 : (x * 31 + y * 7) % 256));
      }
    }
    // Sets the last pixel to fully opaque; the formula above would give it (8 * 31 + 5 * 7) % 256
    // = 27.
    alpha.SetPixel(kWidth - 1, kHeight - 1, MakeColor(0, 0, 255));
  }
  // The expected bytes in the order the reading side gives them: red, green, blue, alpha, row
  // after row. Without alpha the fourth byte is 255, as for an opaque picture.
  std::vector<std::uint8_t> Rgba(bool with_alpha) const {
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const TColor c = colors.Pixel(x, y);
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                                   static_cast<std::uint8_t>(BlueOf(c)),
                                   static_cast<std::uint8_t>(with_alpha ? RedOf(alpha.Pixel(x, y)) : 255)});
      }
    }
    return bytes;
  }
};

struct WriteCase {
  const char* name;
  const char* file_name;
  bool with_alpha;     // an alpha surface is handed over
  const char* pil_format;
  // Besides being checked itself, the mode decides whether the alpha values are expected back.
  const char* pil_mode;
  int tolerance;      // largest channel difference allowed; 0 for lossless
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

class WriteTileFormat : public ::testing::TestWithParam<WriteCase> {};

// Writes the fixture under the row's name, lets PIL read it, and compares format, mode, size and
// then pixels, exactly or within the row's tolerance.
TEST_P(WriteTileFormat, ReadsBackWithTheTilesPixels) {
  const WriteCase& c = GetParam();
  TempFolder folder;
  const Fixture fixture;
  const std::filesystem::path file = folder / c.file_name;
  // The format comes from the path as it would for a user's file, so the table covers that choice
  // along with the writer.
  WriteTileFile(file.string(), TileFormatOfName(file.string()),
                TileImage{fixture.colors, c.with_alpha ? &fixture.alpha : nullptr});

  const test::ForeignPixels back = test::ReadWithPil(file);
  EXPECT_EQ(back.format, c.pil_format);
  EXPECT_EQ(back.mode, c.pil_mode);
  ASSERT_EQ(back.width, kWidth);
  ASSERT_EQ(back.height, kHeight);
  const std::string mode = c.pil_mode;
  // An alpha surface handed to JPEG or BMP must leave no trace: their rows read back as RGB, so
  // 255 is expected throughout although with_alpha is set.
  const std::vector<std::uint8_t> expected = fixture.Rgba(c.with_alpha && mode == "RGBA");
  ASSERT_EQ(back.rgba.size(), expected.size());
  if (c.tolerance == 0) {
    EXPECT_EQ(back.rgba, expected);
    return;
  }
  int worst = 0;
  // The bytes are widened to int before the subtraction, so 3 - 10 gives -7 and counts as a
  // difference of 7 instead of wrapping. The largest single difference is judged, not an average
  // that could hide one bad pixel.
  for (std::size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(back.rgba[i] - expected[i]));
  EXPECT_LE(worst, c.tolerance);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Opaque, WriteTileFormat, ::testing::Values(
    WriteCase{"Png",        "t.png",  false, "PNG",  "RGB", 0},
    WriteCase{"Tiff",       "t.tif",  false, "TIFF", "RGB", 0},
    WriteCase{"Webp",       "t.webp", false, "WEBP", "RGB", 0},
    WriteCase{"Jpeg",       "t.jpg",  false, "JPEG", "RGB", 16},
    WriteCase{"Bmp",        "t.bmp",  false, "BMP",  "RGB", 0},
    WriteCase{"NoExtension","t",      false, "BMP",  "RGB", 0}),
    test::CaseName());

// Straight alpha where the format has it; JPEG and BMP drop it.
INSTANTIATE_TEST_SUITE_P(WithAlpha, WriteTileFormat, ::testing::Values(
    WriteCase{"Png",        "t.PNG",  true,  "PNG",  "RGBA", 0},
    WriteCase{"Tiff",       "t.tiff", true,  "TIFF", "RGBA", 0},
    WriteCase{"Webp",       "t.webp", true,  "WEBP", "RGBA", 0},
    WriteCase{"Jpeg",       "t.jpeg", true,  "JPEG", "RGB",  16},
    WriteCase{"Bmp",        "t.bmp",  true,  "BMP",  "RGB",  0}),
    test::CaseName());
// clang-format on


std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Taller than one band of rows, and each band deflated on its own thread: the
// joins between bands and the checksum over all of them must hold.
TEST(WriteTile, PngOfManyBandsReadsBackWhateverTheThreads) {
  TempFolder folder;
  constexpr std::int16_t kWide = 301, kHigh = 203;
  MemorySurface colors(kWide, kHigh), alpha(kWide, kHigh);
  std::vector<std::uint8_t> expected;
  // A fixed seed, and unsigned arithmetic that wraps modulo 2^32, make the same noise on every
  // run, so a failure can be repeated.
  std::uint32_t noise = 12345;
  for (int y = 0; y < kHigh; ++y) {
    for (int x = 0; x < kWide; ++x) {
      noise = noise * 1103515245u + 12345u;
      // Smooth in places (long matches), noisy in others (literals).
      const int r = x < 150 ? x % 256 : static_cast<int>(noise >> 24);
      const int g = (y * 3 + x) % 256, b = static_cast<int>((noise >> 16) & 0xFF), a = (x * y) % 256;
      // Blue goes first into MakeColor, while the expected bytes below start with red.
      colors.SetPixel(x, y, MakeColor(b, g, r));
      alpha.SetPixel(x, y, MakeColor(0, 0, a));
      expected.insert(expected.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                       static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)});
    }
  }
  std::string first;
  // One thread gives the reference file. Three and sixteen must reproduce it byte for byte, so the
  // number of threads may decide who deflates a band but not where bands begin or how they are
  // packed.
  for (int threads : {1, 3, 16}) {
    const std::filesystem::path file = folder / ("t" + std::to_string(threads) + ".png");
    WriteTileFile(file.string(), TileFormat::Png, TileImage{colors, &alpha, threads});
    const test::ForeignPixels back = test::ReadWithPil(file);
    EXPECT_EQ(back.mode, "RGBA") << threads;
    EXPECT_EQ(back.rgba, expected) << threads << " threads";
    // Filled on the first pass only, when the file is compared with itself; the later passes
    // compare with the file of one thread.
    if (first.empty()) first = ReadAll(file);
    EXPECT_EQ(ReadAll(file), first) << threads << " threads: the same bytes";
  }
}

// The reference is WriteBmp24 called directly. The file route is given an alpha surface and the
// sink route none, and both must end in the same bytes, so alpha may not change a BMP.
TEST(WriteTile, BmpIsTheProjectsOwnWriterByteForByte) {
  TempFolder folder;
  const Fixture fixture;
  WriteBmp24((folder / "plain.bmp").string(), kWidth, kHeight, fixture.colors);
  WriteTileFile((folder / "tile.bmp").string(), TileFormat::Bmp, TileImage{fixture.colors, &fixture.alpha});
  EXPECT_EQ(ReadAll(folder / "tile.bmp"), ReadAll(folder / "plain.bmp"));
  MemorySink sink;
  WriteTile(sink, TileFormat::Bmp, TileImage{fixture.colors});
  EXPECT_EQ(std::string(sink.Bytes().begin(), sink.Bytes().end()), ReadAll(folder / "plain.bmp"));
}

TEST(WriteTile, ASinkGetsTheFilesBytes) {
  TempFolder folder;
  const Fixture fixture;
  for (TileFormat format : {TileFormat::Png, TileFormat::Tiff, TileFormat::Webp, TileFormat::Jpeg}) {
    // One name serves all four formats: the format is passed, not taken from the name, and each
    // round replaces the file of the one before.
    const std::filesystem::path file = folder / "tile";
    WriteTileFile(file.string(), format, TileImage{fixture.colors, &fixture.alpha});
    MemorySink sink;
    WriteTile(sink, format, TileImage{fixture.colors, &fixture.alpha});
    EXPECT_EQ(std::string(sink.Bytes().begin(), sink.Bytes().end()), ReadAll(file)) << TileFormatWord(format);
  }
}

// The old tile has to survive a write that cannot finish. The child process makes the failing
// write, the parent then looks at the folder.
TEST(WriteTile, AFailedWriteLeavesTheOldFileAndNoOtherFile) {
  TempFolder folder;
  const Fixture fixture;
  const std::filesystem::path file = folder / "t.png";
  std::ofstream(file, std::ios::binary) << "old tile";
  // A file-size limit below the PNG's size: the write fails part way.
  const pid_t pid = ::fork();
  // The limit is set in a child because it would otherwise hold for the tests that follow. The
  // child leaves through _exit, which runs no destructors, so its copy of folder is not torn down
  // while the parent still needs the real one.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Not one byte may be added to a file. With SIGXFSZ ignored the write returns an error; the
    // signal's default action would end the process before anything could be reported.
    const rlimit limit{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WriteTileFile(file.string(), TileFormat::Png, TileImage{fixture.colors, &fixture.alpha});
    } catch (const EInOutError& error) {
      ::_exit(error.Code() == kDiskFull ? 0 : 2);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // False if a signal ended the child, in which case there is no exit status to judge.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error; 2: another code than a full disk";
  EXPECT_EQ(ReadAll(file), "old tile");
  // Counts the entries of the folder: t.png must be the only one, so a partly written helper file
  // may not stay behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
}

TEST(WriteTile, FailuresCarryTheFileErrorCodes) {
  TempFolder folder;
  const Fixture fixture;
  struct Row {
    std::string file_name;
    int code;
  };
  // The first path lies in a folder that does not exist, so the file cannot be created. /dev/full
  // is a Linux device that can be opened but answers each write with "no space left", so this
  // failure comes only when bytes are written.
  for (const Row& row : {Row{(folder / "missing" / "t.png").string(), kInvalidFileName},
                         Row{"/dev/full", kDiskFull}}) {
    try {
      WriteTileFile(row.file_name, TileFormat::Png, TileImage{fixture.colors});
      ADD_FAILURE() << row.file_name << ": no error";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.Code(), row.code) << row.file_name;
    }
  }
}

// A profile of three markers' length in a JPEG, made by PIL from a real one.
std::vector<std::uint8_t> LongProfile(const TempFolder& folder) {
  test::MakePicture("png-icc-big", folder / "profiled.png");
  return test::ProfileOf(folder / "profiled.png");
}

// The bytes as given, whatever QColorSpace would make of them; BMP has no
// place for them and stays the project's 24-bit file.
TEST(WriteTile, TheProfileGoesInUnchanged) {
  TempFolder folder;
  const Fixture fixture;
  const std::vector<std::uint8_t> profile = LongProfile(folder);
  // A JPEG marker segment counts at most 65535 bytes, of which the length takes 2 and the ICC
  // header 14, leaving 65519 for the profile. The bound is thus 131038 bytes, and a longer profile
  // needs a third marker, whose order and joining are tested too.
  ASSERT_GT(profile.size(), 3u * 65519u - 65519u) << "longer than two JPEG markers hold";
  for (const char* name : {"t.png", "t.tif", "t.jpg", "t.webp"}) {
    const std::filesystem::path file = folder / name;
    WriteTileFile(file.string(), TileFormatOfName(file.string()), TileImage{fixture.colors, &fixture.alpha, 2, profile});
    EXPECT_EQ(test::ProfileOf(file), profile) << name;
    EXPECT_EQ(test::ReadWithPil(file).width, kWidth) << name;
    // Without a profile, none is written.
    WriteTileFile(file.string(), TileFormatOfName(file.string()), TileImage{fixture.colors, &fixture.alpha});
    // The same file is written again without a profile, and the one from the first write must be
    // gone.
    EXPECT_EQ(test::ProfileOf(file), std::vector<std::uint8_t>{}) << name;
  }
  WriteTileFile((folder / "plain.bmp").string(), TileFormat::Bmp, TileImage{fixture.colors});
  WriteTileFile((folder / "t.bmp").string(), TileFormat::Bmp, TileImage{fixture.colors, nullptr, 2, profile});
  EXPECT_EQ(ReadAll(folder / "t.bmp"), ReadAll(folder / "plain.bmp"));
}

// A picture of 16-bit samples that say where they are, in every layout.
DecodedPicture SixteenBitPicture(ChannelLayout layout) {
  DecodedPicture picture(kWidth, kHeight, layout, 16);
  for (int y = 0; y < kHeight; ++y) {
    for (std::size_t i = 0; i < picture.RowSamples(); ++i) {
      // The samples run over alpha too and use both bytes: row 1, sample 2 is 9001 + 8198 + 17 =
      // 17216, or 0x4340. The sum reaches 188487 at most, so the remainder wraps it into 16 bits.
      picture.Row16(y)[i] = static_cast<std::uint16_t>((y * 9001 + static_cast<int>(i) * 4099 + 17) % 65536);
    }
  }
  return picture;
}

// Another struct than the DepthCase of the reading tests; each lives in the unnamed namespace of
// its own file, so the two do not clash.
struct DepthCase {
  const char* name;
  const char* file_name;
  ChannelLayout layout;
  const char* channels;  // ImageMagick's word for them
};

std::ostream& operator<<(std::ostream& os, const DepthCase& c) { return os << c.name; }

// Checks a written picture from two sides: ImageMagick reads layout, depth and samples, then
// DecodePicture reads the file again. An error shared by the project's reader and writer would
// pass the second check but not the first.
class WritePictureDepth : public ::testing::TestWithParam<DepthCase> {};

// PNG and TIFF keep the picture's layout and every bit of its samples.
TEST_P(WritePictureDepth, KeepsLayoutAndSixteenBits) {
  const DepthCase& c = GetParam();
  TempFolder folder;
  const DecodedPicture picture = SixteenBitPicture(c.layout);
  const std::filesystem::path file = folder / c.file_name;
  WritePictureFile(file.string(), TileFormatOfName(file.string()), picture);
  EXPECT_EQ(test::ChannelsAndDepthOf(file), std::string(c.channels) + " 16");
  const std::vector<std::uint16_t> back = test::SixteenBitRgba(file);
  ASSERT_EQ(back.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  const int channels = picture.Channels();
  // One or two channels mean grey, without or with alpha.
  const bool grey = channels <= 2;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint16_t* in = picture.Row16(y) + x * channels;
      // The samples read back are four to a pixel whatever the file's layout: x 2 of row 1 starts
      // at (1 * 9 + 2) * 4 = 44.
      const std::uint16_t* out = back.data() + (y * kWidth + x) * 4;
      // A grey file comes back with its one value in red, green and blue, so all three are held
      // against sample 0.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k], in[grey ? 0 : k]) << "x " << x << " y " << y << " channel " << k;
      // A file without alpha reads back as opaque, which in 16 bits is 0xFFFF.
      EXPECT_EQ(out[3], HasAlpha(c.layout) ? in[channels - 1] : 0xFFFF) << "x " << x << " y " << y;
    }
  }
  // And the project's own reader takes back what its writer wrote.
  const DecodedPicture read = DecodePicture(file.string());
  // Layout and depth come first because the row comparison below takes its length from the picture
  // read back.
  ASSERT_EQ(read.Layout(), c.layout);
  ASSERT_EQ(read.Depth(), 16);
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_TRUE(std::equal(read.Row16(y), read.Row16(y) + read.RowSamples(), picture.Row16(y))) << "row " << y;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(PngAndTiff, WritePictureDepth, ::testing::Values(
    DepthCase{"GreyPng",       "g.png",  ChannelLayout::kGrey,      "gray"},
    DepthCase{"GreyAlphaPng",  "ga.png", ChannelLayout::kGreyAlpha, "graya"},
    DepthCase{"RgbPng",        "c.png",  ChannelLayout::kRgb,       "srgb"},
    DepthCase{"RgbaPng",       "ca.png", ChannelLayout::kRgba,      "srgba"},
    DepthCase{"GreyTiff",      "g.tif",  ChannelLayout::kGrey,      "gray"},
    DepthCase{"GreyAlphaTiff", "ga.tif", ChannelLayout::kGreyAlpha, "graya"},
    DepthCase{"RgbTiff",       "c.tif",  ChannelLayout::kRgb,       "srgb"},
    DepthCase{"RgbaTiff",      "ca.tif", ChannelLayout::kRgba,      "srgba"}),
    test::CaseName());
// clang-format on

// The other formats take 8 bits, each sample the nearest value.
TEST(WritePicture, EightBitFormatsTakeTheNearestValue) {
  TempFolder folder;
  const DecodedPicture picture = SixteenBitPicture(ChannelLayout::kRgba);
  std::vector<std::uint8_t> expected;
  // EightBitOf gives the rounded value, which need not be the high byte: the last sample, 57415,
  // is 223.4 * 257 and becomes 223, while its high byte is 224.
  for (int y = 0; y < kHeight; ++y)
    for (std::size_t i = 0; i < picture.RowSamples(); ++i) expected.push_back(EightBitOf(picture.Row16(y)[i]));
  WritePictureFile((folder / "t.webp").string(), TileFormat::Webp, picture);
  EXPECT_EQ(test::ReadWithPil(folder / "t.webp").rgba, expected);
  WritePictureFile((folder / "t.bmp").string(), TileFormat::Bmp, picture);
  const std::vector<std::uint8_t> bmp = test::ReadWithPil(folder / "t.bmp").rgba;
  ASSERT_EQ(bmp.size(), expected.size());
  // Every fourth byte is alpha, which the BMP does not keep, so it reads back as 255; the colours
  // must still match exactly.
  for (std::size_t i = 0; i < bmp.size(); ++i) EXPECT_EQ(bmp[i], i % 4 == 3 ? 255 : expected[i]) << "byte " << i;
  // Grey stays grey in a JPEG.
  WritePictureFile((folder / "g.jpg").string(), TileFormat::Jpeg, SixteenBitPicture(ChannelLayout::kGrey));
  // "L" is PIL's mode for 8-bit grey, so the picture was not widened to three channels.
  EXPECT_EQ(test::ReadWithPil(folder / "g.jpg").mode, "L");
}

// A picture read upright is written without a tag that would turn it again.
TEST(WriteTile, TurnedInputsGiveFilesWithoutOrientation) {
  TempFolder folder;
  // Orientation 6 means the stored rows need a quarter turn. DecodePicture has already made it, so
  // picture is upright from here on.
  test::MakePicture("jpeg-orientation-6", folder / "turned.jpg");
  const DecodedPicture picture = DecodePicture((folder / "turned.jpg").string());
  for (const char* name : {"t.jpg", "t.tif", "t.png", "t.webp"}) {
    const std::filesystem::path file = folder / name;
    WritePictureFile(file.string(), TileFormatOfName(file.string()), picture);
    EXPECT_EQ(test::OrientationOf(file), "none") << name;
    // On a picture that is not square, a second quarter turn would show as width and height
    // changing places.
    EXPECT_EQ(test::ReadWithPil(file).width, picture.Width()) << name;
  }
}

// Runs `body` in a child process and gives its exit status, or 128 + the
// signal that ended it.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  // Signals land above 128, SIGABRT for instance as 134, clear of the codes the callers below use.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr uid_t kUnusedUid = 65534;  // nobody: a user with no other process

// No thread to be had (a process limit of none, as nobody since root
// ignores it): the encoder bands the rows on the calling thread alone.
TEST(WriteTile, PngWithoutThreadsIsTheSameFile) {
  TempFolder folder;
  const Fixture fixture;
  MemorySink expected;
  // Made in the parent, before any limit, so threads are available for it. The child gets a copy
  // of these bytes through the fork and compares there.
  WriteTile(expected, TileFormat::Png, TileImage{fixture.colors, &fixture.alpha, 16});
  EXPECT_EQ(InChild([&] {
              // The user is changed before the limit is set, because the limit counts the
              // processes of the user and does not bind root. When the tests run as an ordinary
              // user this step is skipped.
              if (::geteuid() == 0 && ::setuid(kUnusedUid) != 0) return 90;
              const rlimit none{0, 0};
              if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 91;
              MemorySink sink;
              WriteTile(sink, TileFormat::Png, TileImage{fixture.colors, &fixture.alpha, 16});
              return sink.Bytes() == expected.Bytes() ? 0 : 1;
            }),
            0)
      << "90, 91: the limit could not be set; 1: other bytes";
}

// libwebp's want of memory, in the copy it imports and in the encoder
// itself, is the programs' one memory message.
TEST(WriteTile, WebpOutOfMemorySaysSo) {
#ifdef TESSMO_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#else
  constexpr std::int16_t kSide = 2048;
  // The product starts as size_t and is 16777216 bytes, one picture at four bytes a pixel; the
  // limits below are measured in it.
  const std::size_t rgba = std::size_t{kSide} * kSide * 4;
  MemorySurface colors(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) colors.SetPixel(x, y, MakeColor(x % 256, (x * y) % 256, y % 256));
  // Room for one and a half pictures, 25165824 bytes, and for three, 50331648. Both are too little
  // for the encoder, and both must end in the same message.
  for (const std::size_t room : {rgba + rgba / 2, 3 * rgba}) {
    EXPECT_EQ(InChild([&] {
                // The first number in statm is the size of the process's address space in pages,
                // the quantity RLIMIT_AS limits. Adding room to it leaves the same space free
                // however much the test program has mapped already.
                std::ifstream statm("/proc/self/statm");
                std::size_t pages = 0;
                statm >> pages;
                const rlim_t limit = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + room;
                const rlimit address_space{limit, limit};
                if (::setrlimit(RLIMIT_AS, &address_space) != 0) return 91;
                try {
                  MemorySink sink;
                  WriteTile(sink, TileFormat::Webp, TileImage{colors, nullptr, 1});
                  return 1;
                } catch (const EOutOfMemory& error) {
                  return error.Message() == kOutOfMemoryText ? 0 : 2;
                } catch (...) {
                  // Nothing may leave body as an exception: it would skip _exit and unwind into
                  // the child's copy of the test runner.
                  return 3;
                }
              }),
              0)
        << "room " << room << ": 1 encoded anyway, 2 another text, 3 another error";
  }
#endif
}

}  // namespace
}  // namespace tessmo
