/*
 * Picks a decoder by the file name's extension, opens the file and returns the decoded picture.
 */
#include "platform/picture_loader.h"

#include <new>

#include "platform/bitmap_loader.h"
#include "platform/graphic_error.h"
#include "platform/icon_loader.h"
#include "platform/metafile_loader.h"
#include "platform/picture_extension.h"
#include "platform/picture_file.h"

namespace tessmo {

namespace {

PictureKind KindOf(const std::string& extension) {
  if (extension == "BMP") return PictureKind::Bitmap;
  if (extension == "ICO") return PictureKind::Icon;
  if (extension == "WMF") return PictureKind::Metafile;
  RaiseUnknownExtension(extension);
}

}  // namespace

Picture LoadPicture(const std::string& fileName) {
  // The extension decides before the file is touched.
  const PictureKind kind = KindOf(PictureExtension(fileName));
  // Running out of memory while opening or decoding is raised as the program's own error; other
  // exceptions pass through unchanged.
  try {
    const PictureFile file(fileName);
    switch (kind) {
      case PictureKind::Icon: return LoadIcon(file);
      case PictureKind::Metafile: return LoadMetafile(file);
      // Only Bitmap gets here, as KindOf returns no other kind.
      default: return LoadBitmap(file);
    }
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

}  // namespace tessmo
