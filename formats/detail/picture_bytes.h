#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace tessmo {

// A whole picture file held in memory, as the decoders read it.
using PictureBytes = std::span<const std::uint8_t>;

// Whether the file begins with `signature`.
inline bool StartsWith(PictureBytes bytes, std::string_view signature) {
  return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

}  // namespace tessmo
