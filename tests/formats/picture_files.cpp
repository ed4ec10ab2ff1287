#include "tests/formats/picture_files.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace tessmo::test {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe.release());
  EXPECT_EQ(status, 0) << command;
  return out;
}

namespace {
std::string Script() { return std::string(TESSMO_PIL_PYTHON) + " " + Quoted(TESSMO_PICTURE_FILES) + " "; }
}  // namespace

void MakePicture(const std::string& kind, const std::filesystem::path& path) {
  RunCommand(Script() + "make " + kind + " " + Quoted(path.string()));
}

void ColoursAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp) {
  RunCommand(Script() + "rgb-bmp " + Quoted(picture.string()) + " " + Quoted(bmp.string()));
}

void AlphaAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp) {
  RunCommand(Script() + "alpha-bmp " + Quoted(picture.string()) + " " + Quoted(bmp.string()));
}

ForeignPixels ReadWithPil(const std::filesystem::path& path) {
  std::istringstream out(RunCommand(Script() + "dump " + Quoted(path.string())));
  ForeignPixels pixels;
  std::string hex;
  out >> pixels.width >> pixels.height >> pixels.mode >> pixels.format >> hex;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    pixels.rgba.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return pixels;
}

std::vector<std::uint8_t> RgbaBytes(const QImage& image) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const bool alpha = image.format() == QImage::Format_ARGB32;
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(qRed(line[x])), static_cast<std::uint8_t>(qGreen(line[x])),
                                 static_cast<std::uint8_t>(qBlue(line[x])),
                                 static_cast<std::uint8_t>(alpha ? qAlpha(line[x]) : 0xFF)});
    }
  }
  return bytes;
}

}  // namespace tessmo::test
