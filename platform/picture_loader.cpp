#include "platform/picture_loader.h"

#include <new>

#include "platform/graphic_error.h"
#include "platform/picture_extension.h"

namespace tessmo {

Picture LoadPicture(const std::string& fileName) {
  const std::string extension = PictureExtension(fileName);
  if (extension != "BMP" && extension != "ICO" && extension != "WMF") RaiseUnknownExtension(extension);
  RaiseCannotOpen(fileName);
}

}  // namespace tessmo
