// The decoded picture and what it turns into: the nearest 8-bit value, the
// engine's sources, its colours read in place and the viewer's image (a band of rows at a time, memory
// given back as it goes), the orientations, the EXIF reader.
#include "formats/decoded_picture.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/decoded_colours.h"
#include "formats/detail/exif_orientation.h"
#include "formats/detail/shown_image.h"
#include "formats/detail/upright.h"
#include "formats/engine_sources.h"
#include "picture/graphic_error.h"
#include "tests/support/case_name.h"

namespace tessmo {
namespace {

struct RoundCase {
  const char* name;
  std::uint16_t sample;
  int eight;
};

std::ostream& operator<<(std::ostream& os, const RoundCase& c) { return os << c.name; }

class NearestEightBit : public ::testing::TestWithParam<RoundCase> {};

TEST_P(NearestEightBit, IsTheSampleOver257Rounded) { EXPECT_EQ(EightBitOf(GetParam().sample), GetParam().eight); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(Boundaries, NearestEightBit, ::testing::Values(
    RoundCase{"Zero",          0,     0},
    RoundCase{"BelowHalf",     128,   0},    // 0.498
    RoundCase{"AboveHalf",     129,   1},    // 0.502
    RoundCase{"Exact",         257,   1},
    RoundCase{"OneAndALittle", 385,   1},    // 1.498
    RoundCase{"NearlyTwo",     386,   2},    // 1.502
    RoundCase{"NotTheHighByte", 25829, 101}, // 100.502; the high byte is 100
    RoundCase{"HighByteOver",  51528, 200},  // 200.498; the high byte is 201
    RoundCase{"TopBelowHalf",  65406, 254},
    RoundCase{"TopAboveHalf",  65407, 255},
    RoundCase{"Top",           65535, 255}),
    test::CaseName());
// clang-format on

// A picture whose every sample says where it is.
DecodedPicture Numbered(int width, int height, ChannelLayout layout, int depth) {
  // The value grows by 131 a row and 7 a sample, then wraps when narrowed. Rows 64 apart differ by
  // 131 * 64 = 8384, which is 192 modulo 256, so in 8 bits a pixel taken from the neighbouring
  // band cannot pass for the right one.
  DecodedPicture picture(width, height, layout, depth);
  for (int y = 0; y < height; ++y) {
    for (std::size_t i = 0; i < picture.RowSamples(); ++i) {
      const auto value = static_cast<unsigned>(y * 131 + static_cast<int>(i) * 7 + 3);
      if (depth == 16) {
        // The extra 0, 60 or 120 stays below half of 257, so the nearest 8-bit value is unchanged
        // while the high byte can be one more. Row 1, sample 9 has value 197: 197 * 257 + 120 =
        // 50749, which rounds to 197 (197.47) though its high byte is 198. A conversion that
        // merely drops the low byte fails here.
        picture.Row16(y)[i] = static_cast<std::uint16_t>(value * 257 + (value % 3) * 60);
      } else {
        picture.Row(y)[i] = static_cast<std::uint8_t>(value);
      }
    }
  }
  return picture;
}

// Sample `channel` of pixel (x, y), in 8 bits.
int Eight(const DecodedPicture& picture, int x, int y, int channel) {
  // Channels are interleaved, so pixel x starts at sample x * Channels(). In a grey and alpha
  // picture the alpha of pixel 2 is sample 2 * 2 + 1 = 5.
  const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(picture.Channels()) + static_cast<std::size_t>(channel);
  return picture.Depth() == 16 ? EightBitOf(picture.Row16(y)[at]) : picture.Row(y)[at];
}

struct ConversionCase {
  const char* name;
  int width;
  int height;
  ChannelLayout layout;
  int depth;
};

std::ostream& operator<<(std::ostream& os, const ConversionCase& c) { return os << c.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Every pixel of the engine's sources and of the shown image is the
// picture's, by the rule; pictures taller than a band and rows that end
// in the middle of a page show that giving memory back never costs a
// neighbouring band its pixels.
TEST_P(Conversion, EveryPixelByTheRule) {
  const ConversionCase& c = GetParam();
  const DecodedPicture reference = Numbered(c.width, c.height, c.layout, c.depth);
  const bool alpha = HasAlpha(c.layout);
  const bool grey = c.layout == ChannelLayout::kGrey || c.layout == ChannelLayout::kGreyAlpha;
  // Gives the expected red, green, blue (0 to 2) or alpha (3) whatever the layout. Grey repeats
  // its one colour channel three times, alpha is the last channel (1 of grey and alpha, 3 of
  // RGBA), and a layout without alpha counts as 255.
  const auto expected = [&](int x, int y, int channel) {
    if (channel == 3) return alpha ? Eight(reference, x, y, reference.Channels() - 1) : 255;
    return Eight(reference, x, y, grey ? 0 : channel);
  };

  // The conversion takes its picture by move, so it gets one of its own. Numbered gives the same
  // samples for the same arguments, which keeps `reference` intact for the comparisons.
  DecodedPicture for_engine = Numbered(c.width, c.height, c.layout, c.depth);
  for_engine.SetIccProfile({1, 2, 3});
  const EngineSources sources = ToEngineSources(std::move(for_engine));
  // Fatal on a mismatch, because the pixel loop below dereferences the alpha plane whenever the
  // layout has alpha.
  ASSERT_EQ(sources.alpha != nullptr, alpha);
  EXPECT_EQ(sources.icc_profile, (std::vector<std::uint8_t>{1, 2, 3}));
  const QImage shown = ToShownImage(Numbered(c.width, c.height, c.layout, c.depth));
  EXPECT_EQ(shown.format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);

  // Read where they lie, in rows that start and end anywhere, outside too.
  const DecodedColours colours(reference);
  const int width = c.width;
  // Room for the longest read below, which starts two pixels left of the picture and ends two
  // right of it.
  std::vector<TColor> row(static_cast<std::size_t>(width) + 4);
  int wrong = 0;
  // One row above and one below the picture are read too; both must come back entirely as
  // kOutsideColor.
  for (int y = -1; y <= c.height; ++y) {
    // For a width of 5 the three reads cover columns -2 to 6 (over both edges), 1 to 3 (wholly
    // inside) and 4 to 6 (the last column and two beyond it).
    for (const auto& [x0, count] : {std::pair{-2, width + 4}, std::pair{1, width - 2}, std::pair{width - 1, 3}}) {
      colours.ReadRow(x0, y, count, row.data());
      for (int i = 0; i < count; ++i) {
        // Inside the picture the expectation is the engine source's own pixel. That is enough,
        // since the loop further down holds the same pixel against the rule.
        const TColor expected_colour = y >= 0 && y < c.height && x0 + i >= 0 && x0 + i < width
                                           ? sources.colors->Pixel(x0 + i, y)
                                           : kOutsideColor;
        // The counter moves only on a mismatch and is shared by all the checks, so at most five
        // failures are printed. Without it one systematic error in the 1001 x 300 picture would
        // print hundreds of thousands.
        if (row[static_cast<std::size_t>(i)] != expected_colour && wrong++ < 5)
          ADD_FAILURE() << "colours read from " << x0 << ", " << y << " at " << i;
      }
    }
  }
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const TColor color = sources.colors->Pixel(x, y);
      if (colours.Pixel(x, y) != color && wrong++ < 5) ADD_FAILURE() << "colours' pixel " << x << ", " << y;
      const QRgb pixel = shown.pixel(x, y);
      // The alpha plane holds each value as a colour with its first two components zero. The test
      // on `alpha` comes first because the plane is null for layouts without one; the shown image
      // must then report 255 for every pixel.
      const bool right = RedOf(color) == expected(x, y, 0) && GreenOf(color) == expected(x, y, 1) &&
                         BlueOf(color) == expected(x, y, 2) &&
                         (!alpha || sources.alpha->Pixel(x, y) == MakeColor(0, 0, expected(x, y, 3))) &&
                         qRed(pixel) == expected(x, y, 0) && qGreen(pixel) == expected(x, y, 1) &&
                         qBlue(pixel) == expected(x, y, 2) && qAlpha(pixel) == expected(x, y, 3);
      if (!right && wrong++ < 5) ADD_FAILURE() << "pixel " << x << ", " << y;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, Conversion, ::testing::Values(
    ConversionCase{"Grey8",       5, 3, ChannelLayout::kGrey,      8},
    ConversionCase{"GreyAlpha8",  5, 3, ChannelLayout::kGreyAlpha, 8},
    ConversionCase{"Rgb8",        5, 3, ChannelLayout::kRgb,       8},
    ConversionCase{"Rgba8",       5, 3, ChannelLayout::kRgba,      8},
    ConversionCase{"Grey16",      5, 3, ChannelLayout::kGrey,      16},
    ConversionCase{"Rgba16",      5, 3, ChannelLayout::kRgba,      16}),
    test::CaseName());

// Rows of 3003 and 8008 bytes: bands of 64 rows end inside pages.
INSTANTIATE_TEST_SUITE_P(ManyBands, Conversion, ::testing::Values(
    ConversionCase{"Rgb8",        1001, 300, ChannelLayout::kRgb,  8},
    ConversionCase{"Rgba16",      1001, 200, ChannelLayout::kRgba, 16}),
    test::CaseName());
// clang-format on

TEST(DecodedPicture, OpaqueAlphaMakesNoAlphaPlane) {
  DecodedPicture picture(4, 2, ChannelLayout::kRgba, 16);
  // In RGBA every fourth sample, index 3 modulo 4, is alpha; here all of those are at the 16-bit
  // maximum.
  for (int y = 0; y < 2; ++y)
    for (std::size_t i = 0; i < picture.RowSamples(); ++i) picture.Row16(y)[i] = i % 4 == 3 ? 0xFFFF : 1234;
  EXPECT_TRUE(picture.Opaque());
  // Sample 7 is the alpha of pixel 1 (4 * 1 + 3). 0xFFFE still rounds to 255 in 8 bits, so the
  // check that follows holds only if Opaque looks at the full 16-bit sample.
  picture.Row16(1)[7] = 0xFFFE;  // one pixel just short of opaque
  EXPECT_FALSE(picture.Opaque());
  // Made opaque again, so that the conversion below may leave out the alpha plane although the
  // layout has an alpha channel.
  picture.Row16(1)[7] = 0xFFFF;
  EXPECT_EQ(ToEngineSources(std::move(picture)).alpha, nullptr);
}

TEST(DecodedPicture, DropAlphaKeepsEveryColour) {
  DecodedPicture picture = Numbered(7, 3, ChannelLayout::kRgba, 16);
  // DropAlpha changes the picture itself, so a second, identical one keeps the samples from
  // before.
  const DecodedPicture reference = Numbered(7, 3, ChannelLayout::kRgba, 16);
  picture.DropAlpha();
  ASSERT_EQ(picture.Layout(), ChannelLayout::kRgb);
  // The colours must be packed together once alpha is gone: pixel 2's red moves from sample 4 * 2
  // = 8 to sample 3 * 2 = 6.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(picture.Row16(y)[3 * x + c], reference.Row16(y)[4 * x + c]) << x << ", " << y;
}

TEST(DecodedPicture, SizeRefusedBeforeAnythingIsAllocated) {
  // 16385 * 16384 is 16384 pixels more than 2^28, which at 8 bytes a pixel is just over 2 GiB. The
  // second picture would take only 40000 bytes, so there it is the width that is refused, not the
  // total.
  EXPECT_THROW(DecodedPicture(16385, 16384, ChannelLayout::kRgba, 16), EPictureTooLarge);
  EXPECT_THROW(DecodedPicture(40000, 1, ChannelLayout::kGrey, 8), EPictureTooLarge);
}

struct TurnCase {
  const char* name;
  Orientation orientation;
  // The expected size comes from here as well: the number of strings is the height and the length
  // of the first one the width.
  std::vector<std::string> upright;  // rows of the 3 x 2 picture "abc" over "def", as meant to be seen
};

std::ostream& operator<<(std::ostream& os, const TurnCase& c) { return os << c.name; }

class Turn : public ::testing::TestWithParam<std::tuple<TurnCase, int>> {};

// The picture "abc" over "def" as stored, in pixels of every size the
// layouts and depths make (1 to 8 bytes).
TEST_P(Turn, GivesThePictureAsMeant) {
  const auto& [c, pixel_bytes] = GetParam();
  // Sizes 1, 3 and 4 are that many 8-bit channels; 6 and 8 are three and four 16-bit ones. Size 2
  // is the exception: it is made as a single 16-bit grey channel, whatever layout two channels
  // would give. The assertion below checks that the result has the intended pixel size.
  const ChannelLayout layout = LayoutOfChannels(pixel_bytes > 4 ? pixel_bytes / 2 : pixel_bytes);
  const int depth = pixel_bytes > 4 || pixel_bytes == 2 ? 16 : 8;
  DecodedPicture picture(3, 2, pixel_bytes == 2 ? ChannelLayout::kGrey : layout, depth);
  ASSERT_EQ(picture.Channels() * picture.Depth() / 8, pixel_bytes);
  const std::string stored[] = {"abc", "def"};
  // Every byte of a pixel gets the same letter, so the first byte is enough to recognise the pixel
  // later, at either depth and in either byte order.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) std::memset(picture.Row(y) + x * pixel_bytes, stored[y][static_cast<std::size_t>(x)], static_cast<std::size_t>(pixel_bytes));
  picture.SetIccProfile({9});

  // Four of the orientations swap the sides, so the 3 x 2 picture becomes 2 x 3. The size is
  // asserted before any row is read, because the loops below index the expected strings by the
  // picture's own height.
  TurnUpright(picture, c.orientation);
  ASSERT_EQ(picture.Height(), static_cast<int>(c.upright.size()));
  ASSERT_EQ(picture.Width(), static_cast<int>(c.upright[0].size()));
  EXPECT_EQ(picture.IccProfile(), std::vector<std::uint8_t>{9});
  for (int y = 0; y < picture.Height(); ++y) {
    std::string row;
    for (int x = 0; x < picture.Width(); ++x) row += static_cast<char>(picture.Row(y)[x * pixel_bytes]);
    EXPECT_EQ(row, c.upright[static_cast<std::size_t>(y)]) << "row " << y;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryOrientation, Turn, ::testing::Combine(::testing::Values(
    TurnCase{"Upright",     Orientation::kUpright,     {"abc", "def"}},
    TurnCase{"Mirrored",    Orientation::kMirrored,    {"cba", "fed"}},
    TurnCase{"Turned180",   Orientation::kTurned180,   {"fed", "cba"}},
    TurnCase{"Flipped",     Orientation::kFlipped,     {"def", "abc"}},
    TurnCase{"Transposed",  Orientation::kTransposed,  {"ad", "be", "cf"}},
    TurnCase{"TurnedRight", Orientation::kTurnedRight, {"da", "eb", "fc"}},
    TurnCase{"Transverse",  Orientation::kTransverse,  {"fc", "eb", "da"}},
    TurnCase{"TurnedLeft",  Orientation::kTurnedLeft,  {"cf", "be", "ad"}}),
    ::testing::Values(1, 2, 3, 4, 6, 8)),
    [](const ::testing::TestParamInfo<std::tuple<TurnCase, int>>& info) {
      // Each orientation runs at six pixel sizes and test names must be unique, so both go into
      // the name, as in "MirroredBytes3".
      return std::string(std::get<0>(info.param).name) + "Bytes" + std::to_string(std::get<1>(info.param));
    });
// clang-format on

struct ExifCase {
  const char* name;
  std::vector<std::uint8_t> block;
  Orientation orientation;
};

std::ostream& operator<<(std::ostream& os, const ExifCase& c) { return os << c.name; }

class Exif : public ::testing::TestWithParam<ExifCase> {};

TEST_P(Exif, StatesItsOrientation) { EXPECT_EQ(ExifOrientation(GetParam().block), GetParam().orientation); }

// A TIFF structure with one entry in its first directory.
std::vector<std::uint8_t> Block(bool little, std::uint16_t tag, std::uint16_t type, std::uint16_t value,
                                std::uint32_t directory = 8) {
  // Writes the low byte first for little endian, else the high byte: 0x0112 becomes 12 01 or 01
  // 12. put32 orders its two halves in the same way and leaves the bytes within each to put16.
  const auto put16 = [little](std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(little ? v : v >> 8));
    out.push_back(static_cast<std::uint8_t>(little ? v >> 8 : v));
  };
  const auto put32 = [&](std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(little ? v : v >> 16));
    put16(out, static_cast<std::uint16_t>(little ? v >> 16 : v));
  };
  std::vector<std::uint8_t> out{little ? std::uint8_t{'I'} : std::uint8_t{'M'}, little ? std::uint8_t{'I'} : std::uint8_t{'M'}};
  put16(out, 42);
  // The header is 8 bytes, so the default offset of 8 points right behind it, where the directory
  // is written in any case. Another value changes only the pointer: 4000 leads far past the
  // block's 26 bytes.
  put32(out, directory);
  put16(out, 1);
  put16(out, tag);
  put16(out, type);
  put32(out, 1);
  // The entry's value field is four bytes wide and a 16-bit value sits at its start, so two zero
  // bytes fill it up. The four zeros after that say that no further directory follows.
  put16(out, value);
  put16(out, 0);
  put32(out, 0);
  return out;
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> block, std::size_t size) {
  // The one entry occupies bytes 10 to 21 of a block. Cut to 16 bytes, it keeps its tag and type
  // but loses half its count and the whole value.
  block.resize(size);
  return block;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Blocks, Exif, ::testing::Values(
    ExifCase{"LittleEndian",     Block(true, 0x0112, 3, 6),          Orientation::kTurnedRight},
    ExifCase{"BigEndian",        Block(false, 0x0112, 3, 8),         Orientation::kTurnedLeft},
    ExifCase{"OtherTag",         Block(true, 0x0110, 3, 6),          Orientation::kUpright},
    ExifCase{"ValueOutOfRange",  Block(true, 0x0112, 3, 9),          Orientation::kUpright},
    ExifCase{"NotAShort",        Block(true, 0x0112, 4, 6),          Orientation::kUpright},
    ExifCase{"DirectoryPastEnd", Block(true, 0x0112, 3, 6, 4000),    Orientation::kUpright},
    ExifCase{"NoHeader",         std::vector<std::uint8_t>{'I', 'I'}, Orientation::kUpright},
    ExifCase{"EntryCutShort",    Cut(Block(true, 0x0112, 3, 6), 16), Orientation::kUpright}),
    test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
