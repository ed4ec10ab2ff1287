// Pictures made by PIL and ImageMagick, read by ReadPicture and DecodePicture
// and compared with what PIL (or ImageMagick, for 16-bit samples) reads from
// the same files.
#include "formats/read_picture.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "bmpfile/bmp_writer.h"
#include "picture/picture_loader.h"
#include "tests/formats/picture_files.h"
#include "tests/formats/stderr_capture.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"
#include "tile/exception.h"
#include "tile/memory_surface.h"

namespace tessmo {
namespace {

using test::TempFolder;

struct ReadCase {
  const char* name;
  const char* kind;      // what picture_files.py makes
  const char* convert;   // "" or ImageMagick's options and format for that picture
  const char* file_name;  // the name it is read under
  // Says which QImage format is expected, not whether a pixel is transparent: a wholly opaque RGBA
  // picture still counts as one with alpha.
  bool alpha;
  const char* reader = "pil";  // how the expected pixels are had (picture_files.py)
  // The expected pixels are those of the picture ImageMagick was given:
  // its PSD reader blends colours under partial alpha, its writer does not.
  bool against_source = false;
};

// gtest prints a row through this operator; without it a failure would show the raw bytes of the
// struct. It has to stay in the namespace of ReadCase to be found.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

// Puts one picture at folder / file_name and returns that path, so a call can stand directly where
// a path is wanted. The tests of pixels, depth, profiles and failures share it.
std::filesystem::path Make(const TempFolder& folder, const char* kind, const char* convert, const char* file_name) {
  const std::filesystem::path file = folder / file_name;
  // The choice hangs on the first character, so convert must point at a string, empty or not, and
  // may not be null.
  if (*convert != '\0') {
    test::MakeWithImageMagick(kind, convert, file);
  } else {
    test::MakePicture(kind, file);
  }
  return file;
}

// Each table instantiates this one suite under its own prefix, which is why Png or Rgb can be the
// name of a row in more than one of them.
class ReadByContent : public ::testing::TestWithParam<ReadCase> {};

// Another reader's view of the same file is the reference, so loss in writing, as in a JPEG or a
// palette of 16 colours, is already in the expected pixels and the comparison can be exact.
TEST_P(ReadByContent, GivesThePixelsAnotherReaderSees) {
  const ReadCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = Make(folder, c.kind, c.convert, c.file_name);
  // With against_source the kind is made a second time, unconverted, as "source" beside the first
  // file, and the expected pixels come from there. That works because both files start from the
  // same kind and have different names.
  const test::ForeignPixels expected = test::ReadWithPil(c.against_source ? Make(folder, c.kind, "", "source") : file, c.reader);

  // Capturing starts after the files are made and the reference is read, so what the outside tools
  // print meanwhile does not count against ReadPicture.
  const test::StderrCapture stderr_capture;
  const QImage image = ReadPicture(file.string());
  EXPECT_EQ(stderr_capture.Text(), "") << "a decoder's own words";
  // Grey, palette and CMYK pictures are expected as RGB32 like plain RGB ones. ARGB32 is Qt's
  // format with straight alpha, not the premultiplied one, so colours under low alpha can be
  // compared as they were stored.
  EXPECT_EQ(image.format(), c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // The size is settled before the bytes, because a byte count does not tell a turned picture: 2 x
  // 3 and 3 x 2 pixels both make 24 RGBA bytes. The orientations from 5 to 8 swap width and
  // height, so they depend on this check.
  ASSERT_EQ(image.width(), expected.width);
  ASSERT_EQ(image.height(), expected.height);
  // Both sides are bytes in the order red, green, blue, alpha, whatever layout the file had; the
  // mode in the message tells which kind of picture the other reader took it for.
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
    ReadCase{"LossyWebp",     "webp-lossy",   "", "p.webp", false},
    ReadCase{"Gif",           "gif",          "", "p.gif",  false},
    ReadCase{"GifFirstFrame", "gif-animated", "", "p.gif",  false},
    ReadCase{"Ppm",           "ppm",          "", "p.ppm",  false},
    ReadCase{"Pgm",           "pgm",          "", "p.pgm",  false}),
    test::CaseName());

// Straight alpha stays straight: colours under low and zero alpha as stored.
INSTANTIATE_TEST_SUITE_P(TiffByPil, ReadByContent, ::testing::Values(
    ReadCase{"StraightAlpha",   "tiff-rgba",          "", "p.tif", true},
    ReadCase{"Profile",         "tiff-icc",           "", "p.tif", true},
    ReadCase{"Orientation2",    "tiff-orientation-2", "", "p.tif", true},
    ReadCase{"Orientation5",    "tiff-orientation-5", "", "p.tif", true},
    ReadCase{"Orientation6",    "tiff-orientation-6", "", "p.tif", true},
    ReadCase{"Orientation8",    "tiff-orientation-8", "", "p.tif", true},
    ReadCase{"Grey16",          "tiff-grey16",        "", "p.tif", false, "magick16"},
    ReadCase{"Cmyk",            "tiff-cmyk",          "", "p.tif", false}),
    test::CaseName());

// Every kind PIL writes, raw and run-length, bottom-up and top-down.
INSTANTIATE_TEST_SUITE_P(TgaByPil, ReadByContent, ::testing::Values(
    ReadCase{"Rgb",             "tga",                "", "p.tga", false},
    ReadCase{"RgbRle",          "tga-rgb-rle",        "", "p.tga", false},
    ReadCase{"RgbTopDown",      "tga-rgb-top",        "", "p.tga", false},
    ReadCase{"Rgba",            "tga-rgba",           "", "p.tga", true},
    ReadCase{"RgbaRleTopDown",  "tga-rgba-rle-top",   "", "p.tga", true},
    ReadCase{"Grey",            "tga-grey",           "", "p.tga", false},
    ReadCase{"GreyRle",         "tga-grey-rle",       "", "p.tga", false},
    ReadCase{"GreyAlpha",       "tga-la",             "", "p.tga", true},
    ReadCase{"GreyAlphaRle",    "tga-la-rle",         "", "p.tga", true},
    ReadCase{"ColourMapped",    "tga-palette",        "", "p.tga", false},
    ReadCase{"ColourMappedRle", "tga-palette-rle-top", "", "p.tga", false}),
    test::CaseName());

// The EXIF orientation applied as PIL's exif_transpose applies it.
INSTANTIATE_TEST_SUITE_P(JpegOrientation, ReadByContent, ::testing::Values(
    ReadCase{"Upright",     "jpeg-orientation-1", "", "p.jpg", false},
    ReadCase{"Mirrored",    "jpeg-orientation-2", "", "p.jpg", false},
    ReadCase{"Turned180",   "jpeg-orientation-3", "", "p.jpg", false},
    ReadCase{"Flipped",     "jpeg-orientation-4", "", "p.jpg", false},
    ReadCase{"Transposed",  "jpeg-orientation-5", "", "p.jpg", false},
    ReadCase{"TurnedRight", "jpeg-orientation-6", "", "p.jpg", false},
    ReadCase{"Transverse",  "jpeg-orientation-7", "", "p.jpg", false},
    ReadCase{"TurnedLeft",  "jpeg-orientation-8", "", "p.jpg", false}),
    test::CaseName());

// The last word of convert is the format written and the words before it are options, so here the
// Tiff, Jpeg, Gif and Ppm rows all start from the same png kind.
INSTANTIATE_TEST_SUITE_P(MadeByImageMagick, ReadByContent, ::testing::Values(
    ReadCase{"Png",           "png",          "png",  "m.png",  false},
    ReadCase{"RgbaPng",       "png-rgba",     "png",  "m.png",  true},
    ReadCase{"Tiff",          "png",          "tiff", "m.tiff", false},
    ReadCase{"Jpeg",          "png",          "jpeg", "m.jpeg", false},
    ReadCase{"CmykJpeg",      "png-big",      "-colorspace CMYK jpeg", "m.jpeg", false},
    ReadCase{"Gif",           "png",          "gif",  "m.gif",  false},
    ReadCase{"Ppm",           "png",          "ppm",  "m.ppm",  false}),
    test::CaseName());

// Associated alpha divided out once by the rule; 16 bits reduced by the rule
// (ImageMagick's samples, since PIL keeps the high byte); tiles and planes.
INSTANTIATE_TEST_SUITE_P(TiffByImageMagick, ReadByContent, ::testing::Values(
    ReadCase{"StraightAlpha",   "png-rgba",     "tiff",                                  "m.tif", true},
    ReadCase{"AssociatedAlpha", "png-rgba",     "-define tiff:alpha=associated tiff",    "m.tif", true, "unassociate"},
    ReadCase{"Rgb16",           "png-rgb48",    "-depth 16 tiff",                        "m.tif", false, "magick16"},
    ReadCase{"Rgba16",          "png-rgba64",   "-depth 16 -compress lzw tiff",          "m.tif", true, "magick16"},
    ReadCase{"Grey16",          "png-grey16",   "-depth 16 tiff",                        "m.tif", false, "magick16"},
    ReadCase{"Tiled",           "png-big-rgba", "-define tiff:tile-geometry=16x16 tiff", "m.tif", true},
    ReadCase{"Planes",          "png-big-rgba", "-interlace Plane tiff",                 "m.tif", true},
    ReadCase{"Palette",         "png-big",      "-colors 16 -type Palette tiff",         "m.tif", false},
    ReadCase{"JpegInside",      "png-big",      "-compress jpeg tiff",                   "m.tif", false}),
    test::CaseName());

// ImageMagick writes no footer and, bottom-left or not, its own row order;
// the header's origin is what counts (as PIL and stb read it).
INSTANTIATE_TEST_SUITE_P(TgaByImageMagick, ReadByContent, ::testing::Values(
    ReadCase{"Rgb",             "png",          "tga",                                  "m.tga", false},
    ReadCase{"RgbRle",          "png",          "-compress RLE tga",                    "m.tga", false},
    ReadCase{"Rgba",            "png-rgba",     "tga",                                  "m.tga", true},
    ReadCase{"RgbaRle",         "png-rgba",     "-compress RLE tga",                    "m.tga", true},
    ReadCase{"Grey",            "png-grey",     "tga",                                  "m.tga", false},
    ReadCase{"GreyRle",         "png-grey",     "-compress RLE tga",                    "m.tga", false},
    ReadCase{"ColourMapped",    "png-big",      "-colors 16 -type Palette tga",         "m.tga", false},
    ReadCase{"ColourMappedRle", "png-big",      "-colors 16 -type Palette -compress RLE tga", "m.tga", false},
    ReadCase{"TopLeft",         "png",          "-orient TopLeft tga",                  "m.tga", false},
    ReadCase{"TopRight",        "png",          "-orient TopRight tga",                 "m.tga", false},
    ReadCase{"BottomRight",     "png-rgba",     "-orient BottomRight -compress RLE tga", "m.tga", true}),
    test::CaseName());

// Rgba16Raw alone is compared with its source picture, the case against_source exists for; the
// other rows take their expected pixels from the PSD itself.
INSTANTIATE_TEST_SUITE_P(PsdByImageMagick, ReadByContent, ::testing::Values(
    ReadCase{"Rgb",             "png-big",      "-alpha off psd",                  "m.psd", false},
    ReadCase{"RgbaRle",         "png-rgba",     "-compress RLE psd",               "m.psd", true},
    ReadCase{"RgbaRaw",         "png-big-rgba", "-compress None psd",              "m.psd", true},
    ReadCase{"Grey",            "png-grey",     "psd",                             "m.psd", false},
    ReadCase{"Rgb16",           "png-rgb48",    "-depth 16 psd",                   "m.psd", false, "magick16"},
    ReadCase{"Rgba16Raw",       "png-rgba64",   "-depth 16 -compress None psd",    "m.psd", true, "magick16", true}),
    test::CaseName());

// The content decides, whatever the name says, once the name is not BMP, ICO or WMF.
INSTANTIATE_TEST_SUITE_P(Names, ReadByContent, ::testing::Values(
    ReadCase{"NoExtension",      "png",      "", "picture",        false},
    ReadCase{"JpegNamedPng",     "jpeg",     "", "photo.png",      false},
    ReadCase{"TgaNamedPng",      "tga-rgb-rle", "", "texture.png", false},
    ReadCase{"LongExtension",    "png-rgba", "", "p.texture",      true}),
    test::CaseName());

// Warnings about what lies around the pixels: the picture loads, silently.
INSTANTIATE_TEST_SUITE_P(Warnings, ReadByContent, ::testing::Values(
    ReadCase{"PngDamagedTextChunk",      "png-bad-ancillary-crc", "", "p.png", false, "lenient"},
    ReadCase{"JpegExtraneousBytes",      "jpeg-extraneous-bytes", "", "p.jpg", false},
    ReadCase{"TiffUnknownTag",           "tiff-unknown-tag",      "", "p.tif", false}),
    test::CaseName());
// clang-format on

struct DepthCase {
  const char* name;
  // Works with convert as in ReadCase: an empty convert leaves the file made for kind as it is.
  const char* kind;
  const char* convert;
  // The layout DecodePicture must report, which also settles whether the alpha samples are
  // compared.
  ChannelLayout layout;
  bool against_source = false;  // as ReadCase's
};

std::ostream& operator<<(std::ostream& os, const DepthCase& c) { return os << c.name; }

// Goes through DecodePicture, whose rows can hold 16-bit samples; the QImage from ReadPicture has
// 8 bits a channel, so a lost low byte could not be seen there.
class SixteenBits : public ::testing::TestWithParam<DepthCase> {};

// Every sample as ImageMagick reads it, none reduced on the way.
TEST_P(SixteenBits, ArriveWhole) {
  const DepthCase& c = GetParam();
  TempFolder folder;
  // The name has no extension, so only the content can tell the reader what the file is.
  const std::filesystem::path file = Make(folder, c.kind, c.convert, "sixteen");
  const DecodedPicture picture = DecodePicture(file.string());
  EXPECT_EQ(picture.Depth(), 16);
  EXPECT_EQ(picture.Layout(), c.layout);
  // The expected samples come four to a pixel, even for a grey picture or one without alpha, while
  // the decoded rows hold just the samples of their layout. The loops below therefore step through
  // the two at different strides.
  const std::vector<std::uint16_t> expected = test::SixteenBitRgba(c.against_source ? Make(folder, c.kind, "", "source") : file);
  // Must hold before the loops run, since they index expected by the decoded size; a shorter
  // vector would be read past its end. A picture of 6 x 1 pixels needs 24 samples.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()) * 4);
  const int channels = picture.Channels();
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      // The offset counts samples, not bytes, because Row16 gives a pointer to 16-bit values.
      const std::uint16_t* pixel = picture.Row16(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
      // Rows of the expected picture follow each other without gaps. In a picture 6 wide, pixel x
      // 2 of row 1 starts at sample (1 * 6 + 2) * 4 = 32.
      const std::uint16_t* rgba = expected.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.Width()) + static_cast<std::size_t>(x)) * 4;
      // Grey is ImageMagick's red; alpha is the last sample.
      EXPECT_EQ(pixel[0], rgba[0]) << "x " << x << " y " << y;
      // A grey picture has no second and third colour sample: pixel[1] would be its alpha or
      // already the next pixel.
      if (channels >= 3) {
        EXPECT_EQ(pixel[1], rgba[1]) << "x " << x << " y " << y;
        EXPECT_EQ(pixel[2], rgba[2]) << "x " << x << " y " << y;
      }
      // channels - 1 finds the alpha in either layout that has one: sample 3 of RGBA, sample 1 of
      // grey with alpha.
      if (HasAlpha(c.layout)) {
        EXPECT_EQ(pixel[channels - 1], rgba[3]) << "x " << x << " y " << y;
      }
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryReader, SixteenBits, ::testing::Values(
    DepthCase{"PngRgb",      "png-rgb48",   "",                             ChannelLayout::kRgb},
    DepthCase{"PngRgba",     "png-rgba64",  "",                             ChannelLayout::kRgba},
    DepthCase{"PngGrey",     "png-grey16",  "",                             ChannelLayout::kGrey},
    DepthCase{"TiffRgb",     "png-rgb48",   "-depth 16 tiff",               ChannelLayout::kRgb},
    DepthCase{"TiffRgba",    "png-rgba64",  "-depth 16 tiff",               ChannelLayout::kRgba},
    DepthCase{"TiffGrey",    "png-grey16",  "-depth 16 tiff",               ChannelLayout::kGrey},
    DepthCase{"PsdRgb",      "png-rgb48",   "-depth 16 -compress None psd", ChannelLayout::kRgb},
    DepthCase{"PsdRgbaRle",  "png-rgba64",  "-depth 16 -compress RLE psd",  ChannelLayout::kRgba, true}),
    test::CaseName());
// clang-format on

TEST(ReadPicture, SixteenBitChannelsRoundToTheNearestEightBitValue) {
  TempFolder folder;
  // picture_files.py: samples 0, 65535, 25700, 25829, 51528, 1000; x / 257 rounded.
  const int eight[] = {0, 255, 100, 101, 200, 4};
  // Two samples lie close to a half on either side: 25829 / 257 is 100.502 and goes up to 101,
  // 51528 / 257 is 200.498 and goes down to 200. Keeping the high byte instead would give 100 and
  // 201, and 3 rather than 4 for 1000, so the test tells the two rules apart.
  for (const char* kind : {"png-48", "png-grey16"}) {
    const std::filesystem::path file = folder / (std::string(kind) + ".png");
    test::MakePicture(kind, file);
    const QImage image = ReadPicture(file.string());
    // ASSERT, as the pixels below are judged as opaque ones; a grey file must come out in the same
    // format as the RGB file.
    ASSERT_EQ(image.format(), QImage::Format_RGB32) << kind;
    // The loop reads x from 0 to 5 and indexes eight with it, so the width has to be exactly six.
    // Only row 0 is looked at.
    ASSERT_EQ(image.width(), 6) << kind;
    for (int x = 0; x < 6; ++x) {
      const QRgb pixel = image.pixel(x, 0);
      EXPECT_EQ(qRed(pixel), eight[x]) << kind << " x " << x;
      // The RGB file holds the samples backwards in green and inverted in blue.
      const bool grey = std::string(kind) == "png-grey16";
      // For the RGB file green at x 1 is sample 4, so 200 is expected there. A reader that swaps
      // channels or copies red into green fails here.
      EXPECT_EQ(qGreen(pixel), grey ? eight[x] : eight[5 - x]) << kind << " x " << x;
      // Inverting the reduced value is exact because 65535 is 255 * 257: the inverse of 25829 is
      // 39706, which divided by 257 is 154.498 and rounds to 154, the same as 255 - 101.
      EXPECT_EQ(qBlue(pixel), grey ? eight[x] : 255 - eight[x]) << kind << " x " << x;
    }
  }
}

// A row names a picture that carries an ICC profile; the expected bytes are not in the table but
// read from a file while the test runs.
struct ProfileCase {
  const char* name;
  const char* kind;
  const char* convert;
};

std::ostream& operator<<(std::ostream& os, const ProfileCase& c) { return os << c.name; }

// Compares bytes only, so a profile need not make sense to a colour library to pass through.
class Profile : public ::testing::TestWithParam<ProfileCase> {};

// The profile as its bytes, as PIL finds them, whatever they say.
TEST_P(Profile, ComesAsItsBytes) {
  const ProfileCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = Make(folder, c.kind, c.convert, "profiled");
  const std::vector<std::uint8_t> expected = test::ProfileOf(*c.convert == '\0' ? file : folder / "profiled.made.png");
  // Two empty profiles would be equal, so without this check an input made without a profile would
  // let a reader pass that drops them.
  ASSERT_FALSE(expected.empty()) << "the file holds a profile";
  EXPECT_EQ(DecodePicture(file.string()).IccProfile(), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryReader, Profile, ::testing::Values(
    ProfileCase{"Png",                  "png-icc",      ""},
    ProfileCase{"PngLarge",             "png-icc-big",  ""},
    ProfileCase{"Jpeg",                 "jpeg-icc",     ""},
    ProfileCase{"JpegOverThreeMarkers", "jpeg-icc-big", ""},
    ProfileCase{"Tiff",                 "tiff-icc",     ""},
    ProfileCase{"Webp",                 "webp-icc",     ""}),
    test::CaseName());
// clang-format on

// ImageMagick keeps a PNG's profile as the PSD's image resource 1039. One
// source: a profile made anew carries the second it was made in.
TEST(ReadPicture, PsdProfileIsItsImageResource) {
  TempFolder folder;
  const std::filesystem::path file = folder / "p.psd";
  test::MakePicture("png-icc", folder / "source.png");
  // Converts the file already made, where MakeWithImageMagick would start from a kind and make the
  // source, and with it the profile, once more.
  test::ConvertWithImageMagick(folder / "source.png", "psd", file);
  EXPECT_EQ(DecodePicture(file.string()).IccProfile(), test::ProfileOf(folder / "source.png"));
}

// What stands at the path when ReadPicture is called, and with it how a row's what is read: as a
// kind for Picture and CutPicture, as the content itself for Bytes, and not at all for Folder and
// Nothing.
enum class Made { Picture, CutPicture, Bytes, Folder, Nothing };

struct FailureCase {
  const char* name;
  Made made;
  const char* what;       // the picture_files.py kind or the bytes
  const char* convert;    // "" or ImageMagick's options and format
  const char* file_name;  // under the scratch folder
  // The whole text is compared, so a row also pins which check spoke. 16385 x 16384 keeps both
  // sides under 32767 but has 268451840 pixels, 16384 over the limit; 40000 x 2 has only 80000
  // pixels and fails on its width.
  std::string message;    // "NAME" stands for the file's path
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }

class ReadFailure : public ::testing::TestWithParam<FailureCase> {};

// The text in parentheses tells a file that stops too soon from one whose data is wrong, so a row
// that uses one of these two also checks which of them the reader noticed.
const std::string kEndsEarly = "ファイル NAME の画像が不正です (画像の途中でファイルが終わっています)";
const std::string kDamaged = "ファイル NAME の画像が不正です (画像データが壊れています)";

// Sets up the path, reads it, and checks two things: the exception's full message, and that the
// decoding library printed nothing of its own on the way to the error.
TEST_P(ReadFailure, RaisesItsMessageAndOnlyThat) {
  const FailureCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path file = folder / c.file_name;
  // Each branch leaves its result at file. Make builds the same path from folder and c.file_name,
  // so its return value is not needed here.
  switch (c.made) {
    case Made::Picture: Make(folder, c.what, c.convert, c.file_name); break;
    case Made::CutPicture:
      Make(folder, c.what, c.convert, c.file_name);
      // Keeps the front half, rounded down: 1001 bytes become 500. The start of the file stays, so
      // the format can still be recognised and the error has to come from the missing rest.
      std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
      break;
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before it is read. Writing an empty string still creates the file, with no bytes in it.
    case Made::Bytes: std::ofstream(file, std::ios::binary) << c.what; break;
    // A folder exists under the name but holds no bytes to read; it is expected to give the same
    // message as a missing file.
    case Made::Folder: std::filesystem::create_directory(file); break;
    case Made::Nothing: break;
  }
  std::string message = c.message;
  // The scratch folder's path is known only at run time, hence the mark in the tables. A message
  // without NAME, such as those about size, is compared as it stands.
  if (const auto at = message.find("NAME"); at != std::string::npos) message.replace(at, 4, file.string());
  const test::StderrCapture stderr_capture;
  try {
    ReadPicture(file.string());
    // Reached only if ReadPicture returns. ADD_FAILURE does not leave the test, so the check of
    // standard error below still runs.
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), message);
  }
  EXPECT_EQ(stderr_capture.Text(), "") << "a decoder's own words";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ByContent, ReadFailure, ::testing::Values(
    FailureCase{"NoReaderKnowsIt", Made::Bytes,   "whatever this is", "", "x.png",      "ファイル NAME の画像形式は認識できません"},
    FailureCase{"EmptyFile",       Made::Bytes,   "",                 "", "empty.png",  "ファイル NAME の画像形式は認識できません"},
    FailureCase{"Missing",         Made::Nothing, "",                 "", "absent.png", "ファイル NAME は開けません"},
    FailureCase{"Folder",          Made::Folder,  "",                 "", "dir.png",    "ファイル NAME は開けません"},
    // Claims its size in the header and holds one row: refused before decoding.
    FailureCase{"TooManyPixels",   Made::Picture, "png-claims-16385x16384", "", "big.png",  "画像の大きさ 16385 x 16384 は処理できません (画素数は 268435456 まで)"},
    FailureCase{"TooWide",         Made::Picture, "png-claims-40000x2",     "", "wide.png", "画像の大きさ 40000 x 2 は処理できません (幅と高さは 32767 まで)"},
    FailureCase{"TgaTooWide",      Made::Picture, "tga-claims-40000x2",     "", "wide.tga", "画像の大きさ 40000 x 2 は処理できません (幅と高さは 32767 まで)"},
    FailureCase{"NoPixelsAtAll",   Made::Picture, "mng-signature", "", "p.mng", kDamaged},
    FailureCase{"CmykPsd",         Made::Picture, "png-big", "-colorspace CMYK psd", "p.psd", "ファイル NAME の画像が不正です (グレーと RGB 以外の PSD には対応していません)"}),
    test::CaseName());

// The first half of a file: every reader must notice that the rest is missing.
INSTANTIATE_TEST_SUITE_P(CutInHalf, ReadFailure, ::testing::Values(
    FailureCase{"Png",          Made::CutPicture, "png-big",          "",                  "p.png",  kEndsEarly},
    FailureCase{"InterlacedPng", Made::CutPicture, "png-big",         "-interlace PNG png", "p.png", kEndsEarly},
    FailureCase{"Jpeg",         Made::CutPicture, "jpeg-big",         "",                  "p.jpg",  kEndsEarly},
    FailureCase{"ProgressiveJpeg", Made::CutPicture, "png-big",       "-interlace JPEG jpeg", "p.jpg", kEndsEarly},
    FailureCase{"Gif",          Made::CutPicture, "gif-big",          "",                  "p.gif",  kEndsEarly},
    FailureCase{"Webp",         Made::CutPicture, "png-big",          "-define webp:lossless=true webp", "p.webp", kEndsEarly},
    FailureCase{"LossyWebp",    Made::CutPicture, "webp-lossy",       "",                  "p.webp", kEndsEarly},
    FailureCase{"Tiff",         Made::CutPicture, "png-big",          "-compress None tiff", "p.tif", kEndsEarly},
    FailureCase{"LzwTiff",      Made::CutPicture, "png-big",          "-compress LZW tiff", "p.tif", kEndsEarly},
    FailureCase{"Tga",          Made::CutPicture, "png-big",          "tga",               "p.tga",  kEndsEarly},
    FailureCase{"RleTga",       Made::CutPicture, "png-big",          "-compress RLE tga", "p.tga",  kEndsEarly},
    FailureCase{"ColourMappedTga", Made::CutPicture, "png-big",       "-colors 16 -type Palette tga", "p.tga", kEndsEarly},
    FailureCase{"Psd",          Made::CutPicture, "png-big",          "-compress None psd", "p.psd", kEndsEarly},
    FailureCase{"RlePsd",       Made::CutPicture, "png-big",          "-compress RLE psd", "p.psd",  kEndsEarly}),
    test::CaseName());

// Data the decoder had to guess at.
INSTANTIATE_TEST_SUITE_P(Damaged, ReadFailure, ::testing::Values(
    FailureCase{"PngPixelChecksum",   Made::Picture, "png-bad-idat-crc",       "", "p.png", kDamaged},
    FailureCase{"JpegSegmentCutShort", Made::Picture, "jpeg-segment-cut-short", "", "p.jpg", kDamaged}),
    test::CaseName());

// These names go to the project's own loader, which knows nothing of content.
INSTANTIATE_TEST_SUITE_P(ByOwnLoader, ReadFailure, ::testing::Values(
    FailureCase{"PngNamedBmp",      Made::Picture, "png", "", "p.bmp",      "ビットマップイメージが不正です"},
    FailureCase{"PngNamedUpperBmp", Made::Picture, "png", "", "p.BMP",      "ビットマップイメージが不正です"},
    FailureCase{"PngNamedIco",      Made::Picture, "png", "", "p.ico",      "アイコンイメージが不正です"},
    FailureCase{"PngNamedWmf",      Made::Picture, "png", "", "p.wmf",      "メタファイルが不正です"},
    FailureCase{"MissingBmp",       Made::Nothing, "",    "", "absent.bmp", "ファイル NAME は開けません"}),
    test::CaseName());
// clang-format on

TEST(ReadPicture, BmpFilesReadAsTheWindowOpensThem) {
  TempFolder folder;
  // Five pixels of three bytes make rows of 15 bytes, which a BMP pads to 16; a reader that
  // forgets the padding shifts the rows after the first.
  MemorySurface source(5, 3);
  // MakeColor takes blue first. Blue rises with x to 200, green with y to 180, and red falls to
  // 255 - 4 * 2 * 17 = 119, so every value fits a byte and a swapped channel or a flipped picture
  // shows.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) source.SetPixel(x, y, MakeColor(x * 50, y * 90, 255 - x * y * 17));
  // The mixed case is on purpose: the extension picks the project's own loader in any spelling.
  const std::string file = (folder / "p.Bmp").string();
  WriteBmp24(file, 5, 3, source);
  const QImage read = ReadPicture(file);
  EXPECT_EQ(read.format(), QImage::Format_RGB32);
  // LoadPicture is asked for the same file directly, so the two ways of opening a BMP cannot drift
  // apart.
  EXPECT_EQ(read, LoadPicture(file).Bitmap());
  // The second way in must see the same file as 8-bit RGB rows; they are held against the surface
  // that was written, not against the QImage.
  const DecodedPicture decoded = DecodePicture(file);
  EXPECT_EQ(decoded.Layout(), ChannelLayout::kRgb);
  EXPECT_EQ(decoded.Depth(), 8);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Three bytes a pixel, red first, as the layout and depth checked above say. MakeColor wants
      // blue first, so the samples go in backwards.
      const std::uint8_t* pixel = decoded.Row(y) + 3 * x;
      EXPECT_EQ(MakeColor(pixel[2], pixel[1], pixel[0]), source.Pixel(x, y)) << x << ", " << y;
    }
  }
}

// Reads each picture once from memory and once from its file and wants equal images. The files
// have no extension, so both ways must go by content, also for TGA, which has no signature at its
// start.
TEST(ReadPicture, BytesWithoutANameReadAsTheFileDoes) {
  TempFolder folder;
  for (const char* kind : {"png-rgba", "jpeg", "gif", "tga-rgb-rle", "tiff-rgba"}) {
    const std::filesystem::path file = folder / kind;
    test::MakePicture(kind, file);
    std::ifstream in(file, std::ios::binary);
    // The braces matter: with parentheses the line would declare a function instead of a string.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The length is passed along because picture data holds zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(ReadPictureBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), "-"),
              ReadPicture(file.string()))
        << kind;
  }
  try {
    ReadPictureBytes(QByteArray("not a picture"), "-");
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    // The "-" handed over with the bytes takes the place of the file name in the message.
    EXPECT_EQ(error.Message(), "ファイル - の画像形式は認識できません");
  }
}

}  // namespace
}  // namespace tessmo
