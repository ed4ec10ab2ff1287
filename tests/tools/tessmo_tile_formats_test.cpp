// tessmo-tile on pictures made by PIL and ImageMagick: every format in and
// out, alpha, orientation, profiles, files cut short, many inputs, standard
// input and output, the seam figures, process and file limits.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>

#include "tests/formats/picture_files.h"
#include "tests/support/case_name.h"
#include "tests/tools/tool_runner.h"
#include "formats/read_picture.h"
#include "tile/tile_figures.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::ReadAll;

class TessmoTileFormats : public test::TessmoTile {
 protected:
  // The tile the BMP path makes of the colours of `picture` that `reader`
  // says Tessmo must see (picture_files.py).
  std::string BmpPathTile(const fs::path& picture, const std::string& name, const std::string& reader = "pil") const {
    const fs::path bmp = Path(name + "-colours.bmp");
    test::ColoursAsBmp(picture, bmp, reader);
    return TileOf(bmp, name + "-colours-tile.bmp");
  }
  // The tile the BMP path makes of a picture whose red is `picture`'s alpha.
  std::string BmpPathAlphaTile(const fs::path& picture, const std::string& name, const std::string& reader = "pil") const {
    const fs::path bmp = Path(name + "-alpha.bmp");
    test::AlphaAsBmp(picture, bmp, reader);
    return TileOf(bmp, name + "-alpha-tile.bmp");
  }
  std::string TileOf(const fs::path& bmp, const std::string& tile_name) const {
    const fs::path tile = Path(tile_name);
    const Outcome outcome = Run({bmp.string(), tile.string()});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    return tile.string();
  }
  // PIL's RGBA of the tile the BMP path makes of `picture`: colours from the
  // colour tile, alpha from the red of the alpha tile (or 255).
  std::vector<std::uint8_t> ExpectedRgba(const fs::path& picture, bool alpha, const std::string& reader = "pil") const {
    const std::string name = picture.stem().string();
    std::vector<std::uint8_t> rgba = test::ReadWithPil(BmpPathTile(picture, name, reader)).rgba;
    if (alpha) {
      const std::vector<std::uint8_t> red = test::ReadWithPil(BmpPathAlphaTile(picture, name, reader)).rgba;
      for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = red[i - 3];
    }
    return rgba;
  }
  // The picture `kind` made by PIL, or by ImageMagick from it with `convert`.
  fs::path Make(const std::string& kind, const std::string& convert, const std::string& file_name) const {
    const fs::path file = Path(file_name);
    if (convert.empty()) {
      test::MakePicture(kind, file);
    } else {
      test::MakeWithImageMagick(kind, convert, file);
    }
    return file;
  }
};

struct InCase {
  const char* name;
  const char* kind;     // picture_files.py
  const char* convert;  // "" or ImageMagick's options and format for it
  const char* file_name;
  bool alpha = false;          // its tile keeps alpha, compared through a PNG
  const char* reader = "pil";  // how the pixels Tessmo must see are had
};

std::ostream& operator<<(std::ostream& os, const InCase& c) { return os << c.name; }

class FormatIn : public TessmoTileFormats, public ::testing::WithParamInterface<InCase> {};

// The tile of a file equals the tile the BMP path makes of the pixels the
// other reader sees in it: upright, straight alpha, 16 bits by the rule.
TEST_P(FormatIn, TileEqualsTheBmpPathsTileOfTheSamePixels) {
  const InCase& c = GetParam();
  const fs::path input = Make(c.kind, c.convert, c.file_name);
  const fs::path output = Path(c.alpha ? "tile.png" : "tile.bmp");
  const Outcome outcome = Run({input.string(), output.string()});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  if (c.alpha) {
    const test::ForeignPixels back = test::ReadWithPil(output);
    EXPECT_EQ(back.mode, "RGBA");
    EXPECT_EQ(back.rgba, ExpectedRgba(input, true, c.reader));
  } else {
    EXPECT_EQ(ReadAll(output), ReadAll(BmpPathTile(input, "expected", c.reader)));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(MadeByPil, FormatIn, ::testing::Values(
    InCase{"Png",      "png",          "", "in.png"},
    InCase{"Jpeg",     "jpeg",         "", "in.jpg"},
    InCase{"Tiff",     "tiff",         "", "in.tif"},
    InCase{"Webp",     "webp",         "", "in.webp"},
    InCase{"Gif",      "gif-animated", "", "in.gif"},
    InCase{"GreyPng",  "png-grey",     "", "in.png"},
    InCase{"Pgm",      "pgm",          "", "in.pgm"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(MadeByImageMagick, FormatIn, ::testing::Values(
    InCase{"Png",      "png",          "png",  "in.png"},
    InCase{"Jpeg",     "png",          "jpeg", "in.jpeg"},
    InCase{"Tiff",     "png",          "tiff", "in.tiff"},
    InCase{"Webp",     "png",          "webp", "in.webp"},
    InCase{"Gif",      "png",          "gif",  "in.gif"},
    InCase{"Ppm",      "png",          "ppm",  "in.ppm"}),
    test::CaseName());

// Every kind, both origins, with and without the footer (PIL writes it,
// ImageMagick does not).
INSTANTIATE_TEST_SUITE_P(Tga, FormatIn, ::testing::Values(
    InCase{"PilTrueColour",       "tga",                 "", "in.tga"},
    InCase{"PilTrueColourRle",    "tga-rgb-rle",         "", "in.tga"},
    InCase{"PilRgbaTopDownRle",   "tga-rgba-rle-top",    "", "in.tga", true},
    InCase{"PilGrey",             "tga-grey",            "", "in.tga"},
    InCase{"PilGreyAlphaRle",     "tga-la-rle",          "", "in.tga", true},
    InCase{"PilColourMapped",     "tga-palette",         "", "in.tga"},
    InCase{"PilColourMappedRleTopDown", "tga-palette-rle-top", "", "in.tga"},
    InCase{"MagickTrueColour",    "png",      "tga",                               "in.tga"},
    InCase{"MagickRgbaRle",       "png-rgba", "-compress RLE tga",                 "in.tga", true},
    InCase{"MagickGreyRle",       "png-grey", "-compress RLE tga",                 "in.tga"},
    InCase{"MagickColourMapped",  "png-big",  "-colors 16 -type Palette tga",      "in.tga"},
    InCase{"MagickTopLeft",       "png",      "-orient TopLeft tga",               "in.tga"},
    InCase{"MagickTopRight",      "png",      "-orient TopRight -compress RLE tga", "in.tga"},
    InCase{"MagickBottomRight",   "png-rgba", "-orient BottomRight tga",           "in.tga", true}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(Tiff, FormatIn, ::testing::Values(
    InCase{"StraightAlpha",   "tiff-rgba",  "",                                   "in.tif", true},
    InCase{"AssociatedAlpha", "png-rgba",   "-define tiff:alpha=associated tiff", "in.tif", true, "unassociate"},
    InCase{"Rgb16",           "png-rgb48",  "-depth 16 tiff",                     "in.tif", false, "magick16"},
    InCase{"Rgba16",          "png-rgba64", "-depth 16 tiff",                     "in.tif", true, "magick16"},
    InCase{"Grey16",          "tiff-grey16", "",                                  "in.tif", false, "magick16"},
    InCase{"TurnedRight",     "tiff-orientation-6", "",                           "in.tif", true}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(Psd, FormatIn, ::testing::Values(
    InCase{"Rgba",            "png-rgba",   "psd",                           "in.psd", true},
    InCase{"Grey",            "png-grey",   "psd",                           "in.psd"},
    InCase{"Rgb16",           "png-rgb48",  "-depth 16 psd",                 "in.psd", false, "magick16"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(Orientation, FormatIn, ::testing::Values(
    InCase{"JpegTurnedRight", "jpeg-orientation-6", "", "in.jpg"},
    InCase{"JpegTurnedLeft",  "jpeg-orientation-8", "", "in.jpg"},
    InCase{"JpegTransverse",  "jpeg-orientation-7", "", "in.jpg"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(SixteenBits, FormatIn, ::testing::Values(
    InCase{"Rgb",             "png-rgb48",  "", "in.png", false, "magick16"},
    InCase{"Rgba",            "png-rgba64", "", "in.png", true, "magick16"}),
    test::CaseName());
// clang-format on

struct OutCase {
  const char* name;
  const char* file_name;
  const char* pil_format;
  bool keeps_alpha;
  int mean_tolerance;  // mean channel difference allowed, in 1/100; 0 for lossless
};

std::ostream& operator<<(std::ostream& os, const OutCase& c) { return os << c.name; }

class FormatOut : public TessmoTileFormats, public ::testing::WithParamInterface<OutCase> {};

TEST_P(FormatOut, ReadsBackAsTheBmpPathsTilesOfColourAndAlpha) {
  const OutCase& c = GetParam();
  const fs::path input = Path("in.png");
  test::MakePicture("png-rgba", input);
  const fs::path output = Path(c.file_name);
  const Outcome outcome = Run({input.string(), output.string()});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;

  const test::ForeignPixels back = test::ReadWithPil(output);
  EXPECT_EQ(back.format, c.pil_format);
  EXPECT_EQ(back.mode, c.keeps_alpha ? "RGBA" : "RGB");
  const std::vector<std::uint8_t> expected = ExpectedRgba(input, c.keeps_alpha);
  ASSERT_EQ(back.rgba.size(), expected.size());
  if (c.mean_tolerance == 0) {
    EXPECT_EQ(back.rgba, expected);
    return;
  }
  long total = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) total += std::abs(back.rgba[i] - expected[i]);
  EXPECT_LE(total * 100 / static_cast<long>(expected.size()), c.mean_tolerance);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryFormat, FormatOut, ::testing::Values(
    OutCase{"Png",         "t.png",  "PNG",  true,  0},
    OutCase{"UpperPng",    "t.PNG",  "PNG",  true,  0},
    OutCase{"Tif",         "t.tif",  "TIFF", true,  0},
    OutCase{"Tiff",        "t.tiff", "TIFF", true,  0},
    OutCase{"Webp",        "t.webp", "WEBP", true,  0},
    // Halved chroma on a picture of noise: PIL's own quality 95 is as far off.
    OutCase{"Jpg",         "t.jpg",  "JPEG", false, 1100},
    OutCase{"Jpeg",        "t.JPEG", "JPEG", false, 1100},
    OutCase{"Bmp",         "t.bmp",  "BMP",  false, 0},
    OutCase{"NoExtension", "t",      "BMP",  false, 0}),
    test::CaseName());
// clang-format on

TEST_F(TessmoTileFormats, OpaquePngGivesAnRgbPng) {
  const fs::path input = Path("in.png");
  test::MakePicture("png", input);
  const Outcome outcome = Run({input.string(), Path("t.png").string()});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  const test::ForeignPixels back = test::ReadWithPil(Path("t.png"));
  EXPECT_EQ(back.mode, "RGB");
  EXPECT_EQ(back.rgba, ExpectedRgba(input, false));
}

TEST_F(TessmoTileFormats, UnknownOutputExtensionIsAUsageErrorBeforeAnyWork) {
  // The input does not exist: a usage error must come before it is looked for.
  for (const char* output : {"t.gif", "t.xcf", "tiles/%s.Gif"}) {
    const bool pattern = std::string(output).find("%s") != std::string::npos;
    std::vector<std::string> args = pattern ? std::vector<std::string>{"-o", Path(output).string()} : std::vector<std::string>{};
    args.push_back(Path("absent.png").string());
    if (!pattern) args.push_back(Path(output).string());
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.exit_code, 2) << output;
    const std::string extension = fs::path(output).extension().string();
    EXPECT_NE(outcome.err.find("'" + extension + "'"), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("absent"), std::string::npos) << outcome.err;
  }
}

TEST_F(TessmoTileFormats, ManyInputsGoOnPastAFailure) {
  test::MakePicture("png", Path("first.png"));
  std::ofstream(Path("broken.png"), std::ios::binary) << "no picture";
  test::MakePicture("jpeg", Path("third.jpg"));
  const Outcome outcome = Run({"-o", Path("tiles/%s-tile.png").string(), Path("first.png").string(),
                               Path("broken.png").string(), Path("absent.tiff").string(), Path("third.jpg").string()});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.err.find("tessmo-tile: " + Path("broken.png").string() + ": ファイル " +
                             Path("broken.png").string() + " の画像形式は認識できません\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("tessmo-tile: " + Path("absent.tiff").string() + ": ファイル "), std::string::npos)
      << outcome.err;
  EXPECT_EQ(outcome.out, "");
  // The missing folder is the pattern's; the tool does not make folders.
  EXPECT_FALSE(fs::exists(Path("tiles/first-tile.png")));

  fs::create_directory(Path("tiles"));
  const Outcome again = Run({"-o", Path("tiles/%s-tile.png").string(), Path("first.png").string(),
                             Path("broken.png").string(), Path("third.jpg").string()});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(test::ReadWithPil(Path("tiles/first-tile.png")).rgba, ExpectedRgba(Path("first.png"), false));
  EXPECT_EQ(test::ReadWithPil(Path("tiles/third-tile.png")).rgba, ExpectedRgba(Path("third.jpg"), false));
  EXPECT_FALSE(fs::exists(Path("tiles/broken-tile.png")));
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("tiles")), fs::directory_iterator()), 2);
}

TEST_F(TessmoTileFormats, AllInputsGoodExitsZero) {
  test::MakePicture("png", Path("a.png"));
  test::MakePicture("gif", Path("b.gif"));
  const Outcome outcome = Run({"-o", Path("%s.bmp").string(), "--threads", "2", Path("a.png").string(), Path("b.gif").string()});
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(ReadAll(Path("a.bmp")), ReadAll(BmpPathTile(Path("a.png"), "a")));
  EXPECT_EQ(ReadAll(Path("b.bmp")), ReadAll(BmpPathTile(Path("b.gif"), "b")));
}

TEST_F(TessmoTileFormats, TwoInputsWithOneOutputAreAUsageErrorBeforeAnyWork) {
  test::MakePicture("png", Path("a.png"));
  fs::create_directory(Path("x"));
  fs::create_directory(Path("y"));
  test::MakePicture("png", Path("x/same.png"));
  test::MakePicture("png", Path("y/same.png"));
  struct Row {
    std::vector<std::string> args;
    const char* said;
  };
  for (const Row& row : {Row{{"-o", Path("out.png").string(), Path("a.png").string(), Path("x/same.png").string()}, "out.png"},
                         Row{{"-o", Path("%s.png").string(), Path("x/same.png").string(), Path("y/same.png").string()}, "same.png"},
                         Row{{"-o", Path("%s-tile.png").string(), Path("a.png").string(), Path("./a.png").string()}, "a-tile.png"},
                         Row{{"-o", "-", Path("a.png").string(), Path("x/same.png").string()}, "'-'"}}) {
    const Outcome outcome = Run(row.args);
    EXPECT_EQ(outcome.exit_code, 2) << row.said;
    EXPECT_NE(outcome.err.find("would both be written to"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(row.said), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_FALSE(fs::exists(Path("out.png")));
  EXPECT_FALSE(fs::exists(Path("same.png")));
  EXPECT_FALSE(fs::exists(Path("a-tile.png")));
}

TEST_F(TessmoTileFormats, StandardInputAndOutput) {
  const fs::path input = Path("in.png");
  test::MakePicture("png-rgba", input);
  ASSERT_EQ(Run({input.string(), Path("file.png").string()}).exit_code, 0);

  // In by content, out in the format asked for.
  const Outcome png = Run({"--format", "png", "-", "-"}, input);
  ASSERT_EQ(png.exit_code, 0) << png.err;
  EXPECT_EQ(png.out, ReadAll(Path("file.png")));
  // Out as BMP unless asked otherwise; in from a file.
  ASSERT_EQ(Run({input.string(), Path("file.bmp").string()}).exit_code, 0);
  const Outcome bmp = Run({input.string(), "-"});
  ASSERT_EQ(bmp.exit_code, 0) << bmp.err;
  EXPECT_EQ(bmp.out, ReadAll(Path("file.bmp")));
  // In from standard input under a pattern: "stdin" stands for its name.
  const Outcome named = Run({"-o", Path("%s.png").string(), "-"}, input);
  ASSERT_EQ(named.exit_code, 0) << named.err;
  EXPECT_EQ(ReadAll(Path("stdin.png")), ReadAll(Path("file.png")));

  const Outcome junk = Run({"-", Path("x.png").string()}, Path("stdout"));
  EXPECT_EQ(junk.exit_code, 1);
  EXPECT_NE(junk.err.find("tessmo-tile: ファイル - の画像形式は認識できません"), std::string::npos) << junk.err;

  const Outcome format_for_file = Run({"--format", "png", input.string(), Path("t.bmp").string()});
  EXPECT_EQ(format_for_file.exit_code, 2);
  EXPECT_NE(format_for_file.err.find("--format is for a tile written to standard output"), std::string::npos);
  const Outcome bad_format = Run({"--format", "gif", input.string(), "-"});
  EXPECT_EQ(bad_format.exit_code, 2);
  EXPECT_NE(bad_format.err.find("unknown format 'gif'"), std::string::npos);
  const Outcome twice = Run({"-o", Path("%s.png").string(), "-", "-"}, input);
  EXPECT_EQ(twice.exit_code, 2);
  EXPECT_NE(twice.err.find("standard input ('-') can be read only once"), std::string::npos);
}

TEST_F(TessmoTileFormats, ATerminalAsStandardOutputIsRefused) {
  const fs::path input = WritePicture("in.bmp", 4, 4);
  const auto [screen, code] = test::RunOnTerminal({input.string(), "-"});
  EXPECT_EQ(code, 2);
  EXPECT_NE(screen.find("standard output is a terminal"), std::string::npos) << screen;
}

TEST_F(TessmoTileFormats, ProgressBarShowsTheFileNumberAndName) {
  const fs::path first = WritePicture("first.bmp", 8, 8);
  test::MakePicture("png-rgba", Path("second.png"));
  const auto [screen, code] = test::RunOnTerminal({"-o", Path("%s-tile.png").string(), first.string(), Path("second.png").string()});
  EXPECT_EQ(code, 0) << screen;
  EXPECT_NE(screen.find("1/2 " + first.string() + " ["), std::string::npos) << screen;
  EXPECT_NE(screen.find("2/2 " + Path("second.png").string() + " ["), std::string::npos) << screen;
  // The second picture has alpha: its two sweeps share one bar that reaches 100% once.
  const std::size_t second = screen.find("2/2 ");
  EXPECT_NE(screen.find(" 50%", second), std::string::npos) << screen;
  EXPECT_EQ(screen.find("100%", screen.find("100%", second) + 1), std::string::npos) << screen;
}

// A ramp 0, 10, 20, 30 across, the same in every row: seam x 3 (the wrap is
// three ordinary steps), y 0 (nothing changes down).
fs::path WriteRamp(const fs::path& path) {
  MemorySurface ramp(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) ramp.SetPixel(x, y, MakeColor(10 * x, 10 * x, 10 * x));
  WriteBmp24(path.string(), 4, 3, ramp);
  return path;
}

// Columns 0, 50, 0, 50, 0, 50 and rows 0, 20, 40 added: seam x 1 (the wrap
// is one more step of 50), y 2 (the wrap is 40, the steps 20).
fs::path WriteStripes(const fs::path& path) {
  MemorySurface stripes(6, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) stripes.SetPixel(x, y, MakeColor(50 * (x % 2) + 20 * y, 0, 0));
  WriteBmp24(path.string(), 6, 3, stripes);
  return path;
}

// The figures of a tile file against its source file, measured here on
// the files as written.
TileFigures FiguresOfFiles(const std::string& source, const std::string& tile) {
  QImage source_image = ReadPicture(source);
  QImage tile_image = ReadPicture(tile);
  return MeasureTile(MeasureSource(BitmapSurface(source_image)), BitmapSurface(tile_image));
}

// Hand-worked, the sources' edges: the ramp's 27 inner steps of 10 across
// (the 24 down are 0) put T at 9, one over it each, and its 9 wraps of 30
// add 21 each: 216 / 27 = 8. The stripes' 15 red steps of 50 across are
// the largest (T = 49), their 3 red wraps of 50 one over it too: 18 / 15.
TEST_F(TessmoTileFormats, ReportGivesTheSeamsBeforeAndAfter) {
  const std::string ramp = WriteRamp(Path("ramp.bmp")).string();
  const std::string stripes = WriteStripes(Path("stripes.bmp")).string();
  const Outcome text = Run({"--report", "-o", Path("%s-tile.bmp").string(), ramp, stripes});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  const std::string ramp_line = FiguresText(FiguresOfFiles(ramp, Path("ramp-tile.bmp").string()));
  const std::string stripes_line = FiguresText(FiguresOfFiles(stripes, Path("stripes-tile.bmp").string()));
  EXPECT_EQ(text.out, ramp + ": " + ramp_line + "\n" + stripes + ": " + stripes_line + "\n");
  for (const auto& [line, before] : {std::pair{ramp_line, std::pair{"seam x 3.00 -> ", ", y 0.00 -> "}},
                                     std::pair{stripes_line, std::pair{"seam x 1.00 -> ", ", y 2.00 -> "}}}) {
    EXPECT_TRUE(line.starts_with(before.first)) << line;
    EXPECT_NE(line.find(before.second), std::string::npos) << line;
  }
  EXPECT_NE(ramp_line.find(", edges 8.00 -> "), std::string::npos) << ramp_line;
  EXPECT_NE(stripes_line.find(", edges 1.20 -> "), std::string::npos) << stripes_line;

  const Outcome json = Run({"--report=json", "-k", "37", ramp, Path("ramp-tile.png").string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const TileFigures tile = FiguresOfFiles(ramp, Path("ramp-tile.png").string());
  EXPECT_EQ(json.out, "{\"input\": \"" + ramp + "\", \"output\": \"" + Path("ramp-tile.png").string() +
                          "\", \"width\": 4, \"height\": 3, \"seam_x\": [3.00, " + tile.seams.x.Text() +
                          "], \"seam_y\": [0.00, " + tile.seams.y.Text() + "], \"detail\": " + tile.detail.Text() +
                          ", \"edges\": [8.00, " + tile.edges.Text() +
                          "], \"method\": \"blend\", \"axis\": \"both\", \"depth\": 8, \"coefficient\": 37}\n");

  const Outcome to_stdout = Run({"--report", ramp, "-"});
  EXPECT_EQ(to_stdout.exit_code, 2);
  EXPECT_EQ(to_stdout.out, "");
}

TEST_F(TessmoTileFormats, MeasureMakesNoTileAndGoesOnPastAFailure) {
  const std::string ramp = WriteRamp(Path("ramp.bmp")).string();
  const std::string stripes = WriteStripes(Path("stripes.bmp")).string();
  const Outcome text = Run({"--measure", ramp, Path("absent.png").string(), stripes});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.out, ramp + ": seam x 3.00, y 0.00, edges 8.00\n" + stripes + ": seam x 1.00, y 2.00, edges 1.20\n");
  EXPECT_NE(text.err.find("tessmo-tile: " + Path("absent.png").string() + ": ファイル "), std::string::npos) << text.err;

  const Outcome json = Run({"--measure", "--report=json", "-"}, ramp);
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\"input\": \"-\", \"width\": 4, \"height\": 3, \"seam_x\": 3.00, \"seam_y\": 0.00, \"edges\": 8.00}\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4) << "ramp, stripes, stdout, stderr";

  const Outcome with_output = Run({"--measure", "-o", Path("x.png").string(), ramp});
  EXPECT_EQ(with_output.exit_code, 2);
}

TEST_F(TessmoTileFormats, ReportNamesAreJsonStrings) {
  const std::string odd = WriteRamp(Path("say \"hi\"\\.bmp")).string();
  const Outcome json = Run({"--measure", "--report=json", odd});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("say \\\"hi\\\"\\\\.bmp\""), std::string::npos) << json.out;
}

struct ProfileCase {
  const char* name;
  const char* kind;
  const char* file_name;
};

std::ostream& operator<<(std::ostream& os, const ProfileCase& c) { return os << c.name; }

class ProfileKept : public TessmoTileFormats, public ::testing::WithParamInterface<ProfileCase> {};

// The tile's pixels are in the source's colour space: every format that can
// say so carries the source's profile, byte for byte.
TEST_P(ProfileKept, InEveryOutputThatHoldsOne) {
  const ProfileCase& c = GetParam();
  const fs::path input = Make(c.kind, "", c.file_name);
  const std::vector<std::uint8_t> profile = test::ProfileOf(input);
  ASSERT_FALSE(profile.empty());
  for (const char* output : {"t.png", "t.tif", "t.jpg", "t.webp"}) {
    const Outcome outcome = Run({input.string(), Path(output).string()});
    ASSERT_EQ(outcome.exit_code, 0) << output << ": " << outcome.err;
    EXPECT_EQ(test::ProfileOf(Path(output)), profile) << output;
  }
  // Standard output too.
  const Outcome piped = Run({"--format", "png", input.string(), "-"});
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, ReadAll(Path("t.png")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(FromEveryReader, ProfileKept, ::testing::Values(
    ProfileCase{"Png",                  "png-icc",      "in.png"},
    ProfileCase{"RgbaPngLargeProfile",  "png-icc-big",  "in.png"},
    ProfileCase{"Jpeg",                 "jpeg-icc",     "in.jpg"},
    ProfileCase{"JpegOverThreeMarkers", "jpeg-icc-big", "in.jpg"},
    ProfileCase{"Tiff",                 "tiff-icc",     "in.tif"},
    ProfileCase{"Webp",                 "webp-icc",     "in.webp"}),
    test::CaseName());
// clang-format on

TEST_F(TessmoTileFormats, TurnedJpegGivesUprightTilesWithoutOrientation) {
  const fs::path input = Make("jpeg-orientation-6", "", "in.jpg");
  for (const char* output : {"t.jpg", "t.tif"}) {
    const Outcome outcome = Run({input.string(), Path(output).string()});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(test::OrientationOf(Path(output)), "none") << output;
    EXPECT_EQ(test::ReadWithPil(Path(output)).width, test::ReadWithPil(input).width) << output << ": upright";
  }
}

struct RefusalCase {
  const char* name;
  const char* kind;
  const char* convert;
  const char* file_name;
  bool cut;             // the file's second half removed
  const char* reason;   // in the message's parentheses
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c) { return os << c.name; }

class Refused : public TessmoTileFormats, public ::testing::WithParamInterface<RefusalCase> {};

// A picture that ends early or whose data was guessed at is no tile: exit 1,
// nothing written, the tool's own message naming the file, and nothing else.
TEST_P(Refused, ExitsOneWithTheMessageAndWritesNothing) {
  const RefusalCase& c = GetParam();
  const fs::path input = Make(c.kind, c.convert, c.file_name);
  if (c.cut) fs::resize_file(input, fs::file_size(input) / 2);
  const std::vector<std::string> before = Entries();
  for (const char* output : {"t.bmp", "t.png"}) {
    const Outcome outcome = Run({input.string(), Path(output).string()});
    EXPECT_EQ(outcome.exit_code, 1) << output;
    EXPECT_EQ(outcome.err, "tessmo-tile: ファイル " + input.string() + " の画像が不正です (" + c.reason + ")\n") << output;
    EXPECT_FALSE(fs::exists(Path(output))) << output;
  }
  std::vector<std::string> after = Entries();
  std::erase(after, "stdout");
  std::erase(after, "stderr");
  EXPECT_EQ(after, before) << "no file left behind";
}

constexpr const char* kEndsEarly = "画像の途中でファイルが終わっています";
constexpr const char* kDamaged = "画像データが壊れています";

// clang-format off
INSTANTIATE_TEST_SUITE_P(CutInHalf, Refused, ::testing::Values(
    RefusalCase{"Jpeg",       "jpeg-big",   "",                   "in.jpg",  true, kEndsEarly},
    RefusalCase{"Gif",        "gif-big",    "",                   "in.gif",  true, kEndsEarly},
    RefusalCase{"Png",        "png-big",    "",                   "in.png",  true, kEndsEarly},
    RefusalCase{"Webp",       "webp-lossy", "",                   "in.webp", true, kEndsEarly},
    RefusalCase{"Tiff",       "png-big",    "-compress LZW tiff", "in.tif",  true, kEndsEarly},
    RefusalCase{"RleTga",     "png-big",    "-compress RLE tga",  "in.tga",  true, kEndsEarly},
    RefusalCase{"Psd",        "png-big",    "psd",                "in.psd",  true, kEndsEarly}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(Damaged, Refused, ::testing::Values(
    RefusalCase{"PngChecksum",         "png-bad-idat-crc",       "", "in.png", false, kDamaged},
    RefusalCase{"JpegSegmentCutShort", "jpeg-segment-cut-short", "", "in.jpg", false, kDamaged}),
    test::CaseName());
// clang-format on

// Warnings about metadata are no refusal, and no decoder says them.
TEST_F(TessmoTileFormats, MetadataWarningsGiveATileSilently) {
  for (const char* kind : {"png-bad-ancillary-crc", "jpeg-extraneous-bytes", "tiff-unknown-tag"}) {
    const fs::path input = Make(kind, "", std::string(kind) + ".in");
    const Outcome outcome = Run({input.string(), Path("t.png").string()});
    EXPECT_EQ(outcome.exit_code, 0) << kind;
    EXPECT_EQ(outcome.err, "") << kind;
  }
}

// The limits are those of a user of their own, so that the tool alone
// counts against them: nobody, through setpriv, when root (which ignores a
// process limit). What the tool printed, its exit code, or -1 and the
// signal's name when it was killed or did not end within a minute.
class UnderLimits : public TessmoTileFormats {
 protected:
  void SetUp() override {
    TessmoTileFormats::SetUp();
    // nobody writes its tiles here.
    ::chmod(dir_.c_str(), 0777);
  }

  Outcome RunLimited(const std::string& limits, const std::vector<std::string>& args) const {
    std::vector<std::string> command;
    if (::geteuid() == 0) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    // The shell applies the limits to itself, then becomes the tool.
    command.insert(command.end(), {"/bin/bash", "-c", limits + " && exec \"$0\" \"$@\"", TESSMO_TILE_EXE});
    command.insert(command.end(), args.begin(), args.end());
    const fs::path out = Path("limited-out"), err = Path("limited-err");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      ::dup2(o, STDOUT_FILENO);
      ::dup2(e, STDERR_FILENO);
      // The leak check at exit needs a thread of its own, which the limit denies.
      const char* asan = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS", ((asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0").c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return {-1, "", "did not end within a minute"};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) return {-1, "", std::string("killed by ") + ::strsignal(WTERMSIG(status))};
    return {WEXITSTATUS(status), ReadAll(out), ReadAll(err)};
  }

  // A tile that is the unlimited run's, or the tool's one-line message.
  void ExpectTileOrMessage(const std::string& limits, const fs::path& input, const std::string& output) {
    const fs::path limited = Path("limited-" + output), free = Path("free-" + output);
    const Outcome outcome = RunLimited(limits, {input.string(), limited.string()});
    ASSERT_NE(outcome.exit_code, -1) << input.filename() << " to " << output << ": " << outcome.err;
    if (outcome.exit_code == 0) {
      EXPECT_EQ(outcome.err, "") << input.filename() << " to " << output;
      ASSERT_EQ(Run({input.string(), free.string()}).exit_code, 0);
      EXPECT_EQ(ReadAll(limited), ReadAll(free)) << input.filename() << " to " << output << ": the same tile";
    } else {
      EXPECT_EQ(outcome.exit_code, 1) << input.filename() << " to " << output;
      EXPECT_EQ(outcome.err.rfind("tessmo-tile: ", 0), 0u) << outcome.err;
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "one line: " << outcome.err;
      EXPECT_FALSE(fs::exists(limited));
    }
  }
};

// No thread to be had beyond a few: the PNG encoder and the TIFF writer
// (Qt's, before, which waited on its thread pool for ever) go on with what
// they get.
TEST_F(UnderLimits, PngAndTiffOutputEndWithATileOrAMessage) {
  const fs::path input = Make("large-rgba", "", "in.png");
  for (const char* output : {"t.png", "t.tif"}) ExpectTileOrMessage("ulimit -u 4", input, output);
}

// Not one thread beyond the first: grey and 16-bit pictures, which Qt
// converted on its thread pool and waited for in vain, read and write too.
TEST_F(UnderLimits, NoThreadAtAllStillEnds) {
  for (const char* kind : {"large-grey", "large-rgb48"}) {
    const fs::path input = Make(kind, "", std::string(kind) + ".png");
    for (const char* output : {"t.png", "t.tif", "t.bmp"}) ExpectTileOrMessage("ulimit -u 1", input, output);
  }
}

struct LimitedCase {
  const char* name;
  const char* kind;
  const char* convert;
  const char* file_name;
};

std::ostream& operator<<(std::ostream& os, const LimitedCase& c) { return os << c.name; }

class EveryFormatUnderLimits : public UnderLimits, public ::testing::WithParamInterface<LimitedCase> {};

// Four processes and ten descriptors: every reader and every writer ends
// with a tile or a message.
TEST_P(EveryFormatUnderLimits, EndsWithATileOrAMessage) {
  const LimitedCase& c = GetParam();
  const fs::path input = Make(c.kind, c.convert, c.file_name);
  for (const char* output : {"t.bmp", "t.png", "t.tif", "t.webp", "t.jpg"}) {
    ExpectTileOrMessage("ulimit -u 4 && ulimit -n 10", input, output);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Inputs, EveryFormatUnderLimits, ::testing::Values(
    LimitedCase{"Png",       "large",        "",               "in.png"},
    LimitedCase{"RgbaPng",   "large-rgba",   "",               "in.png"},
    LimitedCase{"GreyPng",   "large-grey",   "",               "in.png"},
    LimitedCase{"Png16",     "large-rgb48",  "",               "in.png"},
    LimitedCase{"GreyPng16", "large-grey16", "",               "in.png"},
    LimitedCase{"Jpeg",      "large",        "jpeg",           "in.jpg"},
    LimitedCase{"GreyJpeg",  "large-grey",   "jpeg",           "in.jpg"},
    LimitedCase{"Gif",       "large",        "gif",            "in.gif"},
    LimitedCase{"Webp",      "large-rgba",   "webp",           "in.webp"},
    LimitedCase{"Tiff",      "large-rgba",   "tiff",           "in.tif"},
    LimitedCase{"Tiff16",    "large-rgb48",  "-depth 16 tiff", "in.tif"},
    LimitedCase{"GreyTiff16", "large-grey16", "-depth 16 tiff", "in.tif"},
    LimitedCase{"Tga",       "large-rgba",   "-compress RLE tga", "in.tga"},
    LimitedCase{"Psd",       "large-rgba",   "psd",            "in.psd"},
    LimitedCase{"Pgm",       "large-grey",   "pgm",            "in.pgm"},
    LimitedCase{"Bmp",       "large",        "bmp3",           "in.bmp"}),
    test::CaseName());
// clang-format on

}  // namespace
}  // namespace tessmo
