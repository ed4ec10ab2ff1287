/*
 * Builds 16- and 32-bit numbers byte by byte, least significant first, so the result depends
 * neither on the host's byte order nor on the alignment of the data.
 */
#pragma once

#include <cstdint>

#include <QByteArray>

namespace tessmo {

// Little-endian fields of a file held in memory. Callers check the bounds first.
inline std::uint8_t ByteAt(const QByteArray& bytes, std::uint64_t at) {
  return static_cast<std::uint8_t>(bytes[static_cast<qsizetype>(at)]);
}

inline std::uint16_t Read16(const QByteArray& bytes, std::uint64_t at) {
  return static_cast<std::uint16_t>(ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8);
}

inline std::uint32_t Read32(const QByteArray& bytes, std::uint64_t at) {
  return static_cast<std::uint32_t>(Read16(bytes, at)) | static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16;
}

// The cast keeps the bits: the bytes FE FF read as 0xFFFE and come out as -2.
inline std::int16_t ReadSigned16(const QByteArray& bytes, std::uint64_t at) {
  return static_cast<std::int16_t>(Read16(bytes, at));
}

inline std::int32_t ReadSigned32(const QByteArray& bytes, std::uint64_t at) {
  return static_cast<std::int32_t>(Read32(bytes, at));
}

}  // namespace tessmo
