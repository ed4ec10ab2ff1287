/*
 * Cuts the extension out of a file name, in upper case and without its dot, or gives an empty
 * string.
 */
#include "platform/picture_extension.h"

#include <cctype>

namespace tessmo {

namespace {
constexpr std::size_t kMaxExtensionLength = 3;
}

std::string PictureExtension(const std::string& fileName) {
  // Dots in folder names are not extensions.
  const std::size_t nameStart = fileName.find_last_of('/') == std::string::npos ? 0 : fileName.find_last_of('/') + 1;
  const std::size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart) return {};
  std::string extension = fileName.substr(dot + 1);
  // Too long is refused, not shortened: "a.jpeg" gives an empty string, not "JPE".
  if (extension.size() > kMaxExtensionLength) return {};
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace tessmo
