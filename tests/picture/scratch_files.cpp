/*
 * Builds the bytes of test files and reports how loading them ends. The 16-bit and 32-bit writers
 * split their value and pass the low half on first, down to Put8, so 0x11223344 is stored as 44 33
 * 22 11. The Put methods return the object so that calls can be chained in file order.
 */
#include "scratch_files.h"

#include <fstream>
#include <stdexcept>

#include "picture/picture_loader.h"
#include "tile/exception.h"

namespace tessmo::test {

FileBytes& FileBytes::Put8(std::uint8_t value) {
  bytes_.push_back(static_cast<char>(value));
  return *this;
}

FileBytes& FileBytes::Put16(std::uint16_t value) {
  Put8(static_cast<std::uint8_t>(value & 0xFF));
  return Put8(static_cast<std::uint8_t>(value >> 8));
}

FileBytes& FileBytes::Put32(std::uint32_t value) {
  Put16(static_cast<std::uint16_t>(value & 0xFFFF));
  return Put16(static_cast<std::uint16_t>(value >> 16));
}

FileBytes& FileBytes::PutText(const std::string& text) {
  bytes_ += text;
  return *this;
}

FileBytes& FileBytes::PutZeros(std::size_t count) {
  bytes_.append(count, '\0');
  return *this;
}

// Overwrites without growing the string, so the bytes at `at` and `at + 1` must have been put
// there already.
void FileBytes::Patch16(std::size_t at, std::uint16_t value) {
  bytes_[at] = static_cast<char>(value & 0xFF);
  bytes_[at + 1] = static_cast<char>(value >> 8);
}

void FileBytes::Patch32(std::size_t at, std::uint32_t value) {
  Patch16(at, static_cast<std::uint16_t>(value & 0xFFFF));
  Patch16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::string CorpusPath(const std::string& relative) { return std::string(TESSMO_CORPUS_DIR) + "/" + relative; }

// Only Exception becomes a message; anything else thrown leaves this function and fails the
// calling test.
std::string LoadFailure(const std::string& path) {
  try {
    LoadPicture(path);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// The name matters as well as the bytes, since its extension picks the picture kind. The folder
// object lives until the load has returned.
std::string LoadFailure(const FileBytes& file, const std::string& name) {
  const TempFolder dir;
  return LoadFailure(dir.Write(name, file.Data()));
}

}  // namespace tessmo::test
