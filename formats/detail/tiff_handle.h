#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tiffio.h>

#include "formats/detail/picture_bytes.h"

namespace tessmo {

// A libtiff handle over a file in memory. Nothing libtiff says reaches
// standard error: its warnings are dropped and its first error is kept for
// the caller to judge.
class TiffHandle {
 public:
  // Reads `bytes`, which must outlive the handle. Get() is null when libtiff
  // cannot open them.
  static TiffHandle ForReading(PictureBytes bytes);
  // Writes a new file into `out`, which must outlive the handle.
  static TiffHandle ForWriting(std::vector<std::uint8_t>& out);

  TiffHandle(TiffHandle&&) noexcept;
  TiffHandle& operator=(TiffHandle&&) noexcept;
  ~TiffHandle();

  TIFF* Get() const { return tiff_; }
  // libtiff's first error, "" when it reported none.
  const std::string& Error() const;
  // Closes the handle, which writes the last directory; false when a write failed.
  bool Close();

  struct State;

 private:
  explicit TiffHandle(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
  TIFF* tiff_ = nullptr;
};

}  // namespace tessmo
