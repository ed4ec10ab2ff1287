/*
 * Reads and writes whole files as raw bytes, and makes patterned bytes to fill them with.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tessmo::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFileBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty result, as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes that differ from their neighbours, so a shifted or a missing piece shows.
inline Bytes PatternBytes(std::size_t count, std::uint8_t seed = 0) {
  Bytes bytes(count);
  // The i / 251 term keeps the pattern from repeating every 256 bytes: with seed 0, byte 0 is 0
  // but byte 256 is 1793 mod 256 = 1.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
  return bytes;
}

}  // namespace tessmo::test
