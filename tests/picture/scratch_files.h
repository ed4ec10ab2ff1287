#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "tests/support/temp_folder.h"

namespace tessmo::test {

// Little-endian bytes of a file under construction, fields in file order.
class FileBytes {
 public:
  FileBytes& Put8(std::uint8_t value);
  FileBytes& Put16(std::uint16_t value);
  FileBytes& Put32(std::uint32_t value);
  FileBytes& PutText(const std::string& text);
  FileBytes& PutZeros(std::size_t count);
  // Overwrites the 16 bits at `at`, for checksums and sizes known only later.
  void Patch16(std::size_t at, std::uint16_t value);
  void Patch32(std::size_t at, std::uint32_t value);
  void Truncate(std::size_t size) { bytes_.resize(size); }

  const std::string& Data() const { return bytes_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};


std::string CorpusPath(const std::string& relative);

// The message LoadPicture raises for `path`, or "" when the picture loads.
std::string LoadFailure(const std::string& path);
// The same for `file` written as `name` into a folder of its own.
std::string LoadFailure(const FileBytes& file, const std::string& name);

// A table row that spoils a file which loads as it stands.
struct FileFault {
  const char* name;
  std::function<void(FileBytes&)> spoil;
};

inline void PrintTo(const FileFault& c, std::ostream* os) { *os << c.name; }

}  // namespace tessmo::test
