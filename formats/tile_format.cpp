/*
 * Translates between file names, format words and TileFormat values, without touching the file
 * system. A name is cut at its last slash and then at its last dot. The piece after the dot is
 * looked up in one word table, which also serves format names given on their own. The extension
 * and stem functions share the same dot search, so they agree on where a name ends.
 */
#include "formats/tile_format.h"

#include <array>
#include <cctype>
#include <utility>

#include "formats/format_error.h"

namespace tessmo {

namespace {

// The 7 must equal the number of entries: one more does not compile, and a spare slot would hold a
// null word for the comparison to read.
constexpr std::array<std::pair<const char*, TileFormat>, 7> kWords{{
    {"bmp", TileFormat::Bmp},
    {"png", TileFormat::Png},
    {"tif", TileFormat::Tiff},
    {"tiff", TileFormat::Tiff},
    {"webp", TileFormat::Webp},
    {"jpg", TileFormat::Jpeg},
    {"jpeg", TileFormat::Jpeg},
}};

// Leaves `format` untouched when no word matches, so a caller's preset value survives.
bool FormatOfWord(const std::string& word, TileFormat& format) {
  std::string lower = word;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [known, named] : kWords) {
    if (lower == known) {
      format = named;
      return true;
    }
  }
  return false;
}

std::size_t NameStart(const std::string& file_name) {
  const std::size_t slash = file_name.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The position of the extension's dot, or npos.
std::size_t ExtensionDot(const std::string& file_name) {
  const std::size_t start = NameStart(file_name);
  const std::size_t dot = file_name.find_last_of('.');
  // With "dir.d/tile" the name starts at 6 and the dot is at 3, so the dot belongs to the folder.
  // With ".png" both are 0, and the dot begins the name.
  if (dot == std::string::npos || dot <= start) return std::string::npos;
  return dot;
}

}  // namespace

std::string OutputExtension(const std::string& file_name) {
  const std::size_t dot = ExtensionDot(file_name);
  return dot == std::string::npos ? std::string() : file_name.substr(dot + 1);
}

std::string NameStem(const std::string& file_name) {
  const std::size_t start = NameStart(file_name);
  const std::size_t dot = ExtensionDot(file_name);
  return file_name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

TileFormat TileFormatOfName(const std::string& file_name) {
  const std::string extension = OutputExtension(file_name);
  TileFormat format = TileFormat::Bmp;
  // An empty extension skips the lookup and keeps Bmp, so "tile" and "tile." both give BMP.
  if (!extension.empty() && !FormatOfWord(extension, format)) RaiseUnknownOutputExtension(extension);
  return format;
}

TileFormat TileFormatNamed(const std::string& name) {
  TileFormat format = TileFormat::Bmp;
  // An empty name is not excused here as an empty extension is: it matches no word and raises.
  if (!FormatOfWord(name, format)) RaiseUnknownFormatName(name);
  return format;
}

bool HoldsSixteenBits(TileFormat format) { return format == TileFormat::Png || format == TileFormat::Tiff; }

const char* TileFormatWord(TileFormat format) {
  switch (format) {
    case TileFormat::Png: return "png";
    case TileFormat::Tiff: return "tiff";
    case TileFormat::Webp: return "webp";
    case TileFormat::Jpeg: return "jpeg";
    case TileFormat::Bmp: break;
  }
  return "bmp";
}

}  // namespace tessmo
