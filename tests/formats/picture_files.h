#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

namespace tessmo::test {

// What another reader (PIL) sees in a file: its size, mode and RGBA bytes.
struct ForeignPixels {
  int width = 0;
  int height = 0;
  std::string mode;
  std::string format;  // PIL's word: "PNG", "TIFF", ...
  std::vector<std::uint8_t> rgba;
};

// Runs a shell command and returns its standard output; a failing command fails the test.
std::string RunCommand(const std::string& command);
std::string Quoted(const std::string& text);

// Writes the picture `kind` (see picture_files.py) to `path` with PIL.
void MakePicture(const std::string& kind, const std::filesystem::path& path);
// The same made by ImageMagick from PIL's picture `kind`: `convert` is
// ImageMagick's options, if any, then its format word ("-compress RLE tga").
void MakeWithImageMagick(const std::string& kind, const std::string& convert, const std::filesystem::path& path);
// The file `source` converted by ImageMagick as above.
void ConvertWithImageMagick(const std::filesystem::path& source, const std::string& convert, const std::filesystem::path& path);

// How the pixels Tessmo must see are had from a file (picture_files.py):
// PIL's decode turned upright ("pil"), the stored samples with associated
// alpha divided out by Tessmo's rule ("unassociate"), or ImageMagick's
// 16-bit samples rounded to 8 bits by Tessmo's rule ("magick16"), or PIL's
// decode past a damaged ancillary chunk ("lenient").
ForeignPixels ReadWithPil(const std::filesystem::path& path, const std::string& reader = "pil");
// Those colours of `picture` as a 24-bit BMP, and its alpha as the red of one.
void ColoursAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp, const std::string& reader = "pil");
void AlphaAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp, const std::string& reader = "pil");
// The ICC profile PIL finds in the file, empty when none.
std::vector<std::uint8_t> ProfileOf(const std::filesystem::path& path);
// The orientation tag PIL finds ("6"), or "none".
std::string OrientationOf(const std::filesystem::path& path);
// ImageMagick's word for the file's channels and its depth ("graya 16").
std::string ChannelsAndDepthOf(const std::filesystem::path& path);
// ImageMagick's 16-bit samples of the file's first picture, as RGBA.
std::vector<std::uint16_t> SixteenBitRgba(const std::filesystem::path& path);
// PIL's samples of a 16-bit grey picture, row after row.
std::vector<std::uint16_t> Grey16Samples(const std::filesystem::path& path);
// The bytes of a file.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path);

// RGBA bytes of a Format_RGB32 or Format_ARGB32 image, for comparing with PIL.
std::vector<std::uint8_t> RgbaBytes(const QImage& image);

}  // namespace tessmo::test
