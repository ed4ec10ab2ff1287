#pragma once

#include <cstdint>
#include <string>

#include <QByteArray>

namespace tessmo {

// A picture file opened for reading. Only the bytes a loader asks for are read,
// so a header claiming gigabytes costs nothing until it has been checked.
class PictureFile {
 public:
  // Raises EFOpenError for a file that is missing, unreadable or not a regular file.
  explicit PictureFile(const std::string& file_name);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  std::uint64_t Size() const { return size_; }
  // The first min(count, Size()) bytes.
  QByteArray ReadPrefix(std::uint64_t count) const;
  // Exactly `count` bytes from `offset` into `into`; raises EFOpenError when
  // they cannot all be read. Safe to call from several threads at once.
  void ReadAt(std::uint64_t offset, std::uint64_t count, std::uint8_t* into) const;

 private:
  std::string name_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace tessmo
