/*
 * Makes test pictures and reads them back through outside programs, a PIL script and ImageMagick,
 * so that results can be compared with decoders other than the one under test. Most helpers build
 * a shell command with its paths quoted, run it through RunCommand and parse what it prints:
 * words, hex digits or raw samples. A command that fails is recorded as a test failure without
 * stopping the caller, which goes on to parse whatever output there was. The file and QImage
 * helpers at the end start no process.
 */
#include "tests/formats/picture_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace tessmo::test {

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
  // quote added and the string reopened: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[4096];
  // Appends by length, so zero bytes in raw sample output are kept.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  // The pointer gives up the pipe first, so it is closed once and its status can be read; the
  // deleter serves only when an exception leaves the loop above. The check below is non-fatal
  // because gtest's fatal assertions need a function returning void.
  const int status = ::pclose(pipe.release());
  EXPECT_EQ(status, 0) << command;
  return out;
}

namespace {
std::string Script() { return std::string(TESSMO_PIL_PYTHON) + " " + Quoted(TESSMO_PICTURE_FILES) + " "; }


std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  // Two digits make a byte, "0aff" giving 10 and 255. An odd last digit is ignored, and std::stoi
  // throws on a pair that does not start as a number.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}
}  // namespace

void MakePicture(const std::string& kind, const std::filesystem::path& path) {
  RunCommand(Script() + "make " + kind + " " + Quoted(path.string()));
}

void MakeWithImageMagick(const std::string& kind, const std::string& convert, const std::filesystem::path& path) {
  // The intermediate PNG is named after the target and lies beside it, so different targets in one
  // folder do not collide.
  const std::filesystem::path made = path.string() + ".made.png";
  MakePicture(kind, made);
  ConvertWithImageMagick(made, convert, path);
  std::filesystem::remove(made);
}

void ConvertWithImageMagick(const std::filesystem::path& source, const std::string& convert, const std::filesystem::path& path) {
  // Splits at the last space: "-compress RLE tga" gives the options "-compress RLE" and the prefix
  // "tga:" before the output path. The options stay unquoted so that the shell separates them into
  // words.
  const std::size_t last = convert.find_last_of(' ');
  const std::string options = last == std::string::npos ? "" : convert.substr(0, last);
  const std::string format = last == std::string::npos ? convert : convert.substr(last + 1);
  RunCommand(std::string(TESSMO_CONVERT) + " " + Quoted(source.string()) + " " + options + " " + format + ":" + Quoted(path.string()));
}

void ColoursAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp, const std::string& reader) {
  RunCommand(Script() + "rgb-bmp " + reader + " " + Quoted(picture.string()) + " " + Quoted(bmp.string()));
}

void AlphaAsBmp(const std::filesystem::path& picture, const std::filesystem::path& bmp, const std::string& reader) {
  RunCommand(Script() + "alpha-bmp " + reader + " " + Quoted(picture.string()) + " " + Quoted(bmp.string()));
}

ForeignPixels ReadWithPil(const std::filesystem::path& path, const std::string& reader) {
  std::istringstream out(RunCommand(Script() + "dump " + reader + " " + Quoted(path.string())));
  ForeignPixels pixels;
  std::string hex;
  // Fields are split at white space, so the mode and the format must each be a single word. With
  // no output at all the size stays 0 x 0 and the pixels empty.
  out >> pixels.width >> pixels.height >> pixels.mode >> pixels.format >> hex;
  pixels.rgba = FromHex(hex);
  return pixels;
}

std::vector<std::uint8_t> ProfileOf(const std::filesystem::path& path) {
  return FromHex(Trimmed(RunCommand(Script() + "icc " + Quoted(path.string()))));
}

std::string OrientationOf(const std::filesystem::path& path) { return Trimmed(RunCommand(Script() + "orientation " + Quoted(path.string()))); }

std::string ChannelsAndDepthOf(const std::filesystem::path& path) {
  return Trimmed(RunCommand(std::string(TESSMO_CONVERT) + " " + Quoted(path.string()) + " -format '%[channels] %z' info:"));
}

std::vector<std::uint16_t> SixteenBitRgba(const std::filesystem::path& path) {
  // The "[0]" picks the first picture of the file and sits inside the quotes, where the shell does
  // not take it for a pattern.
  const std::string raw = RunCommand(std::string(TESSMO_CONVERT) + " " + Quoted(path.string() + "[0]") + " -depth 16 -endian MSB rgba:-");
  std::vector<std::uint16_t> samples(raw.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The command asks for the high byte first, so 0x12, 0x34 make 0x1234. The casts to unsigned
    // matter where char is signed: a low byte of 0xFF would otherwise extend to all ones and wipe
    // out the high byte.
    samples[i] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(raw[2 * i]) << 8 | static_cast<std::uint8_t>(raw[2 * i + 1]));
  }
  return samples;
}

std::vector<std::uint16_t> Grey16Samples(const std::filesystem::path& path) {
  std::istringstream out(RunCommand(Script() + "grey16 " + Quoted(path.string())));
  int width = 0, height = 0;
  std::string mode;
  out >> width >> height >> mode;
  std::vector<std::uint16_t> samples;
  // Reads until the output ends or something is not a number; a short list then shows up in the
  // count check below.
  for (unsigned value; out >> value;) samples.push_back(static_cast<std::uint16_t>(value));
  EXPECT_EQ(samples.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) << mode;
  return samples;
}

std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector, not a failure.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> RgbaBytes(const QImage& image) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < image.height(); ++y) {
    // Reads each pixel as one 32-bit QRgb, so only 32-bit formats fit. Taking the channels out by
    // value gives the order R, G, B, A whatever the machine's byte order.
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
