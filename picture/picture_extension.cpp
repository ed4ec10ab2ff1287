#include "picture/picture_extension.h"

#include <cctype>

namespace tessmo {

namespace {

constexpr std::size_t kMaxExtensionLength = 3;
// UTF-8 continuation bytes are 10xxxxxx; every other byte starts a character.
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuation = 0x80;

std::size_t Characters(const std::string& text) {
  std::size_t count = 0;
  for (unsigned char c : text) count += (c & kContinuationMask) != kContinuation;
  return count;
}

}  // namespace

std::string PictureExtension(const std::string& file_name) {
  // Dots in folder names are not extensions.
  const std::size_t slash = file_name.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = file_name.find_last_of('.');
  if (dot == std::string::npos || dot < name_start) return {};
  std::string extension = file_name.substr(dot + 1);
  if (Characters(extension) > kMaxExtensionLength) return {};
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace tessmo
