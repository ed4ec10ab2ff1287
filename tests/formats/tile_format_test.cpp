/*
 * Checks how file names and format words map to tile formats, and how a name is cut down to its
 * stem. A table of names runs through one parameterised test: with an empty error text
 * TileFormatOfName must return the row's format, with any other it must throw EUnknownTileFormat
 * and carry that text in its message. Plain tests then give TileFormatNamed bare words, and
 * NameStem paths with and without folders, dots and extensions.
 */
#include "formats/tile_format.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include "formats/format_error.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

struct NameCase {
  const char* name;
  const char* file_name;
  // Compared only when error is empty; the refused rows carry Bmp just to fill the field.
  TileFormat format;
  const char* error;  // "" when the name is writable
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name; }

class OutputName : public ::testing::TestWithParam<NameCase> {};

TEST_P(OutputName, ChoosesTheFormatOrNamesTheExtension) {
  const NameCase& c = GetParam();
  if (*c.error == '\0') {
    EXPECT_EQ(TileFormatOfName(c.file_name), c.format);
    return;
  }
  try {
    TileFormatOfName(c.file_name);
    ADD_FAILURE() << "no error";
  } catch (const EUnknownTileFormat& error) {
    // Looks for the quoted extension alone, so the rest of the message can be reworded without
    // touching the table.
    EXPECT_NE(error.Message().find(c.error), std::string::npos) << error.Message();
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Writable, OutputName, ::testing::Values(
    NameCase{"Bmp",              "t.bmp",          TileFormat::Bmp,  ""},
    NameCase{"NoExtension",      "tiles/t",        TileFormat::Bmp,  ""},
    NameCase{"DotInFolderOnly",  "v1.5/t",         TileFormat::Bmp,  ""},
    NameCase{"HiddenName",       "tiles/.t",       TileFormat::Bmp,  ""},
    NameCase{"Png",              "t.png",          TileFormat::Png,  ""},
    NameCase{"UpperPng",         "T.PNG",          TileFormat::Png,  ""},
    NameCase{"MixedCaseJpeg",    "t.JpEg",         TileFormat::Jpeg, ""},
    NameCase{"Jpg",              "t.jpg",          TileFormat::Jpeg, ""},
    NameCase{"Tif",              "t.tif",          TileFormat::Tiff, ""},
    NameCase{"Tiff",             "t.tiff",         TileFormat::Tiff, ""},
    NameCase{"Webp",             "t.webp",         TileFormat::Webp, ""},
    NameCase{"LastDotCounts",    "t.png.bmp",      TileFormat::Bmp,  ""}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(Refused, OutputName, ::testing::Values(
    NameCase{"Gif",              "t.gif",          TileFormat::Bmp,  "'.gif'"},
    NameCase{"CaseKept",         "t.Gif",          TileFormat::Bmp,  "'.Gif'"},
    NameCase{"BmpInFolderOnly",  "a.png/t.xcf",    TileFormat::Bmp,  "'.xcf'"},
    NameCase{"Typo",             "t.pnk",          TileFormat::Bmp,  "'.pnk'"}),
    test::CaseName());
// clang-format on

TEST(FormatName, KnowsTheWordsOfTheExtensions) {
  EXPECT_EQ(TileFormatNamed("png"), TileFormat::Png);
  EXPECT_EQ(TileFormatNamed("BMP"), TileFormat::Bmp);
  EXPECT_EQ(TileFormatNamed("tif"), TileFormat::Tiff);
  EXPECT_EQ(TileFormatNamed("jpg"), TileFormat::Jpeg);
  EXPECT_THROW(TileFormatNamed("gif"), EUnknownTileFormat);
  // Differs from a file name: a name without an extension means BMP, but an empty word is refused.
  EXPECT_THROW(TileFormatNamed(""), EUnknownTileFormat);
  EXPECT_THROW(TileFormatNamed(".png"), EUnknownTileFormat);
}

TEST(NameStem, DropsFolderAndExtension) {
  EXPECT_EQ(NameStem("in/rock.png"), "rock");
  EXPECT_EQ(NameStem("rock"), "rock");
  EXPECT_EQ(NameStem("a.b/rock"), "rock");
  EXPECT_EQ(NameStem("rock.old.png"), "rock.old");
  // A dot that begins the name starts no extension, so .rock stays whole, while rock.old.png loses
  // only its last part.
  EXPECT_EQ(NameStem("in/.rock"), ".rock");
  EXPECT_EQ(NameStem("-"), "-");
}

}  // namespace
}  // namespace tessmo
