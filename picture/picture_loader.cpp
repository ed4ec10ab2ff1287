#include "picture/picture_loader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "picture/bitmap_loader.h"
#include "picture/bitmap_surface.h"
#include "picture/bmp_direct_decode.h"
#include "picture/bmp_header.h"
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

// Rows into strips, through one row of colours per piece.
class StripRows final : public BmpRowTarget {
 public:
  explicit StripRows(StripSurface& strips) : strips_(strips) {}

  void PutRows(int first_y, int count, const std::uint8_t* rows, std::ptrdiff_t row_step,
               int bytes_per_pixel) override {
    const int width = strips_.Width();
    const std::unique_ptr<TColor[]> colors(new TColor[static_cast<std::size_t>(width)]);
    for (int i = 0; i < count; ++i, rows += row_step) {
      UnpackBmpRow(rows, width, bytes_per_pixel, colors.get(), [](std::uint32_t b, std::uint32_t g, std::uint32_t r) {
        return MakeColor(static_cast<std::int32_t>(b), static_cast<std::int32_t>(g), static_cast<std::int32_t>(r));
      });
      strips_.WriteRow(0, first_y + i, width, colors.get());
    }
  }

 private:
  StripSurface& strips_;
};

Picture LoadKind(PictureKind kind, const PictureFile& file) {
  switch (kind) {
    case PictureKind::Icon: return LoadIcon(file);
    case PictureKind::Metafile: return LoadMetafile(file);
    default: return LoadBitmap(file);
  }
}

}  // namespace

Picture LoadPicture(const std::string& file_name) {
  // The extension decides before the file is touched.
  const PictureKind kind = KindOf(PictureExtension(file_name));
  try {
    const PictureFile file(file_name);
    return LoadKind(kind, file);
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

StripSurface LoadPictureInStrips(const std::string& file_name) {
  const PictureKind kind = KindOf(PictureExtension(file_name));
  try {
    const PictureFile file(file_name);
    if (kind == PictureKind::Bitmap) {
      const BmpHeader header = ParseBmpHeader(file.ReadPrefix(bmp::kLongestHeader), file.Size());
      if (DecodesDirectly(header)) {
        BmpBytesNeeded(header, file.Size());  // its checks, without the bytes
        StripSurface strips = StripSurface::Unset(static_cast<std::int16_t>(header.width),
                                                  static_cast<std::int16_t>(header.height));
        StripRows rows(strips);
        DecodeBmpDirectly(file, header, rows);
        return strips;
      }
    }
    Picture picture = LoadKind(kind, file);
    return StripSurface(BitmapSurface(picture.Bitmap()));
  } catch (const std::bad_alloc&) {
    RaiseOutOfMemory();
  }
}

}  // namespace tessmo
