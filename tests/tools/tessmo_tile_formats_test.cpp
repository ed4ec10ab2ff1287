// tessmo-tile on pictures made by PIL and ImageMagick: every format in and
// out, alpha, many inputs, standard input and output, the seam figures.
#include <ostream>
#include <string>
#include <vector>

#include "tests/formats/picture_files.h"
#include "tests/support/case_name.h"
#include "tests/tools/tool_runner.h"
#include "tile/seam_measure.h"

namespace tessmo {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::ReadAll;

class TessmoTileFormats : public test::TessmoTile {
 protected:
  // The tile the BMP path makes of PIL's colours of `picture`.
  std::string BmpPathTile(const fs::path& picture, const std::string& name) const {
    const fs::path bmp = Path(name + "-colours.bmp");
    test::ColoursAsBmp(picture, bmp);
    return TileOf(bmp, name + "-colours-tile.bmp");
  }
  // The tile the BMP path makes of a picture whose red is `picture`'s alpha.
  std::string BmpPathAlphaTile(const fs::path& picture, const std::string& name) const {
    const fs::path bmp = Path(name + "-alpha.bmp");
    test::AlphaAsBmp(picture, bmp);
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
  std::vector<std::uint8_t> ExpectedRgba(const fs::path& picture, bool alpha) const {
    const std::string name = picture.stem().string();
    std::vector<std::uint8_t> rgba = test::ReadWithPil(BmpPathTile(picture, name)).rgba;
    if (alpha) {
      const std::vector<std::uint8_t> red = test::ReadWithPil(BmpPathAlphaTile(picture, name)).rgba;
      for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = red[i - 3];
    }
    return rgba;
  }
};

struct InCase {
  const char* name;
  const char* kind;       // picture_files.py
  const char* convert_to;  // "" or ImageMagick's format for it
  const char* file_name;
};

std::ostream& operator<<(std::ostream& os, const InCase& c) { return os << c.name; }

class FormatIn : public TessmoTileFormats, public ::testing::WithParamInterface<InCase> {};

TEST_P(FormatIn, TileEqualsTheBmpPathsTileOfTheSamePixels) {
  const InCase& c = GetParam();
  const fs::path input = Path(c.file_name);
  if (*c.convert_to != '\0') {
    const fs::path made = Path("made.png");
    test::MakePicture(c.kind, made);
    test::RunCommand(std::string(TESSMO_CONVERT) + " " + test::Quoted(made.string()) + " " + c.convert_to + ":" +
                     test::Quoted(input.string()));
  } else {
    test::MakePicture(c.kind, input);
  }
  const fs::path output = Path("tile.bmp");
  const Outcome outcome = Run({input.string(), output.string()});
  ASSERT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadAll(output), ReadAll(BmpPathTile(input, "expected")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(MadeByPil, FormatIn, ::testing::Values(
    InCase{"Png",      "png",          "", "in.png"},
    InCase{"Jpeg",     "jpeg",         "", "in.jpg"},
    InCase{"Tiff",     "tiff",         "", "in.tif"},
    InCase{"Webp",     "webp",         "", "in.webp"},
    InCase{"Gif",      "gif-animated", "", "in.gif"},
    InCase{"GreyPng",  "png-grey",     "", "in.png"},
    InCase{"Tga",      "tga",          "", "in.tga"},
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

std::string SeamsOfTile(const std::string& bmp) {
  Picture picture = LoadPicture(bmp);
  const SeamMeasure seams = MeasureSeams(BitmapSurface(picture.Bitmap()));
  return seams.x.Text() + "|" + seams.y.Text();
}

TEST_F(TessmoTileFormats, ReportGivesTheSeamsBeforeAndAfter) {
  const std::string ramp = WriteRamp(Path("ramp.bmp")).string();
  const std::string stripes = WriteStripes(Path("stripes.bmp")).string();
  const Outcome text = Run({"--report", "-o", Path("%s-tile.bmp").string(), ramp, stripes});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  // The tiles' own figures, measured here on the files written.
  const std::string ramp_after = SeamsOfTile(Path("ramp-tile.bmp").string());
  const std::string stripes_after = SeamsOfTile(Path("stripes-tile.bmp").string());
  const auto x = [](const std::string& both) { return both.substr(0, both.find('|')); };
  const auto y = [](const std::string& both) { return both.substr(both.find('|') + 1); };
  EXPECT_EQ(text.out, ramp + ": seam x 3.00 -> " + x(ramp_after) + ", y 0.00 -> " + y(ramp_after) + "\n" + stripes +
                          ": seam x 1.00 -> " + x(stripes_after) + ", y 2.00 -> " + y(stripes_after) + "\n");

  const Outcome json = Run({"--report=json", ramp, Path("ramp-tile.png").string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\"input\": \"" + ramp + "\", \"output\": \"" + Path("ramp-tile.png").string() +
                          "\", \"width\": 4, \"height\": 3, \"seam_x\": [3.00, " + x(ramp_after) + "], \"seam_y\": [0.00, " +
                          y(ramp_after) + "]}\n");

  const Outcome to_stdout = Run({"--report", ramp, "-"});
  EXPECT_EQ(to_stdout.exit_code, 2);
  EXPECT_EQ(to_stdout.out, "");
}

TEST_F(TessmoTileFormats, MeasureMakesNoTileAndGoesOnPastAFailure) {
  const std::string ramp = WriteRamp(Path("ramp.bmp")).string();
  const std::string stripes = WriteStripes(Path("stripes.bmp")).string();
  const Outcome text = Run({"--measure", ramp, Path("absent.png").string(), stripes});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.out, ramp + ": seam x 3.00, y 0.00\n" + stripes + ": seam x 1.00, y 2.00\n");
  EXPECT_NE(text.err.find("tessmo-tile: " + Path("absent.png").string() + ": ファイル "), std::string::npos) << text.err;

  const Outcome json = Run({"--measure", "--report=json", "-"}, ramp);
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out, "{\"input\": \"-\", \"width\": 4, \"height\": 3, \"seam_x\": 3.00, \"seam_y\": 0.00}\n");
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

}  // namespace
}  // namespace tessmo
