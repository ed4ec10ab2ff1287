/*
 * Chooses a loader by the file's extension and hands back either a picture or its packed pixels.
 * Both entry points settle the kind before opening the file and turn std::bad_alloc into
 * EOutOfMemory. LoadPicturePacked has a shorter way for bitmaps that DecodesDirectly accepts:
 * their rows go through PackedRows into the surface, with no Picture in between.
 */
#include "picture/picture_loader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "picture/bitmap_surface.h"
#include "picture/detail/bitmap_loader.h"
#include "picture/detail/bmp_direct_decode.h"
#include "picture/detail/bmp_header.h"
#include "picture/detail/icon_loader.h"
#include "picture/detail/metafile_loader.h"
#include "picture/graphic_error.h"
#include "picture/out_of_memory.h"
#include "picture/picture_extension.h"
#include "picture/picture_file.h"

namespace tessmo {

namespace {

PictureKind KindOf(const std::string& extension) {
  if (extension == "BMP") return PictureKind::Bitmap;
  if (extension == "ICO") return PictureKind::Icon;
  if (extension == "WMF") return PictureKind::Metafile;
  // A name with no extension, or one over three characters such as .jpeg, arrives as "" and is
  // refused here too.
  RaiseUnknownExtension(extension);
}

// Rows into packed pixels: the file's own bytes, without their padding (and
// without the unused fourth byte of 32-bit pixels).
class PackedRows final : public BmpRowTarget {
 public:
  explicit PackedRows(PackedSurface& packed) : packed_(packed) {}

  void PutRows(int first_y, int count, const std::uint8_t* rows, std::ptrdiff_t row_step,
               int bytes_per_pixel) override {
    // Pixels already of the packed size need no repacking, so the whole band goes over in one
    // call.
    if (bytes_per_pixel == kBytesPerPixel) return packed_.PutRows(first_y, count, rows, row_step);
    std::vector<std::uint8_t> row(packed_.RowBytes());
    // The step is signed, so the next row may lie before the current one in memory.
    for (int i = 0; i < count; ++i, rows += row_step) {
      const std::uint8_t* from = rows;
      for (std::size_t at = 0; at < row.size(); at += kBytesPerPixel, from += bytes_per_pixel) {
        std::memcpy(&row[at], from, kBytesPerPixel);
      }
      // With a count of 1 there is no next row to step to, hence the 0.
      packed_.PutRows(first_y + i, 1, row.data(), 0);
    }
  }

 private:
  // Borrowed, not owned: the surface must outlive this object.
  PackedSurface& packed_;
};

Picture LoadKind(PictureKind kind, const PictureFile& file) {
  switch (kind) {
    case PictureKind::Icon: return LoadIcon(file);
    case PictureKind::Metafile: return LoadMetafile(file);
    // KindOf returns one of three kinds, so for its results this case means Bitmap.
    default: return LoadBitmap(file);
  }
}

}  // namespace

// Plain bitmaps straight from the file, every other picture copied from its bitmap.
PackedSurface LoadPicturePacked(const std::string& file_name) {
  const PictureKind kind = KindOf(PictureExtension(file_name));
  try {
    const PictureFile file(file_name);
    if (kind == PictureKind::Bitmap) {
      const ParsedBmpHeader header = ReadBmpHeader(file);
      if (DecodesDirectly(header)) {
        BmpBytesNeeded(header, file.Size());  // its checks, without the bytes
        PackedSurface surface =
            PackedSurface::Unset(static_cast<std::int16_t>(header.width), static_cast<std::int16_t>(header.height));
        PackedRows rows(surface);
        DecodeBmpDirectly(file, header, rows);
        return surface;
      }
    }
    Picture picture = LoadKind(kind, file);
    // Bitmap() raises for an icon or a metafile, so these are refused only after their loader has
    // accepted the file.
    return PackedSurface(BitmapSurface(picture.Bitmap()));
  } catch (const std::bad_alloc&) {
    // Unwinding has already closed the file when this runs.
    RaiseOutOfMemory();
  }
}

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

}  // namespace tessmo
