// tessmo-tile's methods on real files: the periodic tile against the core
// on the samples other readers see, its depths, the figures of a tile worked
// by hand, and the progress of a periodic tile on a terminal.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "periodic/periodic_tile.h"
#include "tests/formats/picture_files.h"
#include "tests/support/case_name.h"
#include "tests/tools/tool_runner.h"
#include "tile/blend_variant.h"
#include "tile/memory_surface.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::ReadAll;

// Samples as another reader sees them: `channels` a pixel, 8 or 16 bits.
struct Samples {
  int width = 0, height = 0, channels = 0, depth = 8;
  std::vector<std::uint16_t> values;
};

// How a file's samples are had: PIL's 8-bit decode ("pil": grey as its
// first channel, RGB, or RGBA by `channels`), PIL's 16-bit grey ("grey16"),
// ImageMagick's 16-bit samples ("magick16", RGB or RGBA).
Samples ReadSamples(const fs::path& file, const std::string& reader, int channels) {
  const test::ForeignPixels pixels = test::ReadWithPil(file);
  Samples samples{pixels.width, pixels.height, channels, reader == "pil" ? 8 : 16, {}};
  if (reader == "grey16") {
    const std::vector<std::uint16_t> grey = test::Grey16Samples(file);
    samples.values.assign(grey.begin(), grey.end());
    return samples;
  }
  std::vector<std::uint16_t> rgba;
  if (reader == "pil") {
    rgba.assign(pixels.rgba.begin(), pixels.rgba.end());
  } else {
    rgba = test::SixteenBitRgba(file);
  }
  for (std::size_t at = 0; at + 4 <= rgba.size(); at += 4) {
    for (int c = 0; c < channels; ++c) samples.values.push_back(rgba[at + static_cast<std::size_t>(c)]);
  }
  return samples;
}

// The samples in the core's layout: bytes, or native 16-bit words.
std::vector<std::byte> Bytes(const Samples& samples) {
  std::vector<std::byte> bytes(samples.values.size() * static_cast<std::size_t>(samples.depth / 8));
  for (std::size_t i = 0; i < samples.values.size(); ++i) {
    if (samples.depth == 8) {
      bytes[i] = static_cast<std::byte>(samples.values[i]);
    } else {
      std::memcpy(&bytes[2 * i], &samples.values[i], 2);
    }
  }
  return bytes;
}

// The core's tile of `source`, on one thread, in `depth` bits.
Samples CoreTile(const Samples& source, TileAxis axis, int depth) {
  std::vector<std::byte> in = Bytes(source);
  Samples tile{source.width, source.height, source.channels, depth, std::vector<std::uint16_t>(source.values.size())};
  std::vector<std::byte> out = Bytes(tile);
  MakePeriodicTile({source.width, source.height, source.channels, source.depth, in},
                   {tile.width, tile.height, tile.channels, depth, out}, {axis, 1, {}});
  for (std::size_t i = 0; i < tile.values.size(); ++i) {
    if (depth == 8) {
      tile.values[i] = static_cast<std::uint16_t>(out[i]);
    } else {
      std::memcpy(&tile.values[i], &out[2 * i], 2);
    }
  }
  return tile;
}

std::string FirstDifference(const Samples& got, const Samples& expected) {
  if (got.width != expected.width || got.height != expected.height || got.values.size() != expected.values.size())
    return "sizes differ";
  for (std::size_t i = 0; i < got.values.size(); ++i) {
    if (got.values[i] != expected.values[i]) {
      const std::size_t pixel = i / static_cast<std::size_t>(expected.channels);
      return "pixel " + std::to_string(pixel % static_cast<std::size_t>(expected.width)) + ", " +
             std::to_string(pixel / static_cast<std::size_t>(expected.width)) + " channel " +
             std::to_string(i % static_cast<std::size_t>(expected.channels)) + ": " + std::to_string(got.values[i]) +
             " against " + std::to_string(expected.values[i]);
    }
  }
  return "";
}

class TessmoTileMethods : public test::TessmoTile {
 protected:
  // "bmpWxH" a BMP of that size with a colour per pixel, any other word a
  // picture_files.py kind.
  fs::path MakeInput(const std::string& kind, const std::string& file_name) const {
    if (kind.starts_with("bmp")) {
      const std::size_t by = kind.find('x');
      return WritePicture(file_name, static_cast<std::int16_t>(std::stoi(kind.substr(3, by - 3))),
                          static_cast<std::int16_t>(std::stoi(kind.substr(by + 1))));
    }
    const fs::path file = Path(file_name);
    test::MakePicture(kind, file);
    return file;
  }
};

struct PeriodicCase {
  const char* name;
  const char* kind;
  std::vector<std::string> options;
  const char* output;
  const char* source_reader;
  int channels;
  TileAxis axis;
  const char* tile_reader;
  int tile_depth;
  const char* magick;  // ImageMagick's channels and depth of the file written
};

std::ostream& operator<<(std::ostream& os, const PeriodicCase& c) { return os << c.name; }

class PeriodicTool : public TessmoTileMethods, public ::testing::WithParamInterface<PeriodicCase> {};

// The file the tool writes holds, as another reader sees it, the core's
// tile of the samples another reader sees in the input: every channel,
// alpha among them, in the depth the rules give and the layout the picture has.
TEST_P(PeriodicTool, WritesTheCoresTileOfTheSamples) {
  const PeriodicCase& c = GetParam();
  const fs::path input = MakeInput(c.kind, std::string("in") + (std::string(c.kind).starts_with("bmp") ? ".bmp" : ".png"));
  const fs::path output = Path(c.output);
  std::vector<std::string> args{"--method", "periodic"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), {input.string(), output.string()});
  const Outcome outcome = Run(args);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(test::ChannelsAndDepthOf(output), c.magick);
  const Samples expected = CoreTile(ReadSamples(input, c.source_reader, c.channels), c.axis, c.tile_depth);
  EXPECT_EQ(FirstDifference(ReadSamples(output, c.tile_reader, c.channels), expected), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EightBits, PeriodicTool, ::testing::Values(
    PeriodicCase{"RgbBmp",         "bmp13x9",      {},                    "t.bmp",  "pil", 3, TileAxis::kBoth, "pil", 8, "srgb 8"},
    PeriodicCase{"OneThread",      "bmp13x9",      {"--threads", "1"},    "t.bmp",  "pil", 3, TileAxis::kBoth, "pil", 8, "srgb 8"},
    PeriodicCase{"AxisXPng",       "bmp13x9",      {"--axis", "x"},       "t.png",  "pil", 3, TileAxis::kX,    "pil", 8, "srgb 8"},
    PeriodicCase{"AxisYTiff",      "bmp13x9",      {"--axis=y"},          "t.tif",  "pil", 3, TileAxis::kY,    "pil", 8, "srgb 8"},
    PeriodicCase{"OnePixelWide",   "bmp1x9",       {},                    "t.bmp",  "pil", 3, TileAxis::kBoth, "pil", 8, "srgb 8"},
    PeriodicCase{"RgbaPng",        "png-big-rgba", {},                    "t.png",  "pil", 4, TileAxis::kBoth, "pil", 8, "srgba 8"},
    PeriodicCase{"RgbaWebp",       "png-big-rgba", {"--axis", "y"},       "t.webp", "pil", 4, TileAxis::kY,    "pil", 8, "srgba 8"},
    PeriodicCase{"GreyStaysGrey",  "png-grey",     {},                    "t.png",  "pil", 1, TileAxis::kBoth, "pil", 8, "gray 8"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(SixteenBits, PeriodicTool, ::testing::Values(
    PeriodicCase{"GreyPng",        "png-grey16-smooth", {},               "t.png",  "grey16",   1, TileAxis::kBoth, "grey16",   16, "gray 16"},
    PeriodicCase{"GreyAxisYTiff",  "png-grey16-smooth", {"--axis", "y"},  "t.tif",  "grey16",   1, TileAxis::kY,    "grey16",   16, "gray 16"},
    PeriodicCase{"RgbPng",         "png-rgb48-smooth",  {},               "t.png",  "magick16", 3, TileAxis::kBoth, "magick16", 16, "srgb 16"},
    PeriodicCase{"RgbAxisXTiff",   "png-rgb48-smooth",  {"--axis", "x"},  "t.tiff", "magick16", 3, TileAxis::kX,    "magick16", 16, "srgb 16"},
    // Into 8 bits from the 16-bit samples, rounded once.
    PeriodicCase{"RgbIntoBmp",     "png-rgb48-smooth",  {},               "t.bmp",  "magick16", 3, TileAxis::kBoth, "pil",      8,  "srgb 8"},
    PeriodicCase{"RgbDepth8",      "png-rgb48-smooth",  {"--depth", "8"}, "t.png",  "magick16", 3, TileAxis::kBoth, "pil",      8,  "srgb 8"},
    PeriodicCase{"GreyDepth8",     "png-grey16-smooth", {"--depth=8"},    "t.png",  "grey16",   1, TileAxis::kBoth, "pil",      8,  "gray 8"},
    // An 8-bit picture into 16 bits: u - s times 257, rounded once.
    PeriodicCase{"EightToSixteen", "bmp13x9",           {"--depth", "16"}, "t.png", "pil",      3, TileAxis::kBoth, "magick16", 16, "srgb 16"}),
    test::CaseName());
// clang-format on

struct BlendCase {
  const char* name;
  std::vector<std::string> options;
  std::int16_t width, height;
  std::int32_t coefficient;
  BlendVariant variant;
};

std::ostream& operator<<(std::ostream& os, const BlendCase& c) { return os << c.name; }

class BlendVariants : public TessmoTileMethods, public ::testing::WithParamInterface<BlendCase> {};

// Each blend the tool is asked for is the engine's literal sweep of that
// variant, byte for byte: the even sides show blend-wrap's centre lines,
// the sides of 1 a single axis that needs no other.
TEST_P(BlendVariants, TileIsTheLiteralSweepOfTheVariant) {
  const BlendCase& c = GetParam();
  const fs::path input = WritePicture("in.bmp", c.width, c.height);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"-k", std::to_string(c.coefficient), input.string(), Path("t.bmp").string()});
  const Outcome outcome = Run(args);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(ReadAll(Path("t.bmp")), ExpectedTile(input, c.coefficient, c.variant));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Variants, BlendVariants, ::testing::Values(
    BlendCase{"Blend",             {"--method", "blend"},                     12, 8,  20, {false, BlendAxis::kBoth}},
    BlendCase{"WrapEvenSides",     {"--method", "blend-wrap"},                12, 8,  1,  {true,  BlendAxis::kBoth}},
    BlendCase{"WrapOddSides",      {"--method=blend-wrap"},                   13, 9,  20, {true,  BlendAxis::kBoth}},
    BlendCase{"WrapLarge",         {"--method", "blend-wrap", "--threads", "3"}, 300, 260, 10, {true, BlendAxis::kBoth}},
    BlendCase{"AxisX",             {"--axis", "x"},                           12, 8,  20, {false, BlendAxis::kX}},
    BlendCase{"AxisY",             {"--axis=y"},                              13, 9,  99, {false, BlendAxis::kY}},
    BlendCase{"WrapAxisX",         {"--method", "blend-wrap", "--axis", "x"}, 12, 8,  1,  {true,  BlendAxis::kX}},
    BlendCase{"WrapAxisY",         {"--axis", "y", "--method", "blend-wrap"}, 12, 8,  5,  {true,  BlendAxis::kY}},
    BlendCase{"AxisXOneRow",       {"--axis", "x"},                           9,  1,  20, {false, BlendAxis::kX}},
    BlendCase{"AxisYOneColumn",    {"--axis", "y"},                           1,  9,  20, {false, BlendAxis::kY}},
    BlendCase{"AxisXLarge",        {"--axis", "x"},                           300, 260, 37, {false, BlendAxis::kX}}),
    test::CaseName());
// clang-format on

// The alpha is swept with the colours' variant: on a picture of even sides
// at coefficient 1, blend-wrap's centre lines differ from the blend's in
// both planes.
TEST_F(TessmoTileMethods, AlphaTakesTheColoursVariant) {
  test::MakePicture("png-big-rgba", Path("in.png"));
  const test::ForeignPixels source = test::ReadWithPil(Path("in.png"));
  const auto width = static_cast<std::int16_t>(source.width);
  const auto height = static_cast<std::int16_t>(source.height);
  MemorySurface colours(width, height), alpha(width, height);
  for (int i = 0; i < width * height; ++i) {
    const std::uint8_t* rgba = &source.rgba[4 * static_cast<std::size_t>(i)];
    colours.SetPixel(i % width, i / width, MakeColor(rgba[2], rgba[1], rgba[0]));
    alpha.SetPixel(i % width, i / width, MakeColor(0, 0, rgba[3]));
  }
  const BlendVariant wrap{true, BlendAxis::kBoth};
  MemorySurface colours_tile(width, height), alpha_tile(width, height), plain_tile(width, height);
  QuadrantSweepLiteral(colours, colours_tile, 1, {}, wrap);
  QuadrantSweepLiteral(alpha, alpha_tile, 1, {}, wrap);
  QuadrantSweepLiteral(alpha, plain_tile, 1);
  std::vector<std::uint8_t> expected;
  bool alpha_differs = false;
  for (int i = 0; i < width * height; ++i) {
    const TColor c = colours_tile.Pixel(i % width, i / width);
    const TColor a = alpha_tile.Pixel(i % width, i / width);
    alpha_differs |= a != plain_tile.Pixel(i % width, i / width);
    expected.insert(expected.end(), {static_cast<std::uint8_t>(RedOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
                                     static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(RedOf(a))});
  }
  ASSERT_TRUE(alpha_differs) << "the picture does not tell the variants apart";
  const Outcome outcome = Run({"--method", "blend-wrap", "-k", "1", Path("in.png").string(), Path("t.png").string()});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(test::ReadWithPil(Path("t.png")).rgba, expected);
}

// Where the left and right columns and the top and bottom rows are already
// equal there is nothing to meet: the tile is the picture, and in 16 bits
// each sample is its 8-bit value times 257.
TEST_F(TessmoTileMethods, EdgesThatMeetComeBackAsTheyAre) {
  MemorySurface picture(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) picture.SetPixel(x, y, MakeColor(x % 5 * 40 + y % 4, x % 5 * (y % 4) * 10, y % 4 * 60 + 7));
  WriteBmp24(Path("in.bmp").string(), 6, 5, picture);
  ASSERT_EQ(Run({"--method", "periodic", Path("in.bmp").string(), Path("t.bmp").string()}).exit_code, 0);
  EXPECT_EQ(ReadAll(Path("t.bmp")), ReadAll(Path("in.bmp")));
  ASSERT_EQ(Run({"--method", "periodic", "--depth", "16", Path("in.bmp").string(), Path("t.png").string()}).exit_code, 0);
  const std::vector<std::uint16_t> wide = test::SixteenBitRgba(Path("t.png"));
  const test::ForeignPixels narrow = test::ReadWithPil(Path("in.bmp"));
  ASSERT_EQ(wide.size(), narrow.rgba.size());
  for (std::size_t i = 0; i < wide.size(); ++i) EXPECT_EQ(wide[i], narrow.rgba[i] * 257) << "sample " << i;
}

// The periodic tile in and out through the standard streams: the bytes of
// the same tile written to a file.
TEST_F(TessmoTileMethods, StandardStreamsCarryTheSameTile) {
  test::MakePicture("png-rgb48-smooth", Path("in.png"));
  ASSERT_EQ(Run({"--method", "periodic", Path("in.png").string(), Path("t.png").string()}).exit_code, 0);
  const Outcome piped = Run({"--method", "periodic", "--format", "png", "-", "-"}, Path("in.png"));
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, ReadAll(Path("t.png")));
}

// A horizontal ramp 0, 3, ..., 27 in each of 3 rows. Its periodic part p
// solves the torus Laplacian of p = the inner Laplacian of u, which is 3 at
// x = 0, -3 at x = 9 and 0 between: p is linear between its ends with slope
// 3 / 10, around the mean 13.5: 12.15, 12.45, ..., 14.85, rounded 12 12 13
// 13 13 14 14 14 15 15. The figures: the source's wrap step 27 against nine
// inner steps of 3, seam x 9; the tile's wrap step 3 against three steps of
// 1 in nine, 9 again; y has no step at all. Detail 27 / 243. Edges: the 81
// inner steps of 3 are the largest (the 60 down are 0), so T = 2 and E
// inside = 81; the 9 wraps of 27 add 25 each, 306 / 81 = 3.78; the tile's
// only steps above 2 are its 9 wraps of 3, 9 / 81.
TEST_F(TessmoTileMethods, ReportOfAPeriodicTileWorkedByHand) {
  MemorySurface ramp(10, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 10; ++x) ramp.SetPixel(x, y, MakeColor(3 * x, 3 * x, 3 * x));
  const std::string input = Path("ramp.bmp").string();
  WriteBmp24(input, 10, 3, ramp);
  const Outcome text = Run({"--method", "periodic", "--report", input, Path("t.png").string()});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.out, input + ": seam x 9.00 -> 9.00, y 0.00 -> 0.00, detail 0.11, edges 3.78 -> 0.11\n");
  const test::ForeignPixels tile = test::ReadWithPil(Path("t.png"));
  const int row[] = {12, 12, 13, 13, 13, 14, 14, 14, 15, 15};
  ASSERT_EQ(tile.rgba.size(), 4u * 30u);
  for (std::size_t i = 0; i < 30; ++i) EXPECT_EQ(tile.rgba[4 * i], row[i % 10]) << "pixel " << i;

  const Outcome json = Run({"--method=periodic", "--axis", "x", "--report=json", input, Path("t.png").string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\"input\": \"" + input + "\", \"output\": \"" + Path("t.png").string() +
                          "\", \"width\": 10, \"height\": 3, \"seam_x\": [9.00, 9.00], \"seam_y\": [0.00, 0.00], "
                          "\"detail\": 0.11, \"edges\": [3.78, 0.11], \"method\": \"periodic\", \"axis\": \"x\", "
                          "\"depth\": 8, \"coefficient\": null}\n");
}

// A flat picture has no step to divide by: detail and edges are absent,
// "-" in the line and null in JSON; a 16-bit tile says its depth.
TEST_F(TessmoTileMethods, FiguresWithoutADivisorAreAbsent) {
  WriteBmp24(Path("flat.bmp").string(), 4, 4, MemorySurface(4, 4, MakeColor(90, 90, 90)));
  const Outcome text = Run({"--method", "periodic", "--report", Path("flat.bmp").string(), Path("t.bmp").string()});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.out, Path("flat.bmp").string() + ": seam x 0.00 -> 0.00, y 0.00 -> 0.00, detail -, edges - -> -\n");
  const Outcome json = Run({"--method", "periodic", "--depth", "16", "--report=json", Path("flat.bmp").string(),
                            Path("t.tif").string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("\"detail\": null, \"edges\": [null, null], \"method\": \"periodic\", \"axis\": \"both\", "
                          "\"depth\": 16, \"coefficient\": null}"),
            std::string::npos)
      << json.out;
}

// The bar of a periodic tile fills once, as the transforms are done.
TEST_F(TessmoTileMethods, PeriodicProgressBarReachesTheEndOnce) {
  const fs::path input = WritePicture("bar.bmp", 300, 200);
  const auto [screen, code] = test::RunOnTerminal({"--method", "periodic", input.string(), Path("bar-tile.bmp").string()});
  EXPECT_EQ(code, 0) << screen;
  const std::size_t full = screen.find("100%");
  ASSERT_NE(full, std::string::npos) << screen;
  EXPECT_EQ(screen.find("100%", full + 1), std::string::npos) << screen;
  EXPECT_NE(screen.find("%"), full + 3) << "the bar showed only its end: " << screen;
}

}  // namespace
}  // namespace tessmo
