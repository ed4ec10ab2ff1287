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
ForeignPixels ReadWithPil(const std::filesystem::path& path);
// PIL's colours of `picture` as a 24-bit BMP, and its alpha as the red of one.
void ColoursAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp);
void AlphaAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp);

// RGBA bytes of a Format_RGB32 or Format_ARGB32 image, for comparing with PIL.
std::vector<std::uint8_t> RgbaBytes(const QImage& image);

}  // namespace tessmo::test
