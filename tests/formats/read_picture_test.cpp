// Pictures made by PIL and ImageMagick, read by ReadPicture and compared with
// what PIL reads from the same files.
#include "formats/read_picture.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include "bmpfile/bmp_writer.h"
#include "picture/picture_loader.h"
#include "tests/support/temp_folder.h"
#include "tests/formats/picture_files.h"
#include "tile/exception.h"
#include "tile/memory_surface.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

using test::TempFolder;

struct ReadCase {
  const char* name;
  const char* kind;       // what picture_files.py makes
  const char* convert_to;  // "" or ImageMagick's output name for that picture
  const char* file_name;   // the name it is read under
  bool alpha;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class ReadByContent : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadByContent, GivesThePixelsAnotherReaderSees) {
  const ReadCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = folder / c.file_name;
  if (*c.convert_to != '\0') {
    const std::filesystem::path made = folder / "made.png";
    test::MakePicture(c.kind, made);
    test::RunCommand(std::string(TESSMO_CONVERT) + " " + test::Quoted(made.string()) + " " + c.convert_to + ":" +
                     test::Quoted(file.string()));
  } else {
    test::MakePicture(c.kind, file);
  }
  const test::ForeignPixels expected = test::ReadWithPil(file);

  const QImage image = ReadPicture(file.string());
  EXPECT_EQ(image.format(), c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  ASSERT_EQ(image.width(), expected.width);
  ASSERT_EQ(image.height(), expected.height);
  EXPECT_EQ(test::RgbaBytes(image), expected.rgba) << "PIL reads it as " << expected.mode;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(MadeByPil, ReadByContent, ::testing::Values(
    ReadCase{"Png",           "png",          "", "p.png",  false},
    ReadCase{"RgbaPng",       "png-rgba",     "", "p.png",  true},
    ReadCase{"OpaqueRgbaPng", "png-rgba-opaque", "", "p.png", false},
    ReadCase{"GreyPng",       "png-grey",     "", "p.png",  false},
    ReadCase{"PalettePng",    "png-palette",  "", "p.png",  false},
    ReadCase{"Jpeg",          "jpeg",         "", "p.jpg",  false},
    ReadCase{"Tiff",          "tiff",         "", "p.tif",  false},
    ReadCase{"Webp",          "webp",         "", "p.webp", false},
    ReadCase{"RgbaWebp",      "webp-rgba",    "", "p.webp", true},
    ReadCase{"Gif",           "gif",          "", "p.gif",  false},
    ReadCase{"GifFirstFrame", "gif-animated", "", "p.gif",  false},
    ReadCase{"Tga",           "tga",          "", "p.tga",  false},
    ReadCase{"Ppm",           "ppm",          "", "p.ppm",  false},
    ReadCase{"Pgm",           "pgm",          "", "p.pgm",  false}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(MadeByImageMagick, ReadByContent, ::testing::Values(
    ReadCase{"Png",           "png",          "png",  "m.png",  false},
    ReadCase{"RgbaPng",       "png-rgba",     "png",  "m.png",  true},
    ReadCase{"Tiff",          "png",          "tiff", "m.tiff", false},
    ReadCase{"Jpeg",          "png",          "jpeg", "m.jpeg", false},
    ReadCase{"Gif",           "png",          "gif",  "m.gif",  false},
    ReadCase{"Ppm",           "png",          "ppm",  "m.ppm",  false}),
    test::CaseName());

// The content decides, whatever the name says, once the name is not BMP, ICO or WMF.
INSTANTIATE_TEST_SUITE_P(Names, ReadByContent, ::testing::Values(
    ReadCase{"NoExtension",      "png",      "", "picture",        false},
    ReadCase{"JpegNamedPng",     "jpeg",     "", "photo.png",      false},
    ReadCase{"LongExtension",    "png-rgba", "", "p.texture",      true}),
    test::CaseName());
// clang-format on

TEST(ReadPicture, SixteenBitChannelsRoundToTheNearestEightBitValue) {
  TempFolder folder;
  // picture_files.py: samples 0, 65535, 25700, 25829, 51528, 1000; x / 257 rounded.
  const int eight[] = {0, 255, 100, 101, 200, 4};
  for (const char* kind : {"png-48", "png-grey16"}) {
    const std::filesystem::path file = folder / (std::string(kind) + ".png");
    test::MakePicture(kind, file);
    const QImage image = ReadPicture(file.string());
    ASSERT_EQ(image.format(), QImage::Format_RGB32) << kind;
    ASSERT_EQ(image.width(), 6) << kind;
    for (int x = 0; x < 6; ++x) {
      const QRgb pixel = image.pixel(x, 0);
      EXPECT_EQ(qRed(pixel), eight[x]) << kind << " x " << x;
      // The RGB file holds the samples backwards in green and inverted in blue.
      const bool grey = std::string(kind) == "png-grey16";
      EXPECT_EQ(qGreen(pixel), grey ? eight[x] : eight[5 - x]) << kind << " x " << x;
      EXPECT_EQ(qBlue(pixel), grey ? eight[x] : 255 - eight[x]) << kind << " x " << x;
    }
  }
}

enum class Made { Picture, Bytes, Folder, Nothing };

struct FailureCase {
  const char* name;
  Made made;
  const char* what;      // the picture_files.py kind or the bytes
  const char* file_name;  // under the scratch folder
  std::string message;   // "NAME" stands for the file's path
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class ReadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReadFailure, RaisesItsMessage) {
  const FailureCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = folder / c.file_name;
  switch (c.made) {
    case Made::Picture: test::MakePicture(c.what, file); break;
    case Made::Bytes: std::ofstream(file, std::ios::binary) << c.what; break;
    case Made::Folder: std::filesystem::create_directory(file); break;
    case Made::Nothing: break;
  }
  std::string message = c.message;
  if (const auto at = message.find("NAME"); at != std::string::npos) message.replace(at, 4, file.string());
  try {
    ReadPicture(file.string());
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), message);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ByContent, ReadFailure, ::testing::Values(
    FailureCase{"NoReaderKnowsIt", Made::Bytes,   "whatever this is", "x.png",      "ファイル NAME の画像形式は認識できません"},
    FailureCase{"EmptyFile",       Made::Bytes,   "",                 "empty.png",  "ファイル NAME の画像形式は認識できません"},
    FailureCase{"Missing",         Made::Nothing, "",                 "absent.png", "ファイル NAME は開けません"},
    FailureCase{"Folder",          Made::Folder,  "",                 "dir.png",    "ファイル NAME は開けません"},
    // Claims its size in the header and holds one row: refused before decoding.
    FailureCase{"TooManyPixels",   Made::Picture, "png-claims-16385x16384", "big.png",  "画像の大きさ 16385 x 16384 は処理できません (画素数は 268435456 まで)"},
    FailureCase{"TooWide",         Made::Picture, "png-claims-40000x2",     "wide.png", "画像の大きさ 40000 x 2 は処理できません (幅と高さは 32767 まで)"}),
    test::CaseName());

// These names go to the project's own loader, which knows nothing of content.
INSTANTIATE_TEST_SUITE_P(ByOwnLoader, ReadFailure, ::testing::Values(
    FailureCase{"PngNamedBmp",      Made::Picture, "png", "p.bmp",      "ビットマップイメージが不正です"},
    FailureCase{"PngNamedUpperBmp", Made::Picture, "png", "p.BMP",      "ビットマップイメージが不正です"},
    FailureCase{"PngNamedIco",      Made::Picture, "png", "p.ico",      "アイコンイメージが不正です"},
    FailureCase{"PngNamedWmf",      Made::Picture, "png", "p.wmf",      "メタファイルが不正です"},
    FailureCase{"MissingBmp",       Made::Nothing, "",    "absent.bmp", "ファイル NAME は開けません"}),
    test::CaseName());
// clang-format on

TEST(ReadPicture, BmpFilesReadAsTheWindowOpensThem) {
  TempFolder folder;
  MemorySurface source(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) source.SetPixel(x, y, MakeColor(x * 50, y * 90, 255 - x * y * 17));
  const std::string file = (folder / "p.Bmp").string();
  WriteBmp24(file, 5, 3, source);
  const QImage read = ReadPicture(file);
  EXPECT_EQ(read.format(), QImage::Format_RGB32);
  EXPECT_EQ(read, LoadPicture(file).Bitmap());
}

TEST(ReadPicture, BytesWithoutANameReadAsTheFileDoes) {
  TempFolder folder;
  for (const char* kind : {"png-rgba", "jpeg", "gif"}) {
    const std::filesystem::path file = folder / kind;
    test::MakePicture(kind, file);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(ReadPictureBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), "-"),
              ReadPicture(file.string()))
        << kind;
  }
  try {
    ReadPictureBytes(QByteArray("not a picture"), "-");
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "ファイル - の画像形式は認識できません");
  }
}

}  // namespace
}  // namespace tessmo
