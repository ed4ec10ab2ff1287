#include "picture/picture_loader.h"

#include <new>

#include "picture/bitmap_loader.h"
#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"
#include "picture/icon_loader.h"
#include "picture/metafile_loader.h"
#include "picture/picture_extension.h"
#include "picture/picture_file.h"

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
  try {
    const PictureFile file(fileName);
    switch (kind) {
      case PictureKind::Icon: return LoadIcon(file);
      case PictureKind::Metafile: return LoadMetafile(file);
      default: return LoadBitmap(file);
    }
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

}  // namespace tessmo
